/*
 * Finds where a caret may stand in a UTF-8 text. Character boundaries are worked out directly from
 * the bytes. Grapheme-cluster and word boundaries come from ICU break iterators: one of each kind
 * is cached per thread and set on the given text at every call. Each public lookup first snaps its
 * offset back to a character boundary with floor_char_boundary. When ICU could not open an
 * iterator, or the text is too long for ICU's 32-bit offsets, it instead steps one code point with
 * previous_char or next_char. The text is never stored, so every call must pass it again.
 */
#include "varo_text_edit/text_boundaries.hpp"

#include <unicode/ubrk.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace varo_ui::text_edit {
namespace {

// Continuation bytes have the bit pattern 10xxxxxx; every other byte starts a character or is
// invalid on its own.
bool is_continuation(unsigned char byte) noexcept { return (byte & 0xC0) == 0x80; }

// One break iterator of a kind per thread, made on first use: opening one
// costs far more than running it over a line of text.
class BreakIterator {
public:
    explicit BreakIterator(UBreakIteratorType type)
    {
        UErrorCode status = U_ZERO_ERROR;
        // The empty locale string selects ICU's root rules; on failure the member stays null and
        // every over() call answers null.
        iterator_ = ubrk_open(type, "", nullptr, 0, &status);
        if (U_FAILURE(status)) {
            iterator_ = nullptr;
        }
    }
    BreakIterator(const BreakIterator&) = delete;
    BreakIterator& operator=(const BreakIterator&) = delete;
    ~BreakIterator()
    {
        if (iterator_ != nullptr) {
            ubrk_close(iterator_);
        }
    }

    // The iterator set on `text`, or null when ICU could not make one (then
    // callers step by code point).
    UBreakIterator* over(std::string_view text)
    {
        // ICU indexes text with int32_t, so a longer text gets the code-point fallback rather than
        // a truncated view.
        if (iterator_ == nullptr || text.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) {
            return nullptr;
        }
        UErrorCode status = U_ZERO_ERROR;
        UText utext = UTEXT_INITIALIZER;
        utext_openUTF8(&utext, text.data(), static_cast<int64_t>(text.size()), &status);
        if (U_SUCCESS(status)) {
            ubrk_setUText(iterator_, &utext, &status);
        }
        utext_close(&utext);
        return U_SUCCESS(status) ? iterator_ : nullptr;
    }

private:
    UBreakIterator* iterator_ = nullptr;
};

UBreakIterator* grapheme_breaks(std::string_view text)
{
    // Constructed on the first call in each thread and closed at thread exit; the same iterator is
    // reset onto each new text.
    thread_local BreakIterator iterator(UBRK_CHARACTER);
    return iterator.over(text);
}

UBreakIterator* word_breaks(std::string_view text)
{
    thread_local BreakIterator iterator(UBRK_WORD);
    return iterator.over(text);
}

// The byte length of the valid character at `start`, 0 when the bytes there
// do not make one.
std::size_t sequence_length(std::string_view text, std::size_t start) noexcept
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data() + start);
    // Precondition: start < text.size(). At most four bytes are read, the longest UTF-8 sequence;
    // U8_NEXT sets a negative code point for an ill-formed one.
    const auto length = static_cast<int32_t>(std::min<std::size_t>(text.size() - start, 4));
    int32_t index = 0;
    UChar32 code_point = 0;
    U8_NEXT(bytes, index, length, code_point);
    return code_point < 0 ? 0 : static_cast<std::size_t>(index);
}

std::size_t previous_char(std::string_view text, std::size_t offset) noexcept
{
    // Stepping one byte back and flooring lands on the start of the preceding character: after the
    // two-byte C3 A9 at offset 2, this gives 0.
    return offset == 0 ? 0 : floor_char_boundary(text, offset - 1);
}

std::size_t next_char(std::string_view text, std::size_t offset) noexcept
{
    if (offset >= text.size()) {
        return text.size();
    }
    std::size_t next = offset + 1;
    // Skips the continuation bytes of the character at offset; the text's size is a boundary, so
    // the loop stops there at the latest.
    while (!is_char_boundary(text, next)) {
        ++next;
    }
    return next;
}

// The segment that ends at the iterator's current boundary is a word:
// letters, digits, kana or ideographs rather than spaces or punctuation.
bool segment_is_word(UBreakIterator* iterator) noexcept
{
    return ubrk_getRuleStatus(iterator) >= UBRK_WORD_NONE_LIMIT;
}

std::size_t as_offset(int32_t boundary, std::size_t fallback) noexcept
{
    // UBRK_DONE means no boundary in that direction, so the caller supplies the text's start or
    // end.
    return boundary == UBRK_DONE ? fallback : static_cast<std::size_t>(boundary);
}

} // namespace

