#include "cell_text/reference_rewrite.hpp"

#include <array>
#include <charconv>
#include <optional>

#include "base/a1.hpp"
#include "base/checked_cast.hpp"
#include "cell_text/reference_scan.hpp"
#include "cell_text/saturating_arithmetic.hpp"

namespace zellix {

namespace {

using reference_scan::ReferenceToken;

// What a rule writes in place of an accepted token.
struct WrittenReference {
    bool deleted = false; // the whole token becomes "#REF!"
    bool moved = false;   // the column or the row number differs from the token's
    bool column_absolute = false;
    std::uint32_t col = 0;
    bool row_absolute = false;
    std::int64_t row_number = 0; // 1-based as written; may exceed 32 bits when "$"-marked
};

template <typename Int>
std::optional<Int> read_digits(std::string_view digits) noexcept
{
    Int value{};
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (result.ec != std::errc{} || result.ptr != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return value;
}

void append_reference(std::string& out, const WrittenReference& ref)
{
    if (ref.deleted) {
        out += "#REF!";
        return;
    }
    if (ref.column_absolute) {
        out += '$';
    }
    out += column_letters(ref.col);
    if (ref.row_absolute) {
        out += '$';
    }
    std::array<char, 24> digits{};
    const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), ref.row_number);
    out.append(digits.data(), result.ptr);
}

// Whether an unmoved reference token reads exactly as it would be written:
// upper-case letters and a row number without leading zeros.
bool is_written_form(const ReferenceToken& token) noexcept
{
    for (char c : token.letters) {
        if (c >= 'a' && c <= 'z') {
            return false;
        }
    }
    return token.digits.front() != '0';
}

// Writes `ref` in place of the token `span` of `body`, after the text from
// `copied` up to it; an unmoved token already in its written form is left
// for the run around it.
void replace_token(std::string& out, std::string_view body, std::size_t& copied, reference_scan::TokenSpan span,
    const ReferenceToken& token, const WrittenReference& ref)
{
    if (!ref.deleted && !ref.moved && is_written_form(token)) {
        return;
    }
    out.append(body.substr(copied, span.begin - copied));
    append_reference(out, ref);
    copied = span.end;
}

// The second end of a range whose first end ends at `after`: ":" with white
// space allowed around it, then a candidate token right there.
std::optional<reference_scan::TokenSpan> range_second_end(std::string_view body, std::size_t after)
{
    const std::size_t colon = reference_scan::skip_whitespace(body, after);
    if (colon >= body.size() || body[colon] != ':') {
        return std::nullopt;
    }
    const std::size_t start = reference_scan::skip_whitespace(body, colon + 1);
    if (start >= body.size() || !(reference_scan::is_ascii_letter(body[start]) || body[start] == '$')) {
        return std::nullopt;
    }
    const auto second = reference_scan::next_reference_candidate(body, start);
    if (!second || second->begin != start) {
        return std::nullopt;
    }
    return second;
}

// What a range rule makes of a range whose two ends the end rule accepts:
// the whole range deleted, or each end written anew.
struct WrittenRange {
    bool deleted = false;
    WrittenReference first{};
    WrittenReference second{};
};

// A range rule that leaves each end of a range to the end rule. A range
// rule sees the two ends and what the end rule made of each.
struct EndByEnd {
    std::optional<WrittenRange> operator()(const ReferenceToken&, const ReferenceToken&, const WrittenReference&,
        const WrittenReference&) const noexcept
    {
        return std::nullopt;
    }
};

// Copies the formula `raw` with every accepted reference token replaced by
// the end rule's result. Where two accepted tokens make a range ("A1:B2"),
// the range rule may rewrite them together; when it gives nothing, each end
// is the end rule's. The text between replaced tokens is copied in runs.
template <typename EndRule, typename RangeRule = EndByEnd>
std::string rewrite_references(std::string_view raw, EndRule end_rule, RangeRule range_rule = {})
{
    if (raw.empty() || raw.front() != '=') {
        return std::string(raw);
    }
    const std::string_view body = raw.substr(1);
    std::string out;
    out.reserve(raw.size() + 8);
    out += '=';
    std::size_t copied = 0;
    std::size_t pos = 0;
    while (const auto span = reference_scan::next_reference_candidate(body, pos)) {
        pos = span->end;
        const auto token = reference_scan::split_reference_token(body.substr(span->begin, span->end - span->begin));
        if (!token) {
            continue;
        }
        const std::optional<WrittenReference> written = end_rule(*token);
        if (!written) {
            continue; // copied with the run around it
        }
        if (const auto second_span = range_second_end(body, span->end)) {
            const auto second_token = reference_scan::split_reference_token(
                body.substr(second_span->begin, second_span->end - second_span->begin));
            const std::optional<WrittenReference> second_written =
                second_token ? end_rule(*second_token) : std::nullopt;
            if (second_written) {
                pos = second_span->end;
                const std::optional<WrittenRange> range =
                    range_rule(*token, *second_token, *written, *second_written);
                if (range && range->deleted) {
                    out.append(body.substr(copied, span->begin - copied));
                    out += "#REF!";
                    copied = second_span->end;
                    continue;
                }
                replace_token(out, body, copied, *span, *token, range ? range->first : *written);
                replace_token(out, body, copied, *second_span, *second_token, range ? range->second : *second_written);
                continue;
            }
        }
        replace_token(out, body, copied, *span, *token, *written);
    }
    out.append(body.substr(copied));
    return out;
}

enum class Axis { Row, Column };
enum class Edit { Insert, Delete };

// A reference token's place, as the structural rules read it.
struct TokenPlace {
    std::uint32_t col;
    std::uint32_t row; // zero-based
};

std::optional<TokenPlace> token_place(const ReferenceToken& token)
{
    const auto col = column_from_letters(token.letters);
    const auto row_number = read_digits<std::uint32_t>(token.digits);
    if (!col || !row_number || *row_number == 0) {
        return std::nullopt;
    }
    return TokenPlace{*col, *row_number - 1};
}

WrittenReference written_at(const ReferenceToken& token, TokenPlace before, TokenPlace after)
{
    return WrittenReference{
        .moved = before.col != after.col || before.row != after.row,
        .column_absolute = token.column_absolute,
        .col = after.col,
        .row_absolute = token.row_absolute,
        // The written number saturates: row 4294967294 moved down is still written 4294967295.
        .row_number = saturating_cast<std::uint32_t>(std::int64_t{after.row} + 1),
    };
}

std::string rewrite_structural(std::string_view raw, Axis axis, Edit edit, std::uint32_t at)
{
    const auto index_of = [axis](TokenPlace& place) -> std::uint32_t& {
        return axis == Axis::Row ? place.row : place.col;
    };
    // Each reference by itself: a deleted one becomes "#REF!".
    const auto end_rule = [&](const ReferenceToken& token) -> std::optional<WrittenReference> {
        const auto place = token_place(token);
        if (!place) {
            return std::nullopt;
        }
        TokenPlace moved = *place;
        std::uint32_t& index = index_of(moved);
        if (edit == Edit::Insert) {
            if (index >= at) {
                index = saturating_cast<std::uint32_t>(std::uint64_t{index} + 1);
            }
        } else if (index == at) {
            return WrittenReference{.deleted = true};
        } else if (index > at) {
            --index;
        }
        return written_at(token, *place, moved);
    };
    if (edit == Edit::Insert) {
        return rewrite_references(raw, end_rule);
    }
    // A range loses only the deleted line. When an end lies on it, that end
    // moves to the nearest line the range keeps: as the range's first line,
    // to the line that moves up into the deleted one's place (the same
    // index); as its last, to the line before. A range that covered nothing
    // but the deleted line becomes "#REF!" as a whole. A range whose ends
    // both lie off the line is left to the end rule, which shrinks it when
    // it spans the line.
    const auto range_rule = [&](const ReferenceToken& first, const ReferenceToken& second,
                                const WrittenReference& first_written,
                                const WrittenReference& second_written) -> std::optional<WrittenRange> {
        if (!first_written.deleted && !second_written.deleted) {
            return std::nullopt; // the usual case: no end on the deleted line
        }
        const TokenPlace first_place = *token_place(first); // both accepted by end_rule
        const TokenPlace second_place = *token_place(second);
        TokenPlace first_moved = first_place;
        TokenPlace second_moved = second_place;
        std::uint32_t& a = index_of(first_moved);
        std::uint32_t& b = index_of(second_moved);
        if (a == b) {
            return WrittenRange{.deleted = true};
        }
        // One end lies on the deleted line, so the range's last line lies at
        // or after it and moves up one; its first line stays.
        std::uint32_t& last_line = a < b ? b : a;
        --last_line;
        return WrittenRange{
            .first = written_at(first, first_place, first_moved),
            .second = written_at(second, second_place, second_moved),
        };
    };
    return rewrite_references(raw, end_rule, range_rule);
}

} // namespace

