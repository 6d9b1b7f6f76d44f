/*
 * The text operations behind the text functions, on UTF-8 with counts and positions in Unicode
 * scalar values. Characters are counted and sliced through the text helpers, and case-insensitive
 * search lower-cases both sides first. Functions whose output can grow past their inputs check
 * each append against a byte bound, using a fits test that cannot overflow, and give nothing
 * instead of a longer text. TextJoiner holds the joined text, whether a delimiter is owed before
 * the next piece (first_) and an overflow flag that stays set. Callers append pieces or runs of
 * empty pieces in order, then call take once.
 */
#include "formula/text_operations.hpp"

#include <unicode/uchar.h>

#include <algorithm>

#include "base/checked_cast.hpp"
#include "base/unicode_text.hpp"
#include "formula/number_text.hpp"

namespace zellix {

namespace {

// The largest REPT count; larger counts are clamped to it before the size check.
constexpr std::int64_t max_repeat_times = 10000;
// Larger CHAR codes are taken as 0. This is the largest unsigned 32-bit value, so the later cast
// to char32_t keeps the code unchanged.
constexpr std::int64_t largest_code = 4294967295;
constexpr char32_t largest_scalar = 0x10FFFF;

// ASCII letters are tested directly. Other scalars use the ICU Alphabetic property.
bool is_alphabetic(char32_t c) noexcept
{
    if (c < 0x80) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    }
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC) != 0;
}

// A count argument truncated toward zero; `fallback` when there is none.
std::int64_t truncated(std::optional<double> x, std::int64_t fallback) noexcept
{
    return x ? saturating_cast<std::int64_t>(*x) : fallback;
}

// How many characters come before the start position of MID and REPLACE: a
// start below 1 counts as 1, one beyond the end as the last character.
std::size_t kept_before_start(std::size_t length, std::optional<double> start) noexcept
{
    // In an empty text nothing comes before the start, whatever the start is.
    if (length == 0) {
        return 0;
    }
    // For example, with length 5: start 0 becomes 1 and keeps 0; start 9 is clamped to 5 and keeps
    // 4, so the slice begins at the last character; start 2.7 truncates to 2 and keeps 1.
    const std::int64_t s = std::max<std::int64_t>(truncated(start, 1), 1);
    return static_cast<std::size_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(s), length)) - 1;
}

// A non-negative count as a size (every count fits on the 64-bit targets).
std::size_t as_size(std::int64_t n) noexcept { return static_cast<std::size_t>(std::max<std::int64_t>(n, 0)); }

// Like text_fits but with an explicit bound, written as a subtraction so that used + more cannot
// overflow.
bool fits(std::size_t used, std::size_t more, std::size_t max_bytes) noexcept
{
    return used <= max_bytes && more <= max_bytes - used;
}

} // namespace

std::string proper_case(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    // The letters of the current run after its first, lower-cased together
    // so that context-dependent mappings (a final sigma) see the whole run.
    std::string run_tail;
    // Set after the first letter of a run, so later letters go to run_tail.
    bool in_run = false;
    for (std::size_t pos = 0; pos < text.size();) {
        const char32_t c = text::next_scalar(text, pos);
        // A non-letter flushes the lower-cased tail and ends the run. For example, "hELLO wORLD"
        // gives "Hello World", and "2nd" gives "2Nd" because the digit is not alphabetic.
        if (!is_alphabetic(c)) {
            out += text::to_lower(run_tail);
            run_tail.clear();
            in_run = false;
            text::append_utf8(out, c);
        } else if (!in_run) {
            std::string letter;
            text::append_utf8(letter, c);
            out += text::to_upper(letter);
            in_run = true;
        } else {
            text::append_utf8(run_tail, c);
        }
    }
    // The last run has no non-letter after it, so its tail is flushed here.
    out += text::to_lower(run_tail);
    return out;
}

std::string left_right(std::string_view text, std::optional<double> count, bool from_start)
{
    const std::size_t length = text::scalar_count(text);
    // No count means 1, and a negative count becomes 0 through as_size; both are clamped to the
    // length. For example, RIGHT of "hello" with count 3 starts at 5 - 3 = 2 and gives "llo".
    const std::size_t take = std::min(as_size(truncated(count, 1)), length);
    return text::slice_scalars(text, from_start ? 0 : length - take, take);
}

std::string eval_mid(std::string_view text, std::optional<double> start, std::optional<double> count)
{
    const std::size_t kept = kept_before_start(text::scalar_count(text), start);
    // No count, or a negative count, becomes 0 and gives the empty text.
    return text::slice_scalars(text, kept, as_size(truncated(count, 0)));
}

