#include "formula/number_text.hpp"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include <gtest/gtest.h>

namespace zellix {
namespace {

std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }

constexpr double inf = std::numeric_limits<double>::infinity();

TEST(NumberFromText, ReadsTheWholeGrammarBitExactly)
{
    struct Case {
        const char* text;
        double value;
    };
    const Case cases[] = {
        {"5", 5.0},
        {"+5", 5.0},
        {"-5", -5.0},
        {"5.", 5.0},
        {".5", 0.5},
        {"-.5", -0.5},
        {"5.25", 5.25},
        {"007", 7.0},
        {"1e3", 1000.0},
        {"1E+3", 1000.0},
        {"2.5e-3", 0.0025},
        {".5e1", 5.0},
        {"5.e1", 50.0},
        {"0.1", 0.1},
        {"-0", -0.0},
        {"+0.0e999999999999999999999", 0.0},
        {"1.7976931348623157e308", 1.7976931348623157e308},
        {"4.9406564584124654e-324", 4.9406564584124654e-324}, // smallest subnormal
        // Halfway between 1 and its successor: ties to even, down to 1.
        {"1.00000000000000011102230246251565404236316680908203125", 1.0},
        // Just above the halfway point: rounds up.
        {"1.00000000000000011102230246251565404236316680908203126", 1.0000000000000002},
        // Beyond the range: an infinity; below it: a zero of the sign.
        {"1e400", inf},
        {"-1e400", -inf},
        {"1.8e308", inf},
        {"123456789e99999999999999999999", inf},
        {"1e-400", 0.0},
        {"-1e-400", -0.0},
        {"2e-324", 0.0},
        {"0.000000001e-99999999999999999999", 0.0},
        {"1000e-327", 0.0}, // leading exponent -324
        {"inf", inf},
        {"-Infinity", -inf},
        {"+INF", inf},
        {"iNfInItY", inf},
    };
    for (const auto& c : cases) {
        const auto got = number_from_text(c.text);
        ASSERT_TRUE(got.has_value()) << c.text;
        EXPECT_EQ(bits(*got), bits(c.value)) << c.text;
    }
    for (const char* nan_text : {"nan", "NaN", "-nan", "+NAN"}) {
        const auto got = number_from_text(nan_text);
        ASSERT_TRUE(got.has_value()) << nan_text;
        EXPECT_TRUE(std::isnan(*got)) << nan_text;
    }
}

// Short decimals take a path of their own; they must read exactly as the
// general correctly rounded conversion reads them.
TEST(NumberFromText, ShortDecimalsReadAsTheGeneralConversionReadsThem)
{
    std::mt19937_64 random(20240611);
    for (int n = 0; n < 20000; ++n) {
        const int digits = 1 + static_cast<int>(random() % 17); // up to 17: both sides of the short path
        std::string text = random() % 4 == 0 ? "-" : "";
        const int point = static_cast<int>(random() % static_cast<std::uint64_t>(digits + 1));
        for (int d = 0; d < digits; ++d) {
            if (d == point) {
                text += '.';
            }
            text += static_cast<char>('0' + random() % 10);
        }
        double expected = 0;
        std::from_chars(text.data(), text.data() + text.size(), expected);
        const auto got = number_from_text(text);
        ASSERT_TRUE(got.has_value()) << text;
        EXPECT_EQ(bits(*got), bits(expected)) << text;
    }
}

TEST(NumberFromText, RejectsEverythingOutsideTheGrammar)
{
    const char* const rejected[] = {
        "", "+", "-", ".", "+.", "e5", ".e5", "1e", "1e+", "1e-", "1.2.3", "1..2", "--5", "+-5",
        " 5", "5 ", "1,000", "1_000", "$5", "12%", "0x10", "0x1p3", "1p3", "nan(1)", "nan()", "infin",
        "infinityy", "in", "1e5.0", "1e++5", "5d", "\xEF\xBC\x95" /* full-width 5 */, "1e5 ", "inf5",
    };
    for (const char* text : rejected) {
        EXPECT_FALSE(number_from_text(text).has_value()) << '"' << text << '"';
    }
}

TEST(NumberText, GeneralAndRawTexts)
{
    struct Case {
        double x;
        const char* general;
        const char* raw;
    };
    const Case cases[] = {
        {0.0, "0", "0"},
        {-0.0, "0", "0"},
        {42.0, "42", "42"},
        {-7.0, "-7", "-7"},
        {0.5, "0.5", "0.5"},
        {0.1, "0.1", "0.1"},
        {0.1 + 0.2, "0.3", "0.3"},
        {1.0 / 3.0, "0.3333333333", "0.3333333333"},
        {2.0 / 3.0, "0.6666666667", "0.6666666667"},
        {100000000000000.0, "100000000000000", "100000000000000"},
        {999999999999999.0, "999999999999999", "999999999999999"},
        {1e15, "1000000000000000", "1000000000000000"},
        {-1e15, "-1000000000000000", "-1000000000000000"},
        {1e20, "100000000000000000000", "100000000000000000000"},
        {123456789012.5, "123456789012.5", "123456789012.5"},
        {2.0000000000001, "2", "2"},
        {1e-11, "0", "0"},
        {-1e-11, "-0", "-0"},
        {1e-10, "0.0000000001", "0.0000000001"},
        // Correct rounding of the exact binary value: 0.00000000005 is a hair
        // above the half, 0.00000000015 a hair below it.
        {0.00000000005, "0.0000000001", "0.0000000001"},
        {0.00000000015, "0.0000000001", "0.0000000001"},
        {0.10000000005, "0.1", "0.1"},
        // Exact binary halves go to the even digit: 2^-11 and 3 * 2^-11.
        {0.00048828125, "0.0004882812", "0.0004882812"},
        {0.00146484375, "0.0014648438", "0.0014648438"},
        {1.5, "1.5", "1.5"},
        {std::numeric_limits<double>::quiet_NaN(), "#NUM!", "NaN"},
        {inf, "\u221E", "inf"},
        {-inf, "-\u221E", "-inf"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format_number_general(c.x), c.general) << c.x;
        EXPECT_EQ(number_to_raw(c.x), c.raw) << c.x;
    }
    // The largest double is written out in full, without an exponent.
    const std::string max_text = format_number_general(std::numeric_limits<double>::max());
    EXPECT_EQ(max_text.size(), 309u);
    EXPECT_EQ(max_text.substr(0, 6), "179769");
    EXPECT_EQ(max_text.find_first_not_of("0123456789"), std::string::npos);
}

// Short decimals below 2^19 are written from their shortest round-trip form;
// every number must still read as its ten-decimal rounding, trailing zeros
// and point removed. Samples: decimals as typed, their neighbours, and
// doubles of every exponent on both sides of 2^19.
TEST(NumberText, GeneralTextIsTheTenDecimalRounding)
{
    const auto ten_decimals = [](double x) {
        if (x == 0) {
            return std::string("0");
        }
        char buf[400];
        const auto end = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, 10).ptr;
        std::string out(buf, end);
        out.erase(out.find_last_not_of('0') + 1);
        if (out.back() == '.') {
            out.pop_back();
        }
        return out;
    };
    std::mt19937_64 random(99);
    for (int n = 0; n < 30000; ++n) {
        double x = 0;
        if (n % 2 == 0) {
            const double typed = static_cast<double>(random() % 100000000) / std::pow(10.0, static_cast<double>(random() % 12));
            x = n % 4 == 0 ? typed : std::nextafter(typed, 1e300);
        } else {
            x = std::ldexp(static_cast<double>(random() % (1ULL << 53)), -static_cast<int>(random() % 90));
        }
        x = random() % 3 == 0 ? -x : x;
        ASSERT_EQ(format_number_general(x), ten_decimals(x)) << std::hexfloat << x;
    }
}

TEST(NumberText, RawTextReadsBackToTheTenDecimalValue)
{
    const double samples[] = {0.1, 1.0 / 3.0, -2.75, 1e15, 123456.0000000001, 5e-324, 1e300, -1e-5};
    for (double x : samples) {
        const std::string raw = number_to_raw(x);
        const auto back = number_from_text(raw);
        ASSERT_TRUE(back.has_value()) << raw;
        EXPECT_NEAR(*back, x, 5e-11 + std::fabs(x) * 1e-15) << raw;
        EXPECT_EQ(number_to_raw(*back), raw);
    }
    for (double special : {inf, -inf, std::numeric_limits<double>::quiet_NaN()}) {
        const auto back = number_from_text(number_to_raw(special));
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(number_to_raw(*back), number_to_raw(special));
    }
}

} // namespace
} // namespace zellix
