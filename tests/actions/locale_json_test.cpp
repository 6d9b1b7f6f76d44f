// Reading the user's "locale" setting from its parsed JSON value.
#include "actions/locale_json.hpp"
#include "actions/wire_names.hpp"

#include <nlohmann/json.hpp>

#include <string>

#include <gtest/gtest.h>

namespace zellix {
namespace {

using nlohmann::json;

// Each wire-name table, indexed by enum value, must match the format code for that value. The cast
// assumes each enum's values run from 0 in table order.
TEST(LocaleJson, WireNamesAreTheFormatCodes)
{
    for (std::size_t i = 0; i < currency_names.size(); ++i) {
        EXPECT_EQ(currency_names[i], currency_code(static_cast<Currency>(i)));
    }
    for (std::size_t i = 0; i < date_format_names.size(); ++i) {
        EXPECT_EQ(date_format_names[i], date_format_name(static_cast<DateFormat>(i)));
    }
    for (std::size_t i = 0; i < time_format_names.size(); ++i) {
        EXPECT_EQ(time_format_names[i], time_format_name(static_cast<TimeFormat>(i)));
    }
    EXPECT_EQ(measurement_name(Measurement::Imperial), "Imperial");
}

// locale_from_value accepts two forms. One is a map with the four named fields in any order, where
// unknown keys such as "theme" are ignored. The other is a four-element array in field order. Each
// enum value may be a bare string or a map with one key and a null value.
TEST(LocaleJson, ReadsMapAndSequenceForms)
{
    const Locale gbp_us_h12_imperial{Currency::GBP, DateFormat::US, TimeFormat::H12, Measurement::Imperial};
    const struct {
        const char* value;
        Locale expected;
    } cases[] = {
        {R"({"currency":"GBP","date_format":"US","time_format":"H12","measurement":"Imperial"})", gbp_us_h12_imperial},
        {R"({"measurement":"Imperial","theme":{"x":1},"time_format":"H12","date_format":"US","currency":"GBP"})",
            gbp_us_h12_imperial},
        {R"(["GBP","US","H12","Imperial"])", gbp_us_h12_imperial},
        {R"([{"GBP":null},{"US":null},"H12",{"Imperial":null}])", gbp_us_h12_imperial},
        {R"({"currency":{"EUR":null},"date_format":"Long","time_format":"H24","measurement":"Metric"})",
            Locale{Currency::EUR, DateFormat::Long, TimeFormat::H24, Measurement::Metric}},
    };
    for (const auto& c : cases) {
        const auto read = locale_from_value(json::parse(c.value));
        ASSERT_TRUE(read.has_value()) << c.value << "\n" << read.error().message;
        EXPECT_EQ(*read, c.expected) << c.value;
    }
}

// Error texts are compared exactly. For a map, the first missing field is named. A short array
// reports the expected four elements, while a long one reports a different message. An element
// that is neither a string nor a map gets "expected string or map". Variant names are
// case-sensitive, and the error lists every allowed name.
TEST(LocaleJson, RefusesWithExactMessages)
{
    const struct {
        const char* value;
        const char* message;
    } cases[] = {
        {R"({"currency":"EUR","date_format":"US","time_format":"H12"})", "missing field `measurement`"},
        {R"({"measurement":"Metric"})", "missing field `currency`"},
        {R"(["EUR","US","H12"])", "invalid length 3, expected struct Locale with 4 elements"},
        {R"([])", "invalid length 0, expected struct Locale with 4 elements"},
        {R"(["EUR","US","H12","Metric","x"])", "invalid length 5, expected fewer elements in array"},
        {R"(["EUR","US",1])", "invalid type: integer `1`, expected string or map"},
        {R"("USD")", R"(invalid type: string "USD", expected struct Locale)"},
        {"null", "invalid type: null, expected struct Locale"},
        {"true", "invalid type: boolean `true`, expected struct Locale"},
        {"-2", "invalid type: integer `-2`, expected struct Locale"},
        {"1.5", "invalid type: floating point `1.5`, expected struct Locale"},
        {R"(["usd","ISO","H24","Metric"])",
            "unknown variant `usd`, expected one of `USD`, `EUR`, `GBP`, `JPY`, `CHF`, `CAD`, `AUD`, `CNY`, `INR`"},
        {R"(["USD","Iso","H24","Metric"])", "unknown variant `Iso`, expected one of `ISO`, `US`, `EU`, `Long`"},
        {R"(["USD","ISO","h24","Metric"])", "unknown variant `h24`, expected one of `H24`, `H12`"},
        {R"(["USD","ISO","H24","metric"])", "unknown variant `metric`, expected one of `Metric`, `Imperial`"},
        {R"([{"EUR":null,"USD":null},"ISO","H24","Metric"])", "invalid value: map, expected map with a single key"},
        {R"([{},"ISO","H24","Metric"])", "invalid value: map, expected map with a single key"},
        {R"([{"EUR":1},"ISO","H24","Metric"])", "invalid type: integer `1`, expected null"},
        {R"([{"eur":null},"ISO","H24","Metric"])",
            "unknown variant `eur`, expected one of `USD`, `EUR`, `GBP`, `JPY`, `CHF`, `CAD`, `AUD`, `CNY`, `INR`"},
        {R"([["EUR"],"ISO","H24","Metric"])", "invalid type: sequence, expected string or map"},
    };
    for (const auto& c : cases) {
        const auto read = locale_from_value(json::parse(c.value));
        ASSERT_FALSE(read.has_value()) << c.value;
        EXPECT_EQ(read.error().message, c.message) << c.value;
        EXPECT_EQ(read.error().line, 0u);
    }
}

// locale_or_default returns the whole default on any error instead of merging the fields that did
// read.
TEST(LocaleJson, AnyFailureFallsBackToTheWholeDefault)
{
    const Locale defaults{Currency::USD, DateFormat::ISO, TimeFormat::H24, Measurement::Metric};
    // The default-constructed Locale is USD, ISO, H24 and Metric, the same value the fallback
    // returns.
    EXPECT_EQ(Locale{}, defaults);
    // Three good fields do not survive a missing fourth.
    EXPECT_EQ(locale_or_default(json::parse(R"({"currency":"EUR","date_format":"US","time_format":"H12"})")),
        defaults);
    EXPECT_EQ(locale_or_default(json(nullptr)), defaults);
    EXPECT_EQ(locale_or_default(json("EUR")), defaults);
    // A valid value passes through unchanged, so the fallback applies only on failure.
    EXPECT_EQ(locale_or_default(json::parse(R"(["JPY","EU","H12","Imperial"])")),
        (Locale{Currency::JPY, DateFormat::EU, TimeFormat::H12, Measurement::Imperial}));
}

} // namespace
} // namespace zellix
