#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The text work behind the text functions, on texts and numbers already read
// from their arguments. Texts are UTF-8; lengths, positions and counts are
// in Unicode scalar values, and an invalid byte sequence reads as one U+FFFD.
// A count or position is given as the number its argument converted to, or
// nothing when it did not convert; each function says what nothing means.
// Functions whose result can grow far beyond their inputs take the longest
// text they may build, in bytes, and give nothing rather than pass it.
namespace zellix {

// PROPER: each run of alphabetic characters starts upper-cased and goes on
// lower-cased; every other character is kept and ends the run.
std::string proper_case(std::string_view text);

// LEFT (from_start) and RIGHT: the first or last `count` characters. No
// count means 1, a negative count 0.
std::string left_right(std::string_view text, std::optional<double> count, bool from_start);

// MID: `count` characters from the character at `start` (1-based). A start
// below 1 or not given counts as 1, one beyond the end as the last
// character; no count or a negative count gives the empty text.
std::string eval_mid(std::string_view text, std::optional<double> start, std::optional<double> count);

// REPLACE: the text with `count` characters from `start` (as MID) replaced
// by `replacement`. The count is clamped to 0 ... length; none means 0.
std::string eval_replace(std::string_view text, std::optional<double> start, std::optional<double> count,
                         std::string_view replacement);

// FIND (case-sensitive) and SEARCH (both texts lower-cased first): the
// 1-based position of the first occurrence of `needle` at or after `start`
// (below 1, or not given, counts as 1). Nothing when it does not occur or
// the start lies beyond the text.
std::optional<double> find_text(std::string_view needle, std::string_view text, std::optional<double> start,
                                bool case_sensitive);

// SUBSTITUTE: every non-overlapping occurrence of `old_text` from the left
// replaced by `new_text`, or only the `instance`-th one when an instance is
// given (below 1 changes nothing). An empty old text changes nothing.
std::optional<std::string> eval_substitute(std::string_view text, std::string_view old_text,
                                           std::string_view new_text, std::optional<double> instance,
                                           std::size_t max_bytes);

// REPT: the text repeated `times` times, clamped to 0 ... 10000; no times
// gives the empty text.
std::optional<std::string> repeat_text(std::string_view text, std::optional<double> times, std::size_t max_bytes);

// VALUE's clean-up: every space, "$" and "," removed.
std::string strip_number_text(std::string_view text);

// VALUE: the number a text holds after strip_number_text, with trailing "%"
// signs dividing it by 100 once. Nothing when it holds no number.
std::optional<double> number_from_value_text(std::string_view text);

// CHAR: the one-character text of a code point. No code, or one outside
// 0 ... 4294967295, is taken as 0; a code that is no Unicode scalar value
// (a surrogate, or above U+10FFFF) gives nothing.
std::optional<std::string> char_from_code(std::optional<double> code);

// CODE: the code point of the first character; nothing for the empty text.
std::optional<double> code_of_first(std::string_view text);

// Joins pieces with a delimiter (TEXTJOIN, and CONCAT with none) within a
// bound on the result's size; runs of empty pieces are joined without
// being built one by one.
class TextJoiner {
public:
    TextJoiner(std::string_view delimiter, std::size_t max_bytes);

    // False once the joined text would pass the bound; the joiner then
    // ignores everything further.
    bool append(std::string_view piece);
    bool append_empty(std::uint64_t count);

    bool overflowed() const noexcept { return overflowed_; }
    // The joined text; nothing when it passed the bound.
    std::optional<std::string> take();

private:
    std::string delimiter_;
    std::size_t max_bytes_;
    std::string joined_;
    bool first_ = true;
    bool overflowed_ = false;
};

} // namespace zellix
