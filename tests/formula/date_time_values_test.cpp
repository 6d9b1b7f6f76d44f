/*
 * Tests the serial-number helpers directly. time_of_day rounds a serial's fraction to whole
 * seconds and wraps. eval_date rolls month and day overflow into the year and drops fractions.
 * eval_time turns hours, minutes and seconds into a fraction of a day below 1. weekday_with_type
 * numbers days by a chosen scheme. Non-finite and huge inputs must stay finite or fall to zero.
 */
#include "formula/date_time_values.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zellix {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

TEST(TimeOfDay, RoundsToTheSecondAndWraps)
{
    struct Case {
        double serial;
        TimeOfDay expected;
    };
    // Only each serial's fraction counts. 0.7505 of a day is 64843.2 seconds, which rounds to
    // 18:00:43. 0.99999999 rounds up to a whole day and wraps to midnight, and -0.25 lands at
    // 06:00.
    const Case cases[] = {
        {0.75, {18, 0, 0}},
        {0.7505, {18, 0, 43}}, // 18:00:43.2
        {0.99999999, {0, 0, 0}}, // rounds to 24:00:00
        {-0.25, {6, 0, 0}},
        {45306.75, {18, 0, 0}},
        {nan, {0, 0, 0}},
        {inf, {0, 0, 0}},
        {-inf, {0, 0, 0}},
        {1e300, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.serial);
        EXPECT_EQ(time_of_day(c.serial), c.expected);
    }
}

TEST(EvalDate, MonthsAndDaysRollOver)
{
    struct Case {
        double year, month, day;
        double expected;
    };
    // Month 14 carries into the next year, day 0 is the last day of the month before, and month -1
    // steps two months back from January. The fractional parts of all three arguments are dropped.
    const Case cases[] = {
        {2024, 1, 15, 45306},
        {2024, 14, 1, 45689},
        {2024, 1, 0, 45291},
        {2024, 2, 30, 45352},
        {2024, 0, 1, 45261},
        {2024, 12, 1, 45627},
        {2024, -1, 1, 45231}, // 2023-11-01
        {2024.9, 1.9, 15.9, 45306},
        {-2024.9, 1, 1, eval_date(-2024, 1, 1)},
        {1899, 12, 30, 0},
        {2025, -11, 1, 45292}, // 2024-01-01
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(eval_date(c.year, c.month, c.day), c.expected);
    }
}

TEST(EvalDate, HostileNumbersStayFinite)
{
    const double values[] = {nan, inf, -inf, 1e300, -1e300, -0.0, 9.3e18, -9.3e18};
    for (const double y : values) {
        for (const double m : values) {
            for (const double d : values) {
                EXPECT_TRUE(std::isfinite(eval_date(y, m, d)));
            }
        }
    }
    // A huge year and a huge month that cancel out land on a real date.
    EXPECT_EQ(eval_date(5e17, -6e18, 1), eval_date(0, 0, 1));
}

TEST(EvalTime, FractionOfADay)
{
    EXPECT_EQ(eval_time(12, 0, 0), 0.5);
    EXPECT_EQ(eval_time(6, std::nullopt, std::nullopt), 0.25);
    EXPECT_EQ(eval_time(0, 90, 0), 0.0625);
    EXPECT_EQ(eval_time(25, 0, 0), 1.0 / 24);
    EXPECT_EQ(eval_time(24, 0, 0), 0.0);
    // A negative hour wraps backward, so -1 hour is 23/24 of a day, just as 25 hours wraps forward
    // to 1/24.
    EXPECT_DOUBLE_EQ(eval_time(-1, 0, 0), 23.0 / 24);
    EXPECT_DOUBLE_EQ(eval_time(std::nullopt, 30, std::nullopt), 1.0 / 48);
    EXPECT_EQ(eval_time(0, 0, -1e-12), 0.0); // never 1
    EXPECT_TRUE(std::isnan(eval_time(inf, 0, 0)));
}

TEST(Weekday, Types)
{
    // With no type, or type 2, the test expects serial 45306 (a Monday) to give 2 and 1, and type
    // 3 counts that Monday as 0.
    EXPECT_EQ(weekday_with_type(45306, std::nullopt), 2); // a Monday
    EXPECT_EQ(weekday_with_type(45306, 2), 1);
    EXPECT_EQ(weekday_with_type(45306, 3), 0);
    EXPECT_EQ(weekday_with_type(45306, 7), 2);
    EXPECT_EQ(weekday_with_type(45306, 2.9), 1);
    EXPECT_EQ(weekday_with_type(45312, 2), 7); // a Sunday
    EXPECT_EQ(weekday_with_type(45312, 3), 6);
    EXPECT_EQ(weekday_with_type(0, std::nullopt), 7);
}

} // namespace
} // namespace zellix
