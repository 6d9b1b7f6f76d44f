/*
 * Checks the conversion in both directions between day serials and proleptic Gregorian dates, with
 * 1899-12-30 as day 0. It also covers weekdays, date validity and the serial of the current time,
 * read from a clock that tests can fix. Fractions floor to the day, NaN and out-of-range input
 * clamp, and date fields past their range roll forward.
 */
#include "formula/date_serial.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

#include "formula/clock.hpp"

namespace zellix {
namespace {

TEST(DateSerial, KnownDates)
{
    struct Case {
        double serial;
        CivilDate date;
    };
    // Serials 60 and 61 are 1900-02-28 and 1900-03-01, so 1900 has no February 29 here. Serial
    // -693900 is 0000-02-29, so year 0 counts as a leap year.
    const Case cases[] = {
        {0, {1899, 12, 30}},    {1, {1899, 12, 31}},    {60, {1900, 2, 28}},   {61, {1900, 3, 1}},
        {25569, {1970, 1, 1}},  {45306, {2024, 1, 15}}, {45351, {2024, 2, 29}}, {45352, {2024, 3, 1}},
        {-693899, {0, 3, 1}},   {-693900, {0, 2, 29}},  {-693593, {1, 1, 1}},  {2958465, {9999, 12, 31}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.serial);
        EXPECT_EQ(date_from_serial(c.serial), c.date);
        EXPECT_EQ(serial_from_date(c.date.year, c.date.month, c.date.day), c.serial);
    }
}

TEST(DateSerial, FractionsAndOddInputsReadAsTheClampedDay)
{
    EXPECT_EQ(date_from_serial(45306.75), (CivilDate{2024, 1, 15}));
    EXPECT_EQ(date_from_serial(-0.25), (CivilDate{1899, 12, 29})); // floor, not truncation
    EXPECT_EQ(date_from_serial(std::numeric_limits<double>::quiet_NaN()), (CivilDate{1899, 12, 30}));
    const double inf = std::numeric_limits<double>::infinity();
    // Infinite, huge and slightly larger inputs all read as the same day as serial 4,000,000, so
    // 4,000,000 lies at or beyond the clamp.
    EXPECT_EQ(date_from_serial(inf), date_from_serial(4'000'000));
    EXPECT_EQ(date_from_serial(-inf), date_from_serial(-4'000'000));
    EXPECT_EQ(date_from_serial(1e300), date_from_serial(4'000'000));
    EXPECT_EQ(date_from_serial(4'000'000.5), date_from_serial(4'000'000));
}

TEST(DateSerial, RoundTripOverTheWholeClampedRange)
{
    // The first iteration has no predecessor and skips the check below, so this starting value is
    // never compared.
    CivilDate previous = date_from_serial(-serial_day_limit - 1);
    for (std::int64_t s = -serial_day_limit; s <= serial_day_limit; ++s) {
        const CivilDate d = date_from_serial(static_cast<double>(s));
        // The read-back must be exact for every integer serial in the clamped range.
        if (serial_from_date(d.year, d.month, d.day) != static_cast<double>(s)) {
            FAIL() << "serial " << s << " reads back as " << serial_from_date(d.year, d.month, d.day);
        }
        // Consecutive serials are consecutive calendar days.
        const bool next_day = d.year == previous.year && d.month == previous.month && d.day == previous.day + 1;
        // Day 1 follows a month's last day when it falls in the next month of the same year, or in
        // January after December of the year before.
        const bool next_month = d.day == 1 && ((d.year == previous.year && d.month == previous.month + 1) ||
                                               (d.year == previous.year + 1 && d.month == 1 && previous.month == 12));
        if (s > -serial_day_limit && !(next_day || next_month)) {
            FAIL() << "serial " << s << " does not follow the day before";
        }
        previous = d;
    }
}

TEST(DateSerial, UncheckedMonthAndDayRollForwardAndTheResultSaturates)
{
    // February 2023 has 28 days, so day 31 is three days past its end, March 3. Day 0 is the last
    // day of the month before, and month 13 is January of the next year.
    EXPECT_EQ(serial_from_date(2023, 2, 31), serial_from_date(2023, 3, 3));
    EXPECT_EQ(serial_from_date(2024, 1, 0), serial_from_date(2023, 12, 31));
    EXPECT_EQ(serial_from_date(2024, 13, 1), serial_from_date(2025, 1, 1));
    // Years clamp, so the largest 64-bit year gives the same serial as year 10,000,000. The serial
    // itself saturates at the signed 32-bit limits.
    EXPECT_EQ(serial_from_date(std::numeric_limits<std::int64_t>::max(), 1, 1),
              serial_from_date(10'000'000, 1, 1));
    EXPECT_EQ(serial_from_date(2024, 1, std::numeric_limits<std::uint32_t>::max()),
              std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(serial_from_date(-10'000'000, 1, 1), std::numeric_limits<std::int32_t>::min());
}

TEST(DateSerial, Weekdays)
{
    // Weekdays run from 1 for Sunday to 7 for Saturday and come from the floored serial. For
    // example, -0.5 floors to -1, the Friday before day 0, and NaN reads as day 0.
    EXPECT_EQ(weekday_of_serial(25569), 5); // Thursday 1970-01-01
    EXPECT_EQ(weekday_of_serial(45306), 2); // Monday 2024-01-15
    EXPECT_EQ(weekday_of_serial(45306.99), 2);
    EXPECT_EQ(weekday_of_serial(0), 7);     // Saturday 1899-12-30
    EXPECT_EQ(weekday_of_serial(-1), 6);
    EXPECT_EQ(weekday_of_serial(-0.5), 6);
    EXPECT_EQ(weekday_of_serial(std::numeric_limits<double>::quiet_NaN()), 7);
    for (int s = -20; s < 20; ++s) {
        EXPECT_EQ(weekday_of_serial(s + 7), weekday_of_serial(s));
    }
}

// Valid years run from 1 to 9999 with Gregorian leap years: 2000 has a February 29 and 1900 does
// not.
TEST(DateSerial, ValidDates)
{
    EXPECT_TRUE(is_valid_date(2024, 2, 29));
    EXPECT_TRUE(is_valid_date(2000, 2, 29));
    EXPECT_TRUE(is_valid_date(2024, 4, 30));
    EXPECT_FALSE(is_valid_date(2024, 2, 30));
    EXPECT_FALSE(is_valid_date(2023, 2, 29));
    EXPECT_FALSE(is_valid_date(1900, 2, 29));
    EXPECT_FALSE(is_valid_date(2024, 4, 31));
    EXPECT_TRUE(is_valid_date(1, 1, 1));
    EXPECT_TRUE(is_valid_date(9999, 12, 31));
    EXPECT_FALSE(is_valid_date(0, 1, 1));
    EXPECT_FALSE(is_valid_date(10000, 1, 1));
    EXPECT_FALSE(is_valid_date(2024, 13, 1));
    EXPECT_FALSE(is_valid_date(2024, 0, 1));
    EXPECT_FALSE(is_valid_date(2024, 1, 32));
    EXPECT_FALSE(is_valid_date(2024, 1, 0));
}

TEST(Clock, NowSerialReadsTheSettableClock)
{
    using namespace std::chrono;
    {
        // 2024-01-15 18:00:00.5 UTC
        FixedClockScope fixed(system_clock::time_point(seconds(1705341600) + milliseconds(500)));
        // 1705341600 seconds after the Unix epoch is 2024-01-15 18:00 UTC, three quarters of a day
        // past serial 45306. The extra half second adds 0.5/86400.
        EXPECT_DOUBLE_EQ(now_serial(), 45306.75 + 0.5 / 86400);
        EXPECT_EQ(date_from_serial(now_serial()), (CivilDate{2024, 1, 15}));
    }
    {
        FixedClockScope before_epoch(system_clock::time_point(-hours(1)));
        // An hour before the epoch reads as exactly serial 25569, 1970-01-01, not as a fraction
        // below it.
        EXPECT_EQ(now_serial(), 25569.0);
    }
    // Back on the system clock: some time after this code was written.
    EXPECT_GT(now_serial(), 45306.0);
}

} // namespace
} // namespace zellix