std::string eval_replace(std::string_view text, std::optional<double> start, std::optional<double> count,
                         std::string_view replacement)
{
    const std::size_t length = text::scalar_count(text);
    const std::size_t kept = kept_before_start(length, start);
    // The removed count is clamped to the length, so kept + removed below cannot pass far beyond
    // the text.
    const std::size_t removed = std::min(as_size(truncated(count, 0)), length);
    std::string out = text::slice_scalars(text, 0, kept);
    out += replacement;
    // The tail is appended only when characters remain after the removed span. For example,
    // "abcdef", start 3, count 2, "X": kept 2, removed 2, 2 < 4, so characters from 4 on are
    // added, giving "abXef".
    if (removed < length - kept) {
        out += text::slice_scalars(text, kept + removed, length);
    }
    return out;
}

std::optional<double> find_text(std::string_view needle, std::string_view text, std::optional<double> start,
                                bool case_sensitive)
{
    // Valid UTF-8 on both sides, so a match always starts on a character.
    const std::string haystack = case_sensitive ? text::to_valid_utf8(text) : text::to_lower(text);
    const std::string wanted = case_sensitive ? text::to_valid_utf8(needle) : text::to_lower(needle);
    std::uint64_t offset = 0;
    // No start, or a start of 1 or less, searches from the beginning.
    if (start && *start > 1) {
        offset = static_cast<std::uint64_t>(saturating_cast<std::int64_t>(*start)) - 1;
    }
    // An offset equal to the length is allowed, so the search starts at the end. For example,
    // "abc" with start 4 finds only an empty needle, at position 4.
    if (offset > text::scalar_count(haystack)) {
        return std::nullopt;
    }
    // The scalar offset becomes a byte offset in the text actually searched, which for SEARCH is
    // the lower-cased one.
    const std::size_t from = text::byte_offset_of_scalar(haystack, static_cast<std::size_t>(offset));
    const std::size_t at = std::string_view(haystack).find(wanted, from);
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    // The byte position of the match becomes a 1-based character position: the scalars before it,
    // plus 1.
    return static_cast<double>(text::scalar_count(std::string_view(haystack).substr(0, at)) + 1);
}

std::optional<std::string> eval_substitute(std::string_view text, std::string_view old_text,
                                           std::string_view new_text, std::optional<double> instance,
                                           std::size_t max_bytes)
{
    // All three texts are made valid first, so matches and the output stay on whole characters.
    const std::string source = text::to_valid_utf8(text);
    const std::string old_valid = text::to_valid_utf8(old_text);
    const std::string new_valid = text::to_valid_utf8(new_text);
    std::int64_t wanted = 0; // 0: every occurrence
    if (instance) {
        wanted = saturating_cast<std::int64_t>(*instance);
        // An instance below 1 returns the validated text unchanged.
        if (wanted < 1) {
            return source;
        }
    }
    // An empty old text would match at every position, so the text is returned unchanged.
    if (old_valid.empty()) {
        return source;
    }
    const std::string_view s(source);
    std::string out;
    std::size_t copied = 0; // bytes of the source already in `out`
    std::int64_t seen = 0;
    // Each search resumes past the previous occurrence, so matches never overlap. For example,
    // "aaa" with "aa" has one match.
    for (std::size_t at = s.find(old_valid); at != std::string_view::npos; at = s.find(old_valid, at)) {
        ++seen;
        if (wanted == 0 || seen == wanted) {
            const std::string_view before = s.substr(copied, at - copied);
            // Both the gap and the new text are checked before anything is appended, each check
            // against the size reached so far.
            if (!fits(out.size(), before.size(), max_bytes) ||
                !fits(out.size() + before.size(), new_valid.size(), max_bytes)) {
                return std::nullopt;
            }
            out += before;
            out += new_valid;
            copied = at + old_valid.size();
            // Only the chosen instance is replaced; the rest of the source is copied below.
            if (seen == wanted) {
                break;
            }
        }
        at += old_valid.size();
    }
    // The text after the last replaced occurrence, or the whole source when nothing matched.
    const std::string_view rest = s.substr(copied);
    if (!fits(out.size(), rest.size(), max_bytes)) {
        return std::nullopt;
    }
    out += rest;
    return out;
}

