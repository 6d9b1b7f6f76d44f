/*
 * Writes numbers as fixed-point text through std::to_chars, which ignores the locale. write_fixed
 * gives correctly rounded digits; group_digits first rounds half up, writes the result with
 * write_fixed and then inserts separators; format_number_fixed puts the sign and the point around
 * group_digits' output.
 */
#include "formula/fixed_point_text.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <system_error>

#include "formula/number_text.hpp"

namespace zellix {

namespace {

// One scale per allowed count of decimals, 0 to 17, the cap group_digits applies before indexing.
constexpr std::array<double, 18> powers_of_ten{
    1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17,
};

// Every double at or above 2^53 is a whole number already.
constexpr double whole_numbers_from = 9007199254740992.0;

// The largest double has 309 integer digits; with a sign and the point.
constexpr std::size_t longest_integer_part = 311;

} // namespace

std::string write_fixed(double x, unsigned decimals)
{
    std::string out(longest_integer_part + decimals, '\0');
    const auto result = std::to_chars(out.data(), out.data() + out.size(), x, std::chars_format::fixed,
                                      static_cast<int>(decimals));
    if (result.ec != std::errc{}) {
        return format_number_general(x);
    }
    out.resize(static_cast<std::size_t>(result.ptr - out.data()));
    return out;
}

GroupedDigits group_digits(unsigned decimals, std::string_view separator, double x)
{
    if (!std::isfinite(x)) {
        return {format_number_general(x), {}};
    }
    const unsigned d = decimals < 17 ? decimals : 17;
    const double scale = powers_of_ten[d];
    // Half up on the product as the hardware rounds it, never a fused
    // multiply-add: 999.995 × 100 is 99999.5 and so shows as 1,000.00.
    double rounded = x;
    // Numbers at or above 2^53 are whole already, so rounding is skipped, which also keeps x *
    // scale from overflowing for huge x. For x = 2.5 and d = 0: floor(3.0) / 1 = 3, where
    // write_fixed alone would round to even and give 2.
    if (x < whole_numbers_from) {
        rounded = std::floor(x * scale + 0.5) / scale;
    }
    const std::string written = write_fixed(rounded, d);
    const auto dot = written.find('.');
    const std::string_view integer_digits = std::string_view(written).substr(0, dot);

    GroupedDigits out;
    if (dot != std::string::npos) {
        out.fraction = written.substr(dot + 1);
    }
    const std::size_t count = integer_digits.size();
    out.integer.reserve(count + (count / 3) * separator.size());
    for (std::size_t i = 0; i < count; ++i) {
        // A separator goes before each digit that starts a group of three counted from the right:
        // for 1234567, count is 7, so one goes before i = 1 and one before i = 4, giving
        // 1,234,567.
        if (i > 0 && (count - i) % 3 == 0) {
            out.integer += separator;
        }
        out.integer += integer_digits[i];
    }
    return out;
}

std::string format_number_fixed(unsigned decimals, double x)
{
    if (!std::isfinite(x)) {
        return format_number_general(x);
    }
    const GroupedDigits digits = group_digits(decimals, ",", std::fabs(x));
    std::string out = x < 0 ? "-" : "";
    out += digits.integer;
    if (!digits.fraction.empty()) {
        out += '.';
        out += digits.fraction;
    }
    return out;
}

} // namespace zellix
