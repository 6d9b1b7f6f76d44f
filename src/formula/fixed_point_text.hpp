#pragma once

#include <string>
#include <string_view>

// Numbers written with a fixed count of decimals, independent of the
// process locale. Shared by value display and the TEXT function.
namespace zellix {

// A finite x written with exactly `decimals` decimals, correctly rounded
// (ties to even on the exact binary value): "-" before a negative number,
// even one that rounds to zero, and no point when `decimals` is 0. Any
// number of decimals is written; the text then has that many digits.
std::string write_fixed(double x, unsigned decimals);

struct GroupedDigits {
    std::string integer;  // integer digits with separators: "1,234"
    std::string fraction; // exactly `decimals` digits, empty when decimals is 0
};

// Rounds a non-negative number half up to min(decimals, 17) decimals and
// groups its integer digits in threes with the separator. A number that is
// not finite gives its general text as the integer part.
GroupedDigits group_digits(unsigned decimals, std::string_view separator, double x);

// "1,234.50" for two decimals; "-" before a negative number, even one that
// rounds to zero ("-0.00").
std::string format_number_fixed(unsigned decimals, double x);

} // namespace zellix