std::optional<std::string> repeat_text(std::string_view text, std::optional<double> times, std::size_t max_bytes)
{
    // No count, or a negative one, gives 0. Fractions truncate, so 2.9 repeats twice, and counts
    // above 10000 are clamped.
    const std::int64_t n = std::clamp<std::int64_t>(truncated(times, 0), 0, max_repeat_times);
    const std::string piece = text::to_valid_utf8(text);
    const auto count = static_cast<std::size_t>(n);
    // The bound is divided rather than multiplied, so the product cannot overflow. For example, a
    // bound of 32768 and 10000 repeats allow a piece of at most 3 bytes.
    if (count != 0 && piece.size() > max_bytes / count) {
        return std::nullopt;
    }
    std::string out;
    // The product is within max_bytes here, by the check above.
    out.reserve(piece.size() * count);
    for (std::size_t i = 0; i < count; ++i) {
        out += piece;
    }
    return out;
}

std::string strip_number_text(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Only these three ASCII bytes are removed. Bytes of multi-byte UTF-8 characters never
        // equal them, so those characters survive intact.
        if (c != ' ' && c != '$' && c != ',') {
            out += c;
        }
    }
    return out;
}

std::optional<double> number_from_value_text(std::string_view text)
{
    const std::string cleaned = strip_number_text(text);
    std::string_view digits(cleaned);
    bool percent = false;
    // Any number of trailing "%" divides by 100 only once, so "50%%" gives 0.5.
    while (!digits.empty() && digits.back() == '%') {
        digits.remove_suffix(1);
        percent = true;
    }
    const std::optional<double> x = number_from_text(digits);
    if (!x) {
        return std::nullopt;
    }
    return percent ? *x / 100.0 : *x;
}

std::optional<std::string> char_from_code(std::optional<double> code)
{
    // No code, or a code outside 0 ... largest_code, becomes 0, which yields the one-character
    // text U+0000.
    std::int64_t c = truncated(code, 0);
    if (c < 0 || c > largest_code) {
        c = 0;
    }
    const auto scalar = static_cast<char32_t>(c);
    // Surrogates and values above U+10FFFF are not scalar values and cannot be encoded, so they
    // give nothing.
    if ((scalar >= 0xD800 && scalar <= 0xDFFF) || scalar > largest_scalar) {
        return std::nullopt;
    }
    std::string out;
    text::append_utf8(out, scalar);
    return out;
}

std::optional<double> code_of_first(std::string_view text)
{
    if (text.empty()) {
        return std::nullopt;
    }
    std::size_t pos = 0;
    // The first scalar of the text; an invalid byte sequence reads as U+FFFD.
    return static_cast<double>(text::next_scalar(text, pos));
}

// The delimiter is made valid once here, not on every append.
TextJoiner::TextJoiner(std::string_view delimiter, std::size_t max_bytes)
    : delimiter_(text::to_valid_utf8(delimiter)), max_bytes_(max_bytes)
{
}

bool TextJoiner::append(std::string_view piece)
{
    // Overflow is permanent: every call after it is ignored and reports false.
    if (overflowed_) {
        return false;
    }
    // No delimiter goes before the first piece.
    const std::size_t delimiter_bytes = first_ ? 0 : delimiter_.size();
    // Delimiter and piece are checked in two steps, so neither sum can overflow.
    if (!fits(joined_.size(), delimiter_bytes, max_bytes_) ||
        !fits(joined_.size() + delimiter_bytes, piece.size(), max_bytes_)) {
        overflowed_ = true;
        // The partial text is dropped; take then gives nothing.
        joined_.clear();
        return false;
    }
    if (!first_) {
        joined_ += delimiter_;
    }
    joined_ += piece;
    first_ = false;
    return true;
}

bool TextJoiner::append_empty(std::uint64_t count)
{
    // A count of 0 changes nothing and only reports whether the bound still holds.
    if (overflowed_ || count == 0) {
        return !overflowed_;
    }
    // n empty pieces add n delimiters, or n - 1 when they come first.
    const std::uint64_t delimiters = first_ ? count - 1 : count;
    // Even when no bytes are added, the next piece now owes a delimiter. For example, with ",",
    // one blank followed by "a" gives ",a".
    first_ = false;
    if (delimiter_.empty() || delimiters == 0) {
        return true;
    }
    // The delimiter count is compared against room divided by the delimiter size, so a huge blank
    // count is refused without any multiplication that could overflow.
    const std::size_t room = joined_.size() <= max_bytes_ ? max_bytes_ - joined_.size() : 0;
    if (delimiters > room / delimiter_.size()) {
        overflowed_ = true;
        joined_.clear();
        return false;
    }
    for (std::uint64_t i = 0; i < delimiters; ++i) {
        joined_ += delimiter_;
    }
    return true;
}

std::optional<std::string> TextJoiner::take()
{
    if (overflowed_) {
        return std::nullopt;
    }
    // The text is moved out, so take is meant to be called only once, at the end.
    return std::move(joined_);
}

} // namespace zellix
