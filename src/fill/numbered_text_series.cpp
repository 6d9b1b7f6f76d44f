/*
 * Counts on texts that end in a number, such as "Q01" or "Item 9". Each source's text is split
 * into a prefix and a trailing run of ASCII digits. All the prefixes must match, and the smallest
 * digit count becomes the zero-fill width. The numbers continue through fill_step_value and are
 * rounded. Each target is then written as the prefix followed by the padded number.
 */
#include "fill/numbered_text_series.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

#include "fill/linear_series.hpp"
#include "formula/number_text.hpp"

namespace zellix {

namespace {

// A source text split at its trailing digits; digit_count keeps leading zeros countable for the
// fill width.
struct NumberedText {
    std::string prefix;
    double number = 0.0;
    std::size_t digit_count = 0;
};

std::optional<NumberedText> split_numbered_text(std::string text)
{
    std::size_t digits_begin = text.size();
    // Only ASCII digits are taken, so a sign stays in the prefix: "a-5" splits into "a-" and 5.
    while (digits_begin > 0 && text[digits_begin - 1] >= '0' && text[digits_begin - 1] <= '9') {
        --digits_begin;
    }
    const std::size_t digit_count = text.size() - digits_begin;
    if (digit_count == 0) {
        return std::nullopt;
    }
    const std::optional<double> number = number_from_text(std::string_view(text).substr(digits_begin));
    // A very long run of digits can read as infinite and is refused.
    if (!number || !std::isfinite(*number)) {
        return std::nullopt;
    }
    // What is left after cutting the digits is the prefix, moved into the result.
    text.resize(digits_begin);
    return NumberedText{std::move(text), *number, digit_count};
}

// A whole number in decimal, zero-filled on the left to `width` digits when
// it is not negative.
void append_whole_number(std::string& out, double x, std::size_t width)
{
    if (!std::isfinite(x)) {
        out += number_to_raw(x);
        return;
    }
    // The largest finite double has 309 integer digits.
    std::array<char, 320> buf{};
    // The value is already rounded, so fixed notation with precision 0 prints just its whole
    // digits.
    const auto result = std::to_chars(buf.data(), buf.data() + buf.size(), x, std::chars_format::fixed, 0);
    const std::string_view digits(buf.data(), static_cast<std::size_t>(result.ptr - buf.data()));
    // Negative numbers are not zero-filled, because the padding would go in front of the minus
    // sign.
    if (x >= 0 && digits.size() < width) {
        out.append(width - digits.size(), '0');
    }
    out += digits;
}

} // namespace

std::optional<std::vector<FilledCell>> fill_numbered_text_series(std::span<const FillSource> sources,
                                                                 std::size_t target_count)
{
    if (sources.empty()) {
        return std::nullopt;
    }
    std::vector<double> numbers;
    numbers.reserve(sources.size());
    std::string prefix;
    std::size_t width = 0;
    for (const FillSource& s : sources) {
        std::optional<NumberedText> numbered = split_numbered_text(fill_source_text(s));
        // Prefixes must match exactly, case included.
        if (!numbered || (!numbers.empty() && numbered->prefix != prefix)) {
            return std::nullopt;
        }
        // The narrowest source sets the width: "Q01" and "Q5" give width 1.
        width = numbers.empty() ? numbered->digit_count : std::min(width, numbered->digit_count);
        numbers.push_back(numbered->number);
        prefix = std::move(numbered->prefix);
    }
    std::vector<FilledCell> cells;
    cells.reserve(target_count);
    for (std::size_t j = 0; j < target_count; ++j) {
        double x = std::round(fill_step_value(numbers, numbers.size(), numbers.size() + j));
        // -0.0 compares equal to 0.0, so this assignment turns a rounded -0.0 into +0.0.
        if (x == 0.0) {
            x = 0.0; // no "-0"
        }
        std::string raw = prefix;
        // For example, "Q01" and "Q02" give width 2 and step 1, so the first target is 3, written
        // "Q03". Width 1 never pads, so 0 is passed for it.
        append_whole_number(raw, x, width > 1 ? width : 0);
        cells.push_back({std::move(raw), sources[j % sources.size()].format});
    }
    return cells;
}

} // namespace zellix
