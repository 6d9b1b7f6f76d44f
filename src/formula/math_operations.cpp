/*
 * Holds the numeric core of the math functions, free of cell values; rounding scales by
 * power_of_ten, rounds in the chosen mode, then scales back.
 */
#include "formula/math_operations.hpp"

#include <algorithm>
#include <cmath>

#include "base/checked_cast.hpp"

namespace zellix {

namespace {

constexpr std::int32_t max_round_digits = 308;
constexpr double ln_10 = 2.302585092994046;

} // namespace

double power_of_ten(std::int32_t d) noexcept
{
    // |d| fits in 32 bits unsigned even for the most negative d.
    std::uint32_t n = d < 0 ? 0u - static_cast<std::uint32_t>(d) : static_cast<std::uint32_t>(d);
    double result = 1.0;
    double base = 10.0;
    // For d=5 (binary 101): result becomes 10, base becomes 10^4, then result is 10×10^4 = 1e5;
    // the final square is skipped because it is never used.
    while (n != 0) {
        if ((n & 1u) != 0) {
            result *= base;
        }
        n >>= 1;
        if (n != 0) {
            base *= base;
        }
    }
    return d < 0 ? 1.0 / result : result;
}

double round_with_mode(double x, std::optional<double> digits, RoundMode mode) noexcept
{
    double factor = 1.0;
    if (digits) {
        // Saturating before the clamp keeps a huge digits value from wrapping.
        const auto d = std::clamp(saturating_cast<std::int32_t>(*digits), -max_round_digits, max_round_digits);
        factor = power_of_ten(d);
    }
    const double y = x * factor;
    // x=1e300 with 308 digits scales to infinity, so x comes back unchanged.
    if (std::isinf(y) && std::isfinite(x)) {
        return x;
    }
    double rounded = y;
    switch (mode) {
    case RoundMode::Nearest:
        rounded = std::round(y);
        break;
    case RoundMode::TowardZero:
        rounded = std::trunc(y);
        break;
    case RoundMode::AwayFromZero:
        rounded = y >= 0 ? std::ceil(y) : std::floor(y);
        break;
    }
    // ROUND(1234,-2): factor 0.01, y 12.34, rounded to 12, result 1200.
    return rounded / factor;
}

std::optional<double> floored_mod(double number, double divisor) noexcept
{
    if (divisor == 0.0) {
        return std::nullopt;
    }
    // MOD(-7,3): floor(-2.33) is -3, so -7 - 3×(-3) = 2.
    return number - divisor * std::floor(number / divisor);
}

double sign_of(double x) noexcept
{
    if (std::isnan(x)) {
        return x;
    }
    return std::signbit(x) ? -1.0 : 1.0;
}

double logarithm(double x, std::optional<double> base) noexcept
{
    return std::log(x) / (base ? std::log(*base) : ln_10);
}

} // namespace zellix
