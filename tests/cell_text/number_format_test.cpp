/*
 * Checks the stored text of number formats. Each of the twenty canonical texts parses, prints back
 * unchanged and names a distinct format, while near misses still parse to a fallback but fail
 * is_valid_format_text. It also covers the default currency used when no code reads, which kinds
 * compare their parameter, and the display names.
 */
#include "cell_text/number_format.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zellix {
namespace {

// The twenty texts are general, number, the nine currencies by code, percent, four date styles,
// two time styles, boolean and text.
const std::vector<std::string> stored_texts = {
    "general",      "number",       "currency:USD", "currency:EUR", "currency:GBP",
    "currency:JPY", "currency:CHF", "currency:CAD", "currency:AUD", "currency:CNY",
    "currency:INR", "percent",      "date:ISO",     "date:US",      "date:EU",
    "date:Long",    "time:H24",     "time:H12",     "boolean",      "text",
};

TEST(NumberFormatText, EveryStoredTextRoundTripsAndIsValid)
{
    for (const auto& text : stored_texts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(number_format_name(parse_number_format_text(text)), text);
        EXPECT_TRUE(is_valid_format_text(text));
    }
    // And the 20 texts name 20 different formats.
    for (std::size_t i = 0; i < stored_texts.size(); ++i) {
        // j starts after i, so each of the 190 pairs is compared once.
        for (std::size_t j = i + 1; j < stored_texts.size(); ++j) {
            EXPECT_NE(parse_number_format_text(stored_texts[i]), parse_number_format_text(stored_texts[j]));
        }
    }
}

TEST(NumberFormatText, NearMissesParseButAreNotValid)
{
    struct Case {
        const char* text;
        NumberFormat parsed;
    };
    // Code lookup folds case, so "currency:usd" reads USD, while a missing, unknown or space-led
    // code falls back to USD. Date and time styles match case-sensitively and fall back to ISO and
    // H24. An unknown kind name reads as general, even one that differs only in case or by a
    // trailing space. A parameter after number or text is dropped.
    const Case cases[] = {
        {"currency:usd", NumberFormat::currency(Currency::USD)},
        {"currency:eur", NumberFormat::currency(Currency::EUR)},
        {"currency", NumberFormat::currency(Currency::USD)},
        {"currency:", NumberFormat::currency(Currency::USD)},
        {"currency:XYZ", NumberFormat::currency(Currency::USD)},
        {"currency: USD", NumberFormat::currency(Currency::USD)},
        {"number:2", NumberFormat::number()},
        {"number:xyz", NumberFormat::number()},
        {"date", NumberFormat::date(DateFormat::ISO)},
        {"date:iso", NumberFormat::date(DateFormat::ISO)},
        {"date:long", NumberFormat::date(DateFormat::ISO)},
        {"time", NumberFormat::time(TimeFormat::H24)},
        {"time:h12", NumberFormat::time(TimeFormat::H24)},
        {"General", NumberFormat::general()},
        {"NUMBER", NumberFormat::general()},
        {"", NumberFormat::general()},
        {"general:", NumberFormat::general()},
        {"percent ", NumberFormat::general()},
        {"text:x", NumberFormat::text()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse_number_format_text(c.text), c.parsed);
        EXPECT_FALSE(is_valid_format_text(c.text));
    }
}

TEST(NumberFormatText, DefaultParameterOnlyFillsACurrencyWithoutAKnownCode)
{
    const auto cad = static_cast<std::uint8_t>(Currency::CAD);
    // The second argument is a currency index. "currency:gbp" still reads GBP because its code is
    // known, and the date and time cases show the default never picks their style.
    EXPECT_EQ(parse_number_format("currency", cad), NumberFormat::currency(Currency::CAD));
    EXPECT_EQ(parse_number_format("currency:XYZ", cad), NumberFormat::currency(Currency::CAD));
    EXPECT_EQ(parse_number_format("currency:gbp", cad), NumberFormat::currency(Currency::GBP));
    EXPECT_EQ(parse_number_format("date:xx", 3), NumberFormat::date(DateFormat::ISO));
    EXPECT_EQ(parse_number_format("time:xx", 1), NumberFormat::time(TimeFormat::H24));
}

TEST(NumberFormatEquality, ParameterCountsOnlyForCurrencyDateAndTime)
{
    // Number compares equal with parameters 0 and 7, and percent ignores its parameter too.
    EXPECT_EQ((NumberFormat{NumberFormatKind::Number, 0}), (NumberFormat{NumberFormatKind::Number, 7}));
    EXPECT_EQ((NumberFormat{NumberFormatKind::Percent, 1}), NumberFormat::percent());
    EXPECT_NE(NumberFormat::currency(Currency::USD), NumberFormat::currency(Currency::CAD));
    EXPECT_NE(NumberFormat::date(DateFormat::US), NumberFormat::date(DateFormat::EU));
    EXPECT_NE(NumberFormat::time(TimeFormat::H24), NumberFormat::time(TimeFormat::H12));
    EXPECT_NE(NumberFormat::general(), NumberFormat::none());
}

TEST(NumberFormatText, DisplayNames)
{
    // Only currency shows its parameter, as the code; dates and times show just the kind.
    EXPECT_EQ(number_format_display_name(NumberFormat::general()), "General");
    EXPECT_EQ(number_format_display_name(NumberFormat::number()), "Number");
    EXPECT_EQ(number_format_display_name(NumberFormat::currency(Currency::USD)), "Currency (USD)");
    EXPECT_EQ(number_format_display_name(NumberFormat::currency(Currency::INR)), "Currency (INR)");
    EXPECT_EQ(number_format_display_name(NumberFormat::percent()), "Percent");
    EXPECT_EQ(number_format_display_name(NumberFormat::date(DateFormat::Long)), "Date");
    EXPECT_EQ(number_format_display_name(NumberFormat::time(TimeFormat::H12)), "Time");
    EXPECT_EQ(number_format_display_name(NumberFormat::boolean()), "Boolean");
    EXPECT_EQ(number_format_display_name(NumberFormat::text()), "Text");
}

} // namespace
} // namespace zellix
