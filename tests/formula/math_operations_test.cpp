/*
 * Checks the numeric helpers for rounding, powers of ten, floored modulo, sign and logarithm
 * directly, without formulas. A case table drives round_with_mode through each rounding mode, with
 * digits that are fractional, out of range or NaN, and with values whose scaling would overflow.
 * The other tests fix the edge results of power_of_ten and the zero, negative-zero, infinite and
 * NaN cases of floored_mod, sign_of and logarithm.
 */
#include "formula/math_operations.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace zellix {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

TEST(RoundWithMode, ModesAndDigits)
{
    struct Case {
        double x;
        std::optional<double> digits;
        RoundMode mode;
        double expected;
    };
    // 6e307 with digits -400 is clamped to -308, so it becomes 0.6 units of 1e308 and rounds up to
    // 1e308. A NaN digit count gives 2 for 1.5, as no digits would. 1e-300 with 400 digits comes
    // back unchanged.
    const Case cases[] = {
        {2.5, std::nullopt, RoundMode::Nearest, 3},
        {-2.5, std::nullopt, RoundMode::Nearest, -3},
        {1234.5678, 2, RoundMode::Nearest, 1234.57},
        {1234.5678, -2, RoundMode::Nearest, 1200},
        {1234.5678, 2.9, RoundMode::Nearest, 1234.57}, // digits truncate toward zero
        {1234.5678, -2.9, RoundMode::Nearest, 1200},
        {1.21, 1, RoundMode::AwayFromZero, 1.3},
        {-1.21, 1, RoundMode::AwayFromZero, -1.3},
        {-1.29, 1, RoundMode::TowardZero, -1.2},
        {1.29, 1, RoundMode::TowardZero, 1.2},
        {6e307, -400, RoundMode::Nearest, 1e308}, // digits clamp to -308
        {1e-300, 400, RoundMode::Nearest, 1e-300},
        {1.5, nan, RoundMode::Nearest, 2},
        // A finite number whose scaled value overflows keeps its value.
        {1e300, 10, RoundMode::Nearest, 1e300},
        {-1.7976931348623157e308, 308, RoundMode::AwayFromZero, -1.7976931348623157e308},
        {inf, 2, RoundMode::Nearest, inf},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_DOUBLE_EQ(round_with_mode(c.x, c.digits, c.mode), c.expected);
    }
    EXPECT_TRUE(std::isnan(round_with_mode(nan, 2, RoundMode::Nearest)));
}

TEST(RoundWithMode, PowerOfTenBySquaring)
{
    EXPECT_EQ(power_of_ten(0), 1.0);
    EXPECT_EQ(power_of_ten(22), 1e22); // every step exact
    EXPECT_EQ(power_of_ten(-3), 1.0 / 1000.0);
    EXPECT_TRUE(std::isfinite(power_of_ten(308)));
    // The most negative int32 exponent gives 0.0, since 10 to that power underflows.
    EXPECT_EQ(power_of_ten(std::numeric_limits<std::int32_t>::min()), 0.0);
}

TEST(MathOperations, ModSignAndLogarithm)
{
    EXPECT_EQ(floored_mod(7, 3), 1.0);
    EXPECT_EQ(floored_mod(-7, 3), 2.0);
    EXPECT_EQ(floored_mod(7, -3), -2.0);
    EXPECT_EQ(floored_mod(7, 0), std::nullopt);
    // -0.0 compares equal to 0, so it is refused as a divisor as well.
    EXPECT_EQ(floored_mod(7, -0.0), std::nullopt);

    EXPECT_EQ(sign_of(0.0), 1.0);
    // The sign of a zero follows its sign bit: 0.0 gives 1 and -0.0 gives -1.
    EXPECT_EQ(sign_of(-0.0), -1.0);
    EXPECT_EQ(sign_of(inf), 1.0);
    EXPECT_EQ(sign_of(-0.5), -1.0);
    EXPECT_TRUE(std::isnan(sign_of(nan)));

    EXPECT_EQ(logarithm(8, 2.0), 3.0);
    EXPECT_EQ(logarithm(1000, std::nullopt), 2.9999999999999996); // ln quotient, not log10
    EXPECT_EQ(logarithm(0, std::nullopt), -inf);
    EXPECT_TRUE(std::isnan(logarithm(-1, std::nullopt)));
}

} // namespace
} // namespace zellix