bool is_char_boundary(std::string_view text, std::size_t offset) noexcept
{
    // 0 and the size itself are boundaries; any offset past the end is not.
    if (offset == 0 || offset >= text.size()) {
        return offset <= text.size();
    }
    if (!is_continuation(static_cast<unsigned char>(text[offset]))) {
        return true;
    }
    // A continuation byte is inside a character only when a valid sequence
    // that began up to three bytes earlier reaches over it.
    const std::size_t earliest = offset >= 3 ? offset - 3 : 0;
    // Walks back from offset - 1 to the nearest non-continuation byte. For C3 A9 and offset 1, the
    // sequence from 0 ends at 2 > 1, so 1 lies inside it. For 'A' then a stray 80, 'A' ends at 1,
    // so offset 1 is a boundary. A lead with no valid sequence (length 0) also leaves the byte
    // standing alone.
    for (std::size_t start = offset; start-- > earliest;) {
        if (is_continuation(static_cast<unsigned char>(text[start]))) {
            continue;
        }
        const std::size_t length = sequence_length(text, start);
        return length == 0 || start + length <= offset;
    }
    // Three continuation bytes precede offset, so no lead close enough to reach it exists.
    return true;
}

std::size_t floor_char_boundary(std::string_view text, std::size_t offset) noexcept
{
    offset = std::min(offset, text.size());
    // Terminates because offset 0 is always a boundary.
    while (!is_char_boundary(text, offset)) {
        --offset;
    }
    return offset;
}

std::string valid_utf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t length = sequence_length(text, start);
        if (length == 0) {
            // The UTF-8 encoding of U+FFFD; scanning then resumes at the next character boundary.
            out += "\xEF\xBF\xBD";
            start += 1;
            while (start < text.size() && !is_char_boundary(text, start)) {
                ++start;
            }
        } else {
            out.append(text.substr(start, length));
            start += length;
        }
    }
    return out;
}

std::size_t previous_grapheme(std::string_view text, std::size_t offset)
{
    offset = floor_char_boundary(text, offset);
    UBreakIterator* iterator = grapheme_breaks(text);
    if (iterator == nullptr) {
        return previous_char(text, offset);
    }
    // ubrk_preceding answers DONE at offset 0, which maps to 0.
    return as_offset(ubrk_preceding(iterator, static_cast<int32_t>(offset)), 0);
}

std::size_t next_grapheme(std::string_view text, std::size_t offset)
{
    offset = floor_char_boundary(text, offset);
    UBreakIterator* iterator = grapheme_breaks(text);
    if (iterator == nullptr) {
        return next_char(text, offset);
    }
    // ubrk_following answers DONE at the text's end, which maps to its size.
    return as_offset(ubrk_following(iterator, static_cast<int32_t>(offset)), text.size());
}

bool is_grapheme_boundary(std::string_view text, std::size_t offset)
{
    if (!is_char_boundary(text, offset)) {
        return false;
    }
    UBreakIterator* iterator = grapheme_breaks(text);
    // Without an iterator, every character boundary counts as a grapheme boundary.
    return iterator == nullptr || ubrk_isBoundary(iterator, static_cast<int32_t>(offset)) != 0;
}

std::size_t previous_word_start(std::string_view text, std::size_t offset)
{
    offset = floor_char_boundary(text, offset);
    UBreakIterator* iterator = word_breaks(text);
    if (iterator == nullptr) {
        return previous_char(text, offset);
    }
    // Example "foo, bar" from 8: preceding gives 5, the segment 5..8 is a word, so 5. From 5:
    // segments " " (4) and "," (3) are skipped, then 0..3 is a word, so 0.
    auto position = static_cast<int32_t>(offset);
    while (position > 0) {
        const int32_t start = ubrk_preceding(iterator, position);
        if (start == UBRK_DONE) {
            return 0;
        }
        ubrk_following(iterator, start); // to read the status of the segment from start
        if (segment_is_word(iterator)) {
            return static_cast<std::size_t>(start);
        }
        // The segment is spaces or punctuation, so the search continues left from its start.
        position = start;
    }
    return 0;
}

std::size_t next_word_end(std::string_view text, std::size_t offset)
{
    offset = floor_char_boundary(text, offset);
    UBreakIterator* iterator = word_breaks(text);
    if (iterator == nullptr) {
        return next_char(text, offset);
    }
    auto position = static_cast<int32_t>(offset);
    while (static_cast<std::size_t>(position) < text.size()) {
        // following moves to the end of the segment that starts at position, so the rule status
        // read next describes that segment. Example "foo, bar" from 3: "," ends at 4 and " " at 5,
        // both skipped, then "bar" gives 8.
        const int32_t end = ubrk_following(iterator, position);
        if (end == UBRK_DONE) {
            break;
        }
        if (segment_is_word(iterator)) {
            return static_cast<std::size_t>(end);
        }
        position = end;
    }
    // No word after offset, so the caret goes to the end.
    return text.size();
}

} // namespace varo_ui::text_edit
