// The date and time functions through formulas, case by case.

#include <gtest/gtest.h>

#include <chrono>

#include "formula/clock.hpp"
#include "test_support.hpp"

namespace zellix {
namespace {

using testing::expect_cases;

TEST(DateTimeFunctions, DatesAndTimes)
{
    // Text that reads as a number, padded text and TRUE all coerce, while unparsable text gives
    // #VALUE!. DATE reports #VALUE! even when an argument is itself #DIV/0!. A missing required
    // argument is #ERROR!. TIME treats a text or erroring argument as 0, so TIME(1/0,0,30) is just
    // the 30 seconds.
    expect_cases({},
        {
            {"=DATE(2024, 1, 15)", "45306"},
            {"=DATE(2024, 14, 1)", "45689"},
            {"=DATE(2024, 1, 0)", "45291"},
            {"=DATE(2024, 2, 30)", "45352"},
            {"=DATE(2024, 0, 1)", "45261"},
            {"=DATE(2024.9, 1.9, 15.9)", "45306"},
            {"=DATE(2024, 1)", "#ERROR!"},
            {"=DATE(\"x\", 1, 1)", "#VALUE!"},
            {"=DATE(2024, 1/0, 1)", "#VALUE!"}, // not the argument's own error
            {"=DATE(\"2024\", TRUE, \" 15 \")", "45306"},
            {"=YEAR(DATE(24, 1, 1))", "24"},
            {"=TIME(12, 0, 0)", "0.5"},
            {"=TIME(6)", "0.25"},
            {"=TIME(0, 90, 0)", "0.0625"},
            {"=TIME(25, 0, 0)=1/24", "TRUE"},
            {"=TIME(\"x\", 30)=1/48", "TRUE"},
            {"=TIME(1/0, 0, 30)=30/86400", "TRUE"},
            {"=TIME()", "#ERROR!"},
            {"=TIME(24, 0, 0)", "0"},
            {"=TIME(-1, 0, 0)=23/24", "TRUE"},
        });
}

TEST(DateTimeFunctions, PartsOfASerial)
{
    // Unlike DATE, YEAR and WEEKDAY pass an erroring serial through as its own error. WEEKDAY
    // falls back to its default type when the type argument errors. WEEKDAY() with no serial gives
    // 7, as serial 0 does.
    expect_cases({},
        {
            {"=YEAR(45306)", "2024"},
            {"=MONTH(45306)", "1"},
            {"=DAY(45306)", "15"},
            {"=YEAR(\"abc\")", "#VALUE!"},
            {"=YEAR()", "#ERROR!"},
            {"=YEAR(1/0)", "#DIV/0!"},
            {"=YEAR(1E+300)", "12851"},
            {"=HOUR(0.75)", "18"},
            {"=MINUTE(0.7505)", "0"},
            {"=SECOND(0.7505)", "43"},
            {"=SECOND(0.99999999)", "0"},
            {"=HOUR(0.99999999)", "0"},
            {"=HOUR(-0.25)", "6"},
            {"=WEEKDAY(45306)", "2"},
            {"=WEEKDAY(45306, 2)", "1"},
            {"=WEEKDAY(45306, 3)", "0"},
            {"=WEEKDAY(45306, 7)", "2"},
            {"=WEEKDAY(45306, 1/0)", "2"},
            {"=WEEKDAY()", "7"},
            {"=WEEKDAY(1/0)", "#DIV/0!"},
            {"=WEEKDAY(\"x\")", "#VALUE!"},
        });
}

TEST(DateTimeFunctions, TodayAndNowReadTheClock)
{
    // 2024-01-15 18:00 UTC is serial 45306.75.
    const FixedClockScope clock(std::chrono::system_clock::time_point(std::chrono::seconds(1705341600)));
    // With the clock fixed, NOW is the full serial and TODAY its whole-day part, so their
    // difference is 0.75. TODAY ignores an erroring argument.
    expect_cases({},
        {
            {"=NOW()", "45306.75"},
            {"=TODAY()", "45306"},
            {"=TODAY(1/0)", "45306"},
            {"=NOW()-TODAY()", "0.75"},
            {"=TEXT(NOW(), \"yyyy-mm-dd hh:mm\")", "\"2024-01-15 18:00\""},
        });
}

TEST(DateTimeFunctions, TodayIsTheStartOfTheSystemClocksDay)
{
    // This runs on the real clock, so it checks only relations: TODAY is whole and NOW lies in the
    // interval from TODAY up to TODAY+1.
    expect_cases({},
        {
            {"=INT(TODAY())=TODAY()", "TRUE"},
            {"=AND(NOW()-TODAY()>=0, NOW()-TODAY()<1)", "TRUE"},
        });
}

} // namespace
} // namespace zellix
