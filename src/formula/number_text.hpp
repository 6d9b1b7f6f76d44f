#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Numbers to text and back, independent of the process locale.
namespace zellix {

// Reads a whole text as a number: an optional sign, then "inf", "infinity" or
// "nan" in any case, or decimal digits with at most one "." (at least one
// digit) and an optional exponent ("e" or "E", optional sign, digits).
// Nothing else: no white space, grouping, hexadecimal or "nan(...)". The
// value is the nearest double (ties to even); a value beyond the double
// range reads as an infinity, one too small as a zero of its sign.
std::optional<double> number_from_text(std::string_view text) noexcept;

// The value of a plain decimal whose digits, read as one integer, make
// `whole`, with `decimals` of its `digits` after the point: the value
// number_from_text gives its text, when that is quick to find (at most 15
// digits); nothing otherwise.
inline std::optional<double> short_decimal_value(std::uint64_t whole, std::size_t digits, std::size_t decimals) noexcept
{
    // Up to 15 digits make an integer below 2^53 and the point stands for a
    // power of ten up to 10^15, both exact doubles, so their quotient is the
    // correctly rounded value of the text.
    static constexpr std::array<double, 16> powers_of_ten{
        1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    if (digits > 15) {
        return std::nullopt;
    }
    return static_cast<double>(whole) / powers_of_ten[decimals];
}

// How a number reads as text: "0" for either zero, "#NUM!" for NaN, "∞" and
// "-∞" for the infinities, integers below 1e15 in magnitude as integers, and
// anything else with ten correctly rounded decimals, trailing zeros and then
// a trailing "." removed (so -1e-11 reads "-0").
std::string format_number_general(double x);

// The canonical raw text stored for a typed or filled number: the same as
// the general text, except that NaN is "NaN" and the infinities are "inf"
// and "-inf". It never has more than ten decimals and never an exponent.
std::string number_to_raw(double x);

} // namespace zellix
