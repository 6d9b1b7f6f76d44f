/*
 * Scans a formula text for A1 addresses with the shared reference_scan helpers. Two addresses
 * joined by a colon become a normalised range, recorded as byte spans. formula_references adds a
 * "$"-free label to each span and turns its byte offsets into character positions, counting
 * forward through CharacterPositions. reference_color_slots numbers the labels in order of first
 * appearance.
 */
#include "cell_text/formula_references.hpp"

#include <algorithm>
#include <optional>
#include <unordered_map>

#include "base/a1.hpp"
#include "base/unicode_text.hpp"
#include "cell_text/reference_scan.hpp"

namespace zellix {

namespace {

// Character positions of byte offsets, counted forward as the scan moves.
// Offsets handed in never go back and always sit next to an ASCII byte, so
// counting the text between them gives the characters a full decoding
// would (an invalid byte sequence counts as one character either way).
class CharacterPositions {
public:
    explicit CharacterPositions(std::string_view text) : text_(text) {}

    std::uint64_t at(std::size_t offset) noexcept
    {
        // Only the bytes since the previous offset are counted, so one pass over all spans stays
        // linear in the text length, as long as offsets never go back.
        chars_ += text::scalar_count(text_.substr(offset_, offset - offset_));
        offset_ = offset;
        return chars_;
    }

private:
    std::string_view text_;
    std::size_t offset_ = 0;
    std::uint64_t chars_ = 0;
};

} // namespace

void scan_references(std::string_view text, std::vector<ReferenceSpan>& out)
{
    using namespace reference_scan;
    out.clear();
    std::size_t pos = 0;
    while (const auto first = next_reference_candidate(text, pos)) {
        // pos moves past the candidate even when it does not parse, so the loop always advances.
        pos = first->end;
        const auto a = parse_a1(text.substr(first->begin, first->end - first->begin));
        if (!a) {
            continue;
        }
        ReferenceSpan ref{first->begin, first->end, a->col, a->row, a->col, a->row, false};
        const std::size_t colon = skip_whitespace(text, first->end);
        if (colon < text.size() && text[colon] == ':') {
            const std::size_t second_begin = skip_whitespace(text, colon + 1);
            const std::size_t second_end = skip_reference_chars(text, second_begin);
            // If the second address does not parse, the first address stands alone as a single
            // cell.
            if (const auto b = parse_a1(text.substr(second_begin, second_end - second_begin))) {
                // "B2:A1" gives c0=0, r0=0, c1=1 and r1=1, the same as "A1:B2".
                ref.c0 = std::min(a->col, b->col);
                ref.r0 = std::min(a->row, b->row);
                ref.c1 = std::max(a->col, b->col);
                ref.r1 = std::max(a->row, b->row);
                ref.end = second_end;
                ref.range = true;
            }
        }
        out.push_back(ref);
        // Resuming after a range's second address keeps that address from being reported again on
        // its own.
        pos = ref.end;
    }
}

std::vector<FormulaReference> formula_references(std::string_view text)
{
    std::vector<ReferenceSpan> spans;
    scan_references(text, spans);
    std::vector<FormulaReference> references;
    references.reserve(spans.size());
    CharacterPositions positions(text);
    for (const ReferenceSpan& span : spans) {
        FormulaReference ref;
        ref.c0 = span.c0;
        ref.r0 = span.r0;
        ref.c1 = span.c1;
        ref.r1 = span.r1;
        // The label is built from the normalised corners, so the way the reference was written
        // (with "$" or with reversed corners) does not change it.
        ref.label = format_a1(ref.c0, ref.r0);
        if (span.range) {
            ref.label += ':';
            ref.label += format_a1(ref.c1, ref.r1);
        }
        // begin and then end of each span are passed in text order, which gives CharacterPositions
        // the non-decreasing offsets it needs.
        ref.start = positions.at(span.begin);
        ref.end = positions.at(span.end);
        references.push_back(std::move(ref));
    }
    return references;
}

std::vector<std::size_t> reference_color_slots(std::span<const FormulaReference> references)
{
    std::vector<std::size_t> slots;
    slots.reserve(references.size());
    // The keys are views into the labels in `references`, which stay alive for the whole of this
    // call.
    std::unordered_map<std::string_view, std::size_t> slot_of_label;
    for (const FormulaReference& ref : references) {
        const std::size_t next = slot_of_label.size();
        // try_emplace inserts `next` only for a label not seen before, so the labels A1, B2, A1
        // get the slots 0, 1, 0.
        slots.push_back(slot_of_label.try_emplace(ref.label, next).first->second);
    }
    return slots;
}

} // namespace zellix
