/*
 * Tests parse_cell_input, which turns typed text into a stored raw string and a number format,
 * along with the helpers parse_number_text and strip_commas. Each case gives the typed text, the
 * expected raw value and the expected format. expect_cases runs a list under one default currency
 * and compares formats by number_format_name. The lists cover quotes, booleans, percents, currency
 * marks, dates, times and plain numbers, including inputs that must fall back to text.
 */
#include "model/typed_input.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace zellix {
namespace {

struct Case {
    const char* typed;
    const char* raw;
    NumberFormat format;
};

// Formats are compared by name, so two formats with the same name count as equal; SCOPED_TRACE
// adds the typed text to any failure.
void expect_cases(const std::vector<Case>& cases, Currency default_currency = Currency::USD)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("typed '") + c.typed + "'");
        const ParsedInput parsed = parse_cell_input(c.typed, default_currency);
        EXPECT_EQ(parsed.raw, c.raw);
        EXPECT_EQ(number_format_name(parsed.format), number_format_name(c.format));
    }
}

const NumberFormat general = NumberFormat::general();
const NumberFormat text = NumberFormat::text();
const NumberFormat boolean = NumberFormat::boolean();
const NumberFormat percent = NumberFormat::percent();
const NumberFormat number = NumberFormat::number();
const NumberFormat date = NumberFormat::date(DateFormat::ISO);
const NumberFormat time_of_day = NumberFormat::time(TimeFormat::H24);
NumberFormat currency(Currency c)
{
    return NumberFormat::currency(c);
}

TEST(TypedInput, FormulasQuotesAndBooleans)
{
    // A leading apostrophe forces text and is removed once, after trimming: " 'abc " gives "abc",
    // and "''x" keeps one apostrophe. Blank input and formulas are kept byte for byte, spaces
    // included.
    expect_cases({
        {"", "", general},
        {"   ", "   ", general},
        {"=A1+1", "=A1+1", general},
        {" =A1", " =A1", general},
        {"'123", "123", text},
        {"'", "'", text},
        {"''x", "'x", text},
        {" 'abc ", "abc", text},
        {"true", "TRUE", boolean},
        {" False ", "FALSE", boolean},
        {"'TRUE", "TRUE", text},
    });
}

TEST(TypedInput, Percent)
{
    // Commas are dropped before dividing by 100, so "1,000 %" gives 1000 / 100 = 10; parentheses
    // negate the value.
    expect_cases({
        {"12%", "0.12", percent},
        {"50%", "0.5", percent},
        {"(5)%", "-0.05", percent},
        {"1,000 %", "10", percent},
        {"abc%", "abc%", text},
        {"%", "%", text},
        {"5%%", "5%%", text},
    });
}

TEST(TypedInput, Currency)
{
    // Under the default USD, "$" means USD. "-$5" stays text because the minus must follow the
    // symbol.
    expect_cases({
        {"$5", "5", currency(Currency::USD)},
        {"$-5", "-5", currency(Currency::USD)},
        {"5$", "5", currency(Currency::USD)},
        {"-$5", "-$5", text},
        {"$", "$", text},
        {"USD 12", "12", currency(Currency::USD)},
        {"12 USD", "12", currency(Currency::USD)},
        {"usd 5", "usd 5", text},
        {"€ 1,234.50", "1234.5", currency(Currency::EUR)},
        {"1.234,50 €", "1.2345", currency(Currency::EUR)}, // commas are dropped, not read as decimals
        {"5 CHF", "5", currency(Currency::CHF)},
        {"£(3)", "-3", currency(Currency::GBP)},
        {"₹1e3", "1000", currency(Currency::INR)},
        {"¥100", "100", currency(Currency::JPY)},
        {"EUR $5", "EUR $5", text}, // EUR is found first and "$5" is no number
    });
    // The default currency settles shared symbols: $ is CAD under CAD and ¥ is CNY under CNY, but
    // under EUR $ still means USD.
    expect_cases(
        {
            {"$5", "5", currency(Currency::CAD)},
            {"¥100", "100", currency(Currency::JPY)},
            {"AUD 5", "5", currency(Currency::AUD)},
        },
        Currency::CAD);
    expect_cases({{"$5", "5", currency(Currency::USD)}, {"¥100", "100", currency(Currency::CNY)}}, Currency::CNY);
    expect_cases({{"$5", "5", currency(Currency::USD)}}, Currency::EUR);
}

