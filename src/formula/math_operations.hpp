#pragma once

#include <cstdint>
#include <optional>

// The arithmetic behind the math functions, on numbers already read from
// their arguments. Domain errors are not tested: they give NaN or an
// infinity, as the underlying floating-point operation does.
namespace zellix {

enum class RoundMode : std::uint8_t {
    Nearest,      // ROUND: halves away from zero
    TowardZero,   // ROUNDDOWN, TRUNC
    AwayFromZero, // ROUNDUP
};

// 10^d by repeated squaring, with the reciprocal for a negative d.
double power_of_ten(std::int32_t d) noexcept;

// x rounded to `digits` decimals (negative digits round to tens, hundreds,
// ...). The digits are truncated and clamped to -308 ... 308; without digits
// (absent, or not a number) x is rounded to a whole number. A finite x whose
// scaled value overflows is returned unchanged: it has no digits that far
// right to round.
double round_with_mode(double x, std::optional<double> digits, RoundMode mode) noexcept;

// number - divisor × floor(number / divisor): the result takes the divisor's
// sign. Nothing for a zero divisor.
std::optional<double> floored_mod(double number, double divisor) noexcept;

// 1 for positive numbers, +0 and +inf; -1 for negative numbers, -0 and -inf;
// NaN for NaN.
double sign_of(double x) noexcept;

// ln(x) / ln(base), with ln(10) as divisor when there is no base.
double logarithm(double x, std::optional<double> base) noexcept;

} // namespace zellix
