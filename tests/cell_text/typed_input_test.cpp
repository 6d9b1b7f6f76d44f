#include "cell_text/typed_input.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "cell_text/value_display.hpp"
#include "formula/number_text.hpp"
#include "formula/values.hpp"

namespace zellix {
namespace {

struct Case {
    const char* typed;
    const char* raw;
    NumberFormat format;
};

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
        {"5 CHF", "5", currency(Currency::CHF)},
        {"£(3)", "-3", currency(Currency::GBP)},
        {"₹1e3", "1000", currency(Currency::INR)},
        {"¥100", "100", currency(Currency::JPY)},
        {"EUR $5", "EUR $5", text}, // EUR is found first and "$5" is no number
    });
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

// An amount of a currency shown with "." groups and "," decimals (EUR) is
// read that way when it is written so; what reads either way, or fits
// neither way cleanly, reads as any other number (commas dropped).
TEST(TypedInput, EuroAmountsReadInTheirOwnConvention)
{
    const NumberFormat euro = currency(Currency::EUR);
    expect_cases({
        {"1.234,50 €", "1234.5", euro},
        {"-1.234,50 €", "-1234.5", euro},
        {"(1.234,50) €", "-1234.5", euro},
        {"1.234.567,25 €", "1234567.25", euro},
        {"€ 0,5", "0.5", euro},
        {"EUR 1234,56", "1234.56", euro},
        {"1,5 €", "1.5", euro},
        {"1.234.567 €", "1234567", euro},
        // Either way round: as any other number.
        {"1.234 €", "1.234", euro},
        {"1,234 €", "1234", euro},
        {"€ 1,234.50", "1234.5", euro},
        // Neither way cleanly: as any other number, which a comma outside
        // groups of three makes text.
        {"1,234,5 €", "1,234,5 €", text},
        {"12.34,5 €", "12.34,5 €", text},
        {"€ 1,5e3", "€ 1,5e3", text},
        {"1.2.3 €", "1.2.3 €", text},
        // Other currencies keep the usual convention, whatever the default.
        {"£1.234,50", "£1.234,50", text},
        {"1,5 CHF", "1,5 CHF", text},
        // And so do numbers without a currency.
        {"1.234,50", "1.234,50", text},
    });
    expect_cases({{"$1.234,50", "$1.234,50", text}}, Currency::EUR);
}

// Typing back what a currency cell shows gives the number it showed.
TEST(TypedInput, ShownCurrencyAmountsReadBack)
{
    for (std::uint8_t index = 0; index < currency_count; ++index) {
        const Currency c = *currency_from_index(index);
        const double decimals = c == Currency::JPY ? 1 : 100;
        // Negative amounts read back where the sign stands before the number,
        // not before the symbol.
        const bool symbol_last = c == Currency::EUR || c == Currency::CHF;
        for (const double x : {0.0, 0.5, 7.0, 999.0, 1000.0, 1234.5, 1234567.25, -1234.5, -0.25}) {
            if (x < 0 && !symbol_last) {
                continue;
            }
            const std::string shown = format_currency(c, x);
            SCOPED_TRACE(shown);
            const ParsedInput parsed = parse_cell_input(shown, c);
            EXPECT_EQ(parsed.raw, number_to_raw(std::round(x * decimals) / decimals));
            EXPECT_EQ(parsed.format, currency(c));
        }
    }
}

