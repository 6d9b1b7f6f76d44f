/*
 * Tests that turn cell values into display text: format_value picks a formatter by value kind and
 * NumberFormat, and the lower-level formatters for fixed decimals, digit groups, currencies,
 * percentages, dates and times are checked directly. Each test is a table of inputs and expected
 * strings checked in a loop, with SCOPED_TRACE naming the failing case. Non-numbers skip the
 * format entirely, while numbers go to the formatter the format's kind selects, including defined
 * results for NaN and infinities. The tests share only the nan and inf constants, so they can run
 * in any order.
 */
#include "cell_text/value_display.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "formula/date_serial.hpp"

namespace zellix {
namespace {

// Used in the tables below to pin what each formatter shows for a NaN or infinite number.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

TEST(FormatValue, NonNumbersShowAsThemselvesUnderEveryFormat)
{
    // Empty, text, boolean and error values must ignore whichever of these formats is applied.
    const NumberFormat formats[] = {
        NumberFormat::general(), NumberFormat::number(), NumberFormat::currency(Currency::EUR),
        NumberFormat::percent(), NumberFormat::date(DateFormat::Long), NumberFormat::time(TimeFormat::H12),
        NumberFormat::boolean(), NumberFormat::text(),
    };
    for (const auto format : formats) {
        EXPECT_EQ(format_value(CellValue{}, format), "");
        // The spaces are kept and the text is not read as the number 12, even under number or date
        // formats.
        EXPECT_EQ(format_value(CellValue::text(" 12 "), format), " 12 ");
        EXPECT_EQ(format_value(CellValue::boolean(true), format), "TRUE");
        EXPECT_EQ(format_value(CellValue::boolean(false), format), "FALSE");
        EXPECT_EQ(format_value(CellValue::error(ErrorKind::DivZero), format), "#DIV/0!");
        EXPECT_EQ(format_value(CellValue::error(ErrorKind::FormulaError), format), "#ERROR!");
    }
}

TEST(FormatValue, NumbersByKind)
{
    struct Case {
        double x;
        NumberFormat format;
        const char* text;
    };
    // Under boolean, any nonzero number shows TRUE, NaN included. Date and time show NaN as serial
    // 0 (1899-12-30, 00:00). Number, currency and percent show NaN as #NUM! and infinities as
    // signed ∞. General shows 0.1 + 0.2 as 0.3, not all seventeen digits of the double.
    const Case cases[] = {
        {0.1 + 0.2, NumberFormat::general(), "0.3"},
        {1234.5, NumberFormat::text(), "1234.5"},
        {1234.5, NumberFormat::number(), "1,234.50"},
        {1234.5, NumberFormat::currency(Currency::GBP), "£1,234.50"},
        {0.125, NumberFormat::percent(), "12.50%"},
        {45306.75, NumberFormat::date(DateFormat::US), "01/15/2024"},
        {45306.75, NumberFormat::time(TimeFormat::H12), "6:00 PM"},
        {0, NumberFormat::boolean(), "FALSE"},
        {-3, NumberFormat::boolean(), "TRUE"},
        {nan, NumberFormat::boolean(), "TRUE"},
        {nan, NumberFormat::date(DateFormat::ISO), "1899-12-30"},
        {nan, NumberFormat::time(TimeFormat::H24), "00:00"},
        {inf, NumberFormat::date(DateFormat::ISO), "12851-08-16"},
        {-inf, NumberFormat::date(DateFormat::ISO), "-9052-05-14"},
        {nan, NumberFormat::general(), "#NUM!"},
        {nan, NumberFormat::number(), "#NUM!"},
        {nan, NumberFormat::currency(Currency::USD), "#NUM!"},
        {nan, NumberFormat::percent(), "#NUM!"},
        {-inf, NumberFormat::number(), "-∞"},
        {inf, NumberFormat::currency(Currency::USD), "∞"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(format_value(CellValue::number(c.x), c.format), c.text);
    }
    // The clamped ends are the dates of serials ±4,000,000.
    EXPECT_EQ(format_date(DateFormat::ISO, 4'000'000), "12851-08-16");
    // Calling format_date directly ties the infinite date cases above to this clamp rather than to
    // two unrelated strings.
    EXPECT_EQ(format_date(DateFormat::ISO, -4'000'000), "-9052-05-14");
}

TEST(NumberDisplay, FixedTwoDecimalsRoundHalfUpOnTheProduct)
{
    struct Case {
        double x;
        const char* text;
    };
    const Case cases[] = {
        {0, "0.00"},
        {-0.0, "0.00"},
        {999.995, "1,000.00"}, // 999.99499999999989 × 100 rounds to 99999.5 exactly
        {-0.004, "-0.00"},
        {-0.001, "-0.00"},
        {1234567, "1,234,567.00"},
        {0.125, "0.13"},   // half up, where half-even would give 0.12
        {2.675, "2.68"},   // 2.67499999999999982 × 100 is 267.5 as computed
        {1.005, "1.00"},   // 1.00499999999999989 × 100 is 100.49999999999999
        {-1234.5, "-1,234.50"},
        {100, "100.00"},
        {1000, "1,000.00"},
        {123456, "123,456.00"},
        {1e20, "100,000,000,000,000,000,000.00"},
        {1.7976931348623157e308, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        // The first argument is the count of decimals.
        const std::string text = format_number_fixed(2, c.x);
        // A null text marks the case checked by its shape instead of an exact string.
        if (c.text != nullptr) {
            EXPECT_EQ(text, c.text);
        } else {
            // The largest double: 309 digits in 103 groups, no overflow.
            EXPECT_EQ(text.size(), 309 + 102 + 3);
            // The expected size adds up as 309 digits, 102 commas between the 103 groups, and 3
            // characters for ".00", giving 414.
            EXPECT_EQ(text.substr(0, 8), "179,769,");
            EXPECT_EQ(text.substr(text.size() - 3), ".00");
        }
    }
}

TEST(NumberDisplay, GroupDigitsSeparatorsAndDecimals)
{
    // With no decimals, 1234567.5 rounds up to 1234568 before "." groups it.
    const auto g = group_digits(0, ".", 1234567.5);
    EXPECT_EQ(g.integer, "1.234.568");
    EXPECT_EQ(g.fraction, "");
    // No separator appears because the integer part has fewer than four digits; 12.3456 rounds to
    // three decimals as 346.
    const auto h = group_digits(3, " ", 12.3456);
    EXPECT_EQ(h.integer, "12");
    EXPECT_EQ(h.fraction, "346");
    const auto many = group_digits(40, ",", 0.5);
    EXPECT_EQ(many.fraction, "50000000000000000"); // capped at 17 decimals
    // 999999.999 at two decimals rounds up and carries into the integer part, which gains a group.
    EXPECT_EQ(group_digits(2, ",", 999999.999).integer, "1,000,000");
}

TEST(NumberDisplay, Currencies)
{
    struct Case {
        Currency currency;
        double x;
        const char* text;
    };
    // EUR puts "." groups, "," decimals and the symbol last. CHF puts its code last but keeps ","
    // groups. JPY rounds to whole units, so 1234.5 gives 1,235 and 0.5 gives ¥1. The minus sign
    // always stands before the symbol. CAD and AUD share "$", and CNY shares "¥" with JPY but
    // keeps two decimals.
    const Case cases[] = {
        {Currency::USD, 1234.5, "$1,234.50"},  {Currency::USD, -1234.5, "-$1,234.50"},
        {Currency::EUR, 1234.5, "1.234,50 €"}, {Currency::EUR, -1234.5, "-1.234,50 €"},
        {Currency::GBP, 1234.5, "£1,234.50"},  {Currency::GBP, -1234.5, "-£1,234.50"},
        {Currency::JPY, 1234.5, "¥1,235"},     {Currency::JPY, -1234.5, "-¥1,235"},
        {Currency::CHF, 1234.5, "1,234.50 CHF"}, {Currency::CHF, -1234.5, "-1,234.50 CHF"},
        {Currency::CAD, 1234.5, "$1,234.50"},  {Currency::AUD, -1234.5, "-$1,234.50"},
        {Currency::CNY, 1234.5, "¥1,234.50"},  {Currency::INR, -1234.5, "-₹1,234.50"},
        {Currency::JPY, 0.5, "¥1"},            {Currency::EUR, 1234567.891, "1.234.567,89 €"},
        {Currency::USD, -0.5, "-$0.50"},       {Currency::USD, 999.995, "$1,000.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(format_currency(c.currency, c.x), c.text);
        // The currency format must give exactly what format_currency gives.
        EXPECT_EQ(format_value(CellValue::number(c.x), NumberFormat::currency(c.currency)), c.text);
    }
}

TEST(NumberDisplay, PercentIsCorrectlyRoundedHalfEven)
{
    struct Case {
        double x;
        const char* text;
    };
    const Case cases[] = {
        {1, "100.00%"},
        {-0.0001, "-0.01%"},
        {0.125, "12.50%"},
        {0, "0.00%"},
        {-0.0, "0.00%"},
        {-0.00001, "-0.00%"},
        {12.345, "1234.50%"},         // no grouping
        {0.000125, "0.01%"},          // 0.0125 is stored below the half
        {0.00125, "0.12%"},           // 0.125 exactly: ties go to even
        {0.00375, "0.38%"},           // 0.375 exactly: ties go to even
        {9.99995, "1000.00%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        // The argument is a fraction, so 1 shows as 100.00%.
        EXPECT_EQ(format_percent(c.x), c.text);
    }
}

TEST(DateDisplay, Styles)
{
    const double jan5 = 45296; // 2024-01-05
    EXPECT_EQ(format_date(DateFormat::ISO, jan5), "2024-01-05");
    EXPECT_EQ(format_date(DateFormat::US, jan5), "01/05/2024");
    EXPECT_EQ(format_date(DateFormat::EU, jan5), "05/01/2024");
    EXPECT_EQ(format_date(DateFormat::Long, jan5), "05 Jan 2024");
    EXPECT_EQ(format_date(DateFormat::Long, 45657), "31 Dec 2024");
    EXPECT_EQ(format_date(DateFormat::ISO, 0), "1899-12-30");
    // Serials 60 and 61 are consecutive days, so no day shows as 29 February 1900.
    EXPECT_EQ(format_date(DateFormat::ISO, 60), "1900-02-28");
    EXPECT_EQ(format_date(DateFormat::ISO, 61), "1900-03-01");
    EXPECT_EQ(format_date(DateFormat::ISO, 45306.75), "2024-01-15");
    // A fraction below zero falls on the earlier day; truncating toward zero would give 1899-12-30
    // instead.
    EXPECT_EQ(format_date(DateFormat::ISO, -0.5), "1899-12-29");
    EXPECT_EQ(format_date(DateFormat::ISO, -693593), "0001-01-01");
    // Dates go on before year 1, with year 0 shown as 0000.
    EXPECT_EQ(format_date(DateFormat::US, -693594), "12/31/0000");
    // A negative year keeps its sign and is padded to three digits.
    EXPECT_EQ(format_date(DateFormat::ISO, serial_from_date(-5, 6, 15)), "-005-06-15");
}

TEST(TimeDisplay, RoundsToTheSecondThenShowsHoursAndMinutes)
{
    struct Case {
        double serial;
        const char* h24;
        const char* h12;
    };
    // For example, 0.999999 is 86399.9136 seconds, which rounds to 86400 and shows as midnight. In
    // the same way, 0.0006944 is 59.99616 seconds and rounds to a full minute. A negative serial
    // uses the fraction of its magnitude, so -1.75 shows as 18:00.
    const Case cases[] = {
        {0.5, "12:00", "12:00 PM"},
        {0, "00:00", "12:00 AM"},
        {0.0006944, "00:01", "12:01 AM"}, // 59.99 seconds
        {0.99999, "23:59", "11:59 PM"},
        {0.999999, "00:00", "12:00 AM"},  // within half a second of midnight
        {1.25, "06:00", "6:00 AM"},
        {-0.25, "06:00", "6:00 AM"},      // magnitude of a negative fraction
        {-1.75, "18:00", "6:00 PM"},
        {0.5 + 5.0 / 1440, "12:05", "12:05 PM"},
        {14.0 / 24 + 5.0 / 1440, "14:05", "2:05 PM"},
        {0.5 / 86400, "00:00", "12:00 AM"}, // half a second rounds away from zero
        {nan, "00:00", "12:00 AM"},
        {inf, "00:00", "12:00 AM"},
        {1e300, "00:00", "12:00 AM"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.serial);
        // The 12-hour style drops the leading zero and shows hour 0 as 12 AM.
        EXPECT_EQ(format_time(TimeFormat::H24, c.serial), c.h24);
        EXPECT_EQ(format_time(TimeFormat::H12, c.serial), c.h12);
    }
}

} // namespace
} // namespace zellix
