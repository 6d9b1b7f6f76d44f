/*
 * Tests saturating_cast and clamp_finite. Floating inputs truncate toward zero and NaN becomes 0.
 * Any value outside the target type's range pins to that type's minimum or maximum, for integral
 * inputs across signedness and width as well.
 */
#include "base/checked_cast.hpp"

#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

namespace zellix {
namespace {

TEST(CheckedCast, FloatingValuesTruncateAndSaturate)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(saturating_cast<std::int32_t>(2.9), 2);
    EXPECT_EQ(saturating_cast<std::int32_t>(-2.9), -2);
    EXPECT_EQ(saturating_cast<std::int32_t>(nan), 0);
    // Infinity, like -1e300 below, lies beyond every int32, so the result pins to the type's bound
    // instead of wrapping.
    EXPECT_EQ(saturating_cast<std::int32_t>(inf), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(saturating_cast<std::int32_t>(-1e300), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(saturating_cast<std::uint32_t>(-5.0), 0u);
    EXPECT_EQ(saturating_cast<std::uint32_t>(4294967295.7), 4294967295u);
    // 9.3e18 is past the int64 maximum of about 9.22e18, so it saturates; 1.9e19 is likewise past
    // the uint64 maximum of about 1.84e19.
    EXPECT_EQ(saturating_cast<std::int64_t>(9.3e18), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(saturating_cast<std::int64_t>(-9.3e18), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(saturating_cast<std::uint64_t>(1.9e19), std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(saturating_cast<std::int64_t>(-0.0), 0);
}

TEST(CheckedCast, IntegralValuesSaturate)
{
    EXPECT_EQ(saturating_cast<std::uint32_t>(std::int64_t{-1}), 0u);
    EXPECT_EQ(saturating_cast<std::uint32_t>(std::uint64_t{1} << 40), 4294967295u);
    EXPECT_EQ(saturating_cast<std::int32_t>(std::uint32_t{4000000000u}), 2147483647);
    EXPECT_EQ(saturating_cast<std::int64_t>(std::uint64_t{5}), 5);
    // A NaN given to clamp_finite yields 0.0 rather than either bound, while 5.0 pins to the upper
    // bound 1.0.
    EXPECT_EQ(clamp_finite(std::numeric_limits<double>::quiet_NaN(), -1.0, 1.0), 0.0);
    EXPECT_EQ(clamp_finite(5.0, -1.0, 1.0), 1.0);
}

} // namespace
} // namespace zellix