TEST(TypedInput, Dates)
{
    expect_cases({
        {"2024-01-15", "45306", date},
        {"2024-1-5", "45296", date},
        {" 2024 - 01 - 15 ", "45306", date},
        {"2024-02-29", "45351", date},
        // A day past its month's length is no date.
        {"2026-02-30", "2026-02-30", text},
        {"02/30/2026", "02/30/2026", text},
        {"30/02/2026", "30/02/2026", text},
        {"2023-02-29", "2023-02-29", text},
        {"2024-04-31", "2024-04-31", text},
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
    expect_cases({
        {"1,234.5", "1234.5", number},
        {"1234.5", "1234.5", general},
        {"-1,000", "-1000", number},
        {"(1,234.5)", "-1234.5", number},
        {"(1,234)", "-1234", number},
        {"12,345,678.5", "12345678.5", number},
        {"$1,200.50", "1200.5", currency(Currency::USD)},
        {"1,000e3", "1000000", number},
        // A comma that does not group the whole part in threes makes the
        // text no number (a decimal comma is not read as grouping).
        {"2,5", "2,5", text},
        {"1,2,3", "1,2,3", text},
        {"1234,567", "1234,567", text},
        {"1,23", "1,23", text},
        {"1,,2", "1,,2", text},
        {"12,", "12,", text},
        {",5", ",5", text},
        {"1.5,000", "1.5,000", text},
        {"-,123", "-,123", text},
        {"$2,5", "$2,5", text},
        {"2,5%", "2,5%", text},
        {"1e5", "100000", general},
        {"1e3", "1000", general},
        {"1/3", "1/3", text},
        {".5", "0.5", general},
        {"+7", "7", general},
        // Beyond the double range: kept as typed, a text that reads as its
        // infinity (the canonical "inf" would read as a word).
        {"1e400", "1e400", text},
        {"-1e400%", "-1e400%", text},
        {"0.1234567890123", "0.123456789", general},
        {"hello", "hello", text},
        {" hello ", " hello ", text},
        {"0x10", "0x10", text},
        {"1 000", "1 000", text},
        {"١٢", "١٢", text}, // digits outside ASCII are not numbers
    });
}

// The format alone, as the import asks for it, is the one the whole reading
// gives, on both sides of the plain decimals it answers at once.
TEST(TypedInput, FormatAloneMatchesTheWholeReading)
{
    const std::string long_digits(300, '9');
    for (const std::string& typed : std::vector<std::string>{"0", "007", "-12.5", ".5", "5.", "-.5", "1234.5", "-", ".", "-.", "1.2.3", "--5", "5-", " 5", "5 ", "+5",
          "1,234", "12%", "$5", "5€", "2023-01-05", "1/2/2023", "12:30", "1e5", "TRUE", "=1", "'5", "item 5",
          long_digits, std::string(400, '9'), "1" + long_digits, "0." + long_digits, "-" + long_digits}) {
        SCOPED_TRACE("typed '" + typed + "'");
        for (const Currency currency : {Currency::USD, Currency::EUR}) {
            EXPECT_EQ(input_format(typed, currency), parse_cell_input(typed, currency).format);
        }
    }
}

// The words the number grammar reads as infinity and not-a-number have no
// digits: typed, they stay text, alone or with a sign, parentheses, a
// percent sign or a currency.
TEST(TypedInput, WordsWithoutDigitsStayText)
{
    expect_cases({
        {"inf", "inf", text},
        {"Nan", "Nan", text},
        {"-Infinity", "-Infinity", text},
        {"+INF", "+INF", text},
        {"(inf)", "(inf)", text},
        {"in,f", "in,f", text},
        {"nan%", "nan%", text},
        {"$inf", "$inf", text},
        {"infinity €", "infinity €", text},
    });
    EXPECT_EQ(parse_number_text("nan"), std::nullopt);
    EXPECT_EQ(parse_number_text("-inf"), std::nullopt);
    // The cell shows what was typed: its stored text is a text value, not
    // NaN (#NUM!) or an infinity.
    for (const char* typed : {"Nan", "Infinity", "-inf", "nan%", "(INF)"}) {
        EXPECT_EQ(literal_value(parse_cell_input(typed, Currency::USD).raw), CellValue::text(typed)) << typed;
    }
    const CellValue huge = literal_value(parse_cell_input("1e400", Currency::USD).raw);
    EXPECT_EQ(huge, CellValue::number(HUGE_VAL));
}

// Text typed after an apostrophe shows as typed, while formulas still read
// the number in it.
TEST(TypedInput, ApostropheTextShowsAsTyped)
{
    struct Case {
        const char* typed;
        const char* shown;
        CellValue value;
    };
    const Case cases[] = {
        {"'007", "007", CellValue::number(7)},
        {"'02134", "02134", CellValue::number(2134)},
        {"'1.50", "1.50", CellValue::number(1.5)},
        {"'1e3", "1e3", CellValue::number(1000)},
        {"'abc", "abc", CellValue::text("abc")},
    };
    for (const Case& c : cases) {
        const ParsedInput parsed = parse_cell_input(c.typed, Currency::USD);
        const CellValue value = literal_value(parsed.raw);
        EXPECT_EQ(value, c.value) << c.typed;
        EXPECT_EQ(format_cell_value(value, parsed.format, parsed.raw), c.shown) << c.typed;
    }
    // Other formats, and formulas under the text format, show their value.
    EXPECT_EQ(format_cell_value(CellValue::number(7), NumberFormat::general(), "007"), "7");
    EXPECT_EQ(format_cell_value(CellValue::number(2), NumberFormat::text(), "=1+1"), "2");
}

TEST(TypedInput, NumberText)
{
    EXPECT_EQ(parse_number_text("(5)"), -5.0);
    EXPECT_EQ(parse_number_text("(1,234.5)"), -1234.5);
    EXPECT_EQ(parse_number_text("(-5)"), 5.0);
    EXPECT_EQ(parse_number_text("\u00A0 42\u2003"), 42.0); // Unicode white space
    EXPECT_EQ(parse_number_text("( 5 )"), -5.0);
    EXPECT_EQ(parse_number_text("1e400"), std::nullopt);
    EXPECT_EQ(parse_number_text(""), std::nullopt);
    EXPECT_EQ(parse_number_text("()"), std::nullopt);
    EXPECT_EQ(parse_number_text("(5"), std::nullopt);
    EXPECT_EQ(parse_number_text("5 5"), std::nullopt);
    EXPECT_EQ(parse_number_text("1e"), std::nullopt);
    EXPECT_EQ(parse_number_text("."), std::nullopt);
    EXPECT_EQ(parse_number_text("nan(1)"), std::nullopt);
    EXPECT_EQ(strip_commas(",1,,2,"), "12");
}

} // namespace
} // namespace zellix