std::string rewrite_formula_refs_insert_row(std::string_view raw, std::uint32_t at)
{
    return rewrite_structural(raw, Axis::Row, Edit::Insert, at);
}

std::string rewrite_formula_refs_delete_row(std::string_view raw, std::uint32_t at)
{
    return rewrite_structural(raw, Axis::Row, Edit::Delete, at);
}

std::string rewrite_formula_refs_insert_column(std::string_view raw, std::uint32_t at)
{
    return rewrite_structural(raw, Axis::Column, Edit::Insert, at);
}

std::string rewrite_formula_refs_delete_column(std::string_view raw, std::uint32_t at)
{
    return rewrite_structural(raw, Axis::Column, Edit::Delete, at);
}

std::string shift_formula_references(std::string_view raw, std::int64_t column_delta, std::int64_t row_delta)
{
    if (column_delta == 0 && row_delta == 0) {
        return std::string(raw);
    }
    return rewrite_references(raw, [column_delta, row_delta](const ReferenceToken& token) {
        std::optional<WrittenReference> written;
        const auto col = column_from_letters(token.letters);
        const auto row_number = read_digits<std::int64_t>(token.digits);
        if (!col || !row_number) {
            return written;
        }
        written = WrittenReference{
            .column_absolute = token.column_absolute,
            .col = *col,
            .row_absolute = token.row_absolute,
            .row_number = *row_number,
        };
        if (!token.column_absolute) {
            // saturating_cast raises a negative column to 0 and lowers one past 32 bits.
            written->col = saturating_cast<std::uint32_t>(saturating_add(*col, column_delta));
        }
        if (!token.row_absolute) {
            const std::int64_t moved = saturating_add(*row_number, row_delta);
            written->row_number = moved < 1 ? 1 : saturating_cast<std::uint32_t>(moved);
        }
        written->moved = written->col != *col || written->row_number != *row_number;
        return written;
    });
}

} // namespace zellix
