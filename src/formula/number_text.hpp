#pragma once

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