TEST(TypedInput, Dates)
{
    // Dates are stored as day counts: 2024-01-15 and 2024-1-5 give 45306 - 45296 = 10 days.
    expect_cases({
        {"2024-01-15", "45306", date},
        {"2024-1-5", "45296", date},
        {" 2024 - 01 - 15 ", "45306", date},
        {"2023-02-31", "44988", date}, // 3 March 2023
        {"2024-13-01", "2024-13-01", text},
        {"0-01-01", "0-01-01", text},
        {"2024-01-32", "2024-01-32", text},
        {"-5", "-5", general},
        {"1-2", "1-2", text},
        {"12/25/2024", "45651", date},
        {"25/12/2024", "45651", date},
        {"1/2/2024", "45293", date}, // month first when both read
        {"13/13/2024", "13/13/2024", text},
        {"1/2/3/4", "1/2/3/4", text},
        {"1/2/24", "-685192", date}, // 2 January of the year 24
        {"1 / 2 / 2024", "45293", date},
    });
}

TEST(TypedInput, Times)
{
    // Times are fractions of a day to ten decimals. 9:30 is 9.5 / 24 = 0.3958333333, 9:30 PM is
    // 21.5 / 24 = 0.8958333333, and one second is 1 / 86400 = 0.0000115741. 12 AM maps to hour 0
    // and 12 PM to hour 12.
    expect_cases({
        {"9:30", "0.3958333333", time_of_day},
        {"9:30 PM", "0.8958333333", time_of_day},
        {"9:30pm", "0.8958333333", time_of_day},
        {"12:00 AM", "0", time_of_day},
        {"12:30 PM", "0.5208333333", time_of_day},
        {"12:30", "0.5208333333", time_of_day},
        {"0:00:01", "0.0000115741", time_of_day},
        {"23:59:59", "0.9999884259", time_of_day},
        {"12 PM", "12 PM", text},
        {"24:00", "24:00", text},
        {"9:60", "9:60", text},
        {"9:30:60", "9:30:60", text},
        {"0:30 AM", "0:30 AM", text},
        {"13:00 PM", "13:00 PM", text},
        {"9:30 Pm", "9:30 Pm", text},
        {"1:2:3:4", "1:2:3:4", text},
    });
}

TEST(TypedInput, Numbers)
{
    // Comma grouping gives the number format, while plain digits stay general. "1,,2" and "12,"
    // lose their commas but stay general, and "0.1234567890123" is cut to ten decimals with the
    // trailing zero dropped.
    expect_cases({
        {"1,234.5", "1234.5", number},
        {"1234.5", "1234.5", general},
        {"-1,000", "-1000", number},
        {"(1,234.5)", "-1234.5", number},
        {"1,,2", "12", general},
        {"12,", "12", general},
        {",5", "5", general},
        {"1e5", "100000", general},
        {"1e3", "1000", general},
        {"1/3", "1/3", text},
        {".5", "0.5", general},
        {"+7", "7", general},
        {"inf", "inf", general},
        {"-Infinity", "-inf", general},
        {"nan", "NaN", general},
        {"0.1234567890123", "0.123456789", general},
        {"hello", "hello", text},
        {" hello ", " hello ", text},
        {"0x10", "0x10", text},
        {"1 000", "1 000", text},
        {"١٢", "١٢", text}, // digits outside ASCII are not numbers
    });
}

TEST(TypedInput, NumberText)
{
    // Parentheses negate what they hold, so "(-5)" is 5; "1e400" overflows to HUGE_VAL instead of
    // failing.
    EXPECT_EQ(parse_number_text("(5)"), -5.0);
    EXPECT_EQ(parse_number_text("(1,234.5)"), -1234.5);
    EXPECT_EQ(parse_number_text("(-5)"), 5.0);
    EXPECT_EQ(parse_number_text("\u00A0 42\u2003"), 42.0); // Unicode white space
    EXPECT_EQ(parse_number_text("( 5 )"), -5.0);
    EXPECT_EQ(parse_number_text("1e400"), HUGE_VAL);
    EXPECT_EQ(parse_number_text(""), std::nullopt);
    EXPECT_EQ(parse_number_text("()"), std::nullopt);
    EXPECT_EQ(parse_number_text("(5"), std::nullopt);
    EXPECT_EQ(parse_number_text("5 5"), std::nullopt);
    EXPECT_EQ(parse_number_text("1e"), std::nullopt);
    EXPECT_EQ(parse_number_text("."), std::nullopt);
    EXPECT_EQ(parse_number_text("nan(1)"), std::nullopt);
    // Every comma is removed, wherever it stands.
    EXPECT_EQ(strip_commas(",1,,2,"), "12");
}

} // namespace
} // namespace zellix
