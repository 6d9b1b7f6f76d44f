/*
 * Tests format_text, which renders a number through a format code within a byte bound. It covers
 * number codes with grouping, decimals and percent, and date codes that read the number as a
 * serial. Output that would pass the bound is refused with no value.
 */
#include "formula/format_text.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace zellix {
namespace {

constexpr std::size_t bound = 32768;

TEST(FormatText, NumberCodes)
{
    struct Case {
        double x;
        const char* format;
        const char* expected;
    };
    // Percent multiplies by 100, and the minus sign of a negative number follows a "$" prefix even
    // after leading spaces. Text after the number code is dropped. Infinity prints as ∞, and NaN
    // prints #NUM! with the percent sign still appended.
    const Case cases[] = {
        {1234.567, "#,##0.00", "1,234.57"},
        {1234.567, "0.0", "1234.6"},
        {1234.567, "0", "1235"},
        {0.125, "0.00", "0.12"},     // ties to even on the exact binary value
        {0.125, "#,##0.00", "0.13"}, // half up through the grouped form
        {2.5, "0", "2"},
        {0.256, "0%", "26%"},
        {0.1234, "0.0%", "12.3%"},
        {-5, "$0.00", "$-5.00"},
        {-5, "  $0.00", "$-5.00"},
        {-0.001, "0.00", "-0.00"},
        {-0.0, "0", "0"},
        {5, "0.00 kg", "5.00"},
        {5, "mm:ss", "5"},         // no date token: a number format
        {1.5, "0.0#.000", "1.50"}, // decimals stop at the second "."
        {1234567.891, "#,#", "1,234,568"},
        {0.5, "#,##0.000000000000000000000", "0.50000000000000000"}, // grouped form keeps 17
        {std::numeric_limits<double>::infinity(), "0.00", "∞"},
        {std::numeric_limits<double>::quiet_NaN(), "0%", "#NUM!%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(format_text(c.format, c.x, bound), c.expected);
    }
}

TEST(FormatText, DateCodes)
{
    struct Case {
        double x;
        const char* format;
        const char* expected;
    };
    // h and m print without padding. 0.5104166667 of a day is about 735 minutes, so it shows as
    // 12:15. Letters outside the tokens come out lowercased, as Year and ÄÖ show.
    const Case cases[] = {
        {45306.75, "yyyy-mm-dd", "2024-01-15"},
        {45306.75, "dd mmm yyyy", "15 Jan 2024"},
        {45306.75, "mmmm d, yyyy", "January 15, 2024"},
        {45306.75, "h:mm AM/PM", "6:00 PM"},
        {45306.75, "hh:mm", "18:00"},
        {45306.75, "hh:mm:ss", "18:00:00"},
        {45306.75, "DDDD", "1515"},
        {45306.75, "Year yyyy", "year 2024"},
        {45306, "h AM/PM", "12 AM"},
        {45306, "hh", "00"},
        {45306.75, "mm/dd/yy", "01/15/24"},
        {45306.75, "dd.mm", "15.01"},
        {45306.5104166667, "h:m", "12:15"},
        {45306.5104166667, "d m", "15 1"},
        {-693593, "yyyy yy", "0001 01"},
        {-694000, "yyyy yy", "-001 99"}, // yy is never negative
        {45306, "d ÄÖ", "15 äö"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(format_text(c.format, c.x, bound), c.expected);
    }
}

TEST(FormatText, OutputBeyondTheBoundIsRefused)
{
    // A format asking for more decimals than a text may hold.
    const std::string many_decimals = "0." + std::string(bound + 1, '0');
    EXPECT_EQ(format_text(many_decimals, 1.0, bound), std::nullopt);
    const std::string enough = "0." + std::string(1000, '#');
    const auto text = format_text(enough, 1.0 / 3.0, bound);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(text->size(), 1002u);
    EXPECT_EQ(text->substr(0, 6), "0.3333");
    // 1e300 in "0.00" needs over 300 digits, past a bound of 100, and 200 "m" tokens before d
    // likewise overflow it.
    EXPECT_EQ(format_text("0.00", 1e300, 100), std::nullopt);
    EXPECT_EQ(format_text(std::string(200, 'm') + "d", 0, 100), std::nullopt);
}

} // namespace
} // namespace zellix
