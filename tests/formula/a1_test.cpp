/*
 * Tests the A1 helpers. parse_a1 turns text such as "B7" into a zero-based column and row.
 * column_letters and column_from_letters convert between a column index and its letters, and
 * format_a1 writes an address back as text. The bounds are the 32-bit ranges, not a sheet's grid.
 * is_all_digits accepts only ASCII digits.
 */
#include "base/a1.hpp"

#include <cstdint>
#include <limits>
#include <optional>

#include <gtest/gtest.h>

namespace zellix {
namespace {

constexpr std::uint32_t max32 = std::numeric_limits<std::uint32_t>::max();

TEST(A1, ParsesAddresses)
{
    struct Case {
        const char* text;
        std::optional<A1Address> address;
    };
    // Parsing trims surrounding space, including non-ASCII spaces, allows at most one $ before the
    // column and one before the row, and accepts leading zeros in the row. It rejects row 0,
    // anything after the row, and non-ASCII letters. Row text is one-based, so A4294967295 is row
    // max32 - 1.
    const Case cases[] = {
        {"A1", A1Address{0, 0}},
        {"a1", A1Address{0, 0}},
        {" $b$7 ", A1Address{1, 6}},
        {"B007", A1Address{1, 6}},
        {"$B7", A1Address{1, 6}},
        {"B$7", A1Address{1, 6}},
        {"\u00A0C10\u2003", A1Address{2, 9}},
        {"XFD1048576", A1Address{16383, 1048575}},
        {"XFE1", A1Address{16384, 0}},         // no grid bound here
        {"A2000000", A1Address{0, 1999999}},
        {"A4294967295", A1Address{0, max32 - 1}},
        {"MWLQKWU1", A1Address{max32 - 1, 0}}, // the last column that reads
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"7", std::nullopt},
        {"B", std::nullopt},
        {"B7x", std::nullopt},
        {"B-7", std::nullopt},
        {"B7.5", std::nullopt},
        {"B0", std::nullopt},
        {"B00", std::nullopt},
        {"$$B7", std::nullopt},
        {"B$$7", std::nullopt},
        {"B 7", std::nullopt},
        {"A4294967296", std::nullopt},  // row number past 32 bits
        {"MWLQKWV1", std::nullopt},     // column value past 32 bits
        {"Sheet1.A1", std::nullopt},
        {"\u00C91", std::nullopt},      // a letter outside ASCII
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse_a1(c.text), c.address) << '"' << c.text << '"';
    }
}

TEST(A1, ColumnLettersTable)
{
    struct Case {
        std::uint32_t col;
        const char* letters;
    };
    // Each letter place runs from A to Z with no zero, so 25 is Z and 26 is AA.
    const Case cases[] = {
        {0, "A"}, {25, "Z"}, {26, "AA"}, {27, "AB"}, {51, "AZ"}, {52, "BA"}, {701, "ZZ"}, {702, "AAA"},
        {16383, "XFD"}, {16384, "XFE"}, {max32 - 1, "MWLQKWU"}, {max32, "MWLQKWV"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(column_letters(c.col), c.letters) << c.col;
    }
    EXPECT_EQ(column_from_letters("ab"), 27u);
    EXPECT_EQ(column_from_letters("xFd"), 16383u);
    EXPECT_EQ(column_from_letters("MWLQKWU"), max32 - 1);
    // An empty string, letters worth more than 32 bits, digits or $ inside, and non-ASCII letters
    // all read as no column.
    for (const char* bad : {"", "MWLQKWV", "ZZZZZZZZ", "A1", "A$", "-", "\u00E9"}) {
        EXPECT_EQ(column_from_letters(bad), std::nullopt) << bad;
    }
}

// Inverse over the whole 32-bit range: both ends, every column around each
// change of letter count, and a stride through everything in between.
TEST(A1, ColumnLettersRoundTripOverTheWholeRange)
{
    const auto round_trips = [](std::uint32_t col) {
        const auto back = column_from_letters(column_letters(col));
        return back.has_value() && *back == col;
    };
    // first_of_length moves to 26, then 26 + 676, and so on, each the first column whose letters
    // are one longer; the inner loop probes 300 columns either side.
    std::uint64_t first_of_length = 0; // first column with n letters
    std::uint64_t span = 26;
    for (int letters = 1; letters <= 7; ++letters) {
        for (std::int64_t d = -300; d <= 300; ++d) {
            const std::int64_t col = static_cast<std::int64_t>(first_of_length) + d;
            if (col >= 0 && col < max32) {
                EXPECT_TRUE(round_trips(static_cast<std::uint32_t>(col))) << col;
            }
        }
        first_of_length += span;
        span *= 26;
    }
    for (std::uint32_t col = 0; col < 100000; ++col) {
        ASSERT_TRUE(round_trips(col)) << col;
    }
    for (std::uint64_t col = 0; col < max32; col += 65521) { // a prime stride
        ASSERT_TRUE(round_trips(static_cast<std::uint32_t>(col))) << col;
    }
    for (std::uint32_t col = max32 - 100000; col < max32; ++col) {
        ASSERT_TRUE(round_trips(col)) << col;
    }
    // max32 still gets letters, but reading them back overflows, so the round trip fails there
    // alone.
    EXPECT_FALSE(round_trips(max32)); // its letters stand for 2^32, which overflows
}

TEST(A1, FormatAndParseAreInverseAtTheGridEdges)
{
    const std::uint32_t cols[] = {0, 1, 25, 26, 701, 702, 16383, 16384, max32 - 1};
    const std::uint32_t rows[] = {0, 1, 9, 1048575, 1048576, max32 - 1};
    for (std::uint32_t col : cols) {
        for (std::uint32_t row : rows) {
            const std::string text = format_a1(col, row);
            EXPECT_EQ(parse_a1(text), (A1Address{col, row})) << text;
        }
    }
    EXPECT_EQ(format_a1(2, 9), "C10");
    EXPECT_EQ(format_a1(16383, 1048575), "XFD1048576");
    // A one-based row number cannot exceed 4294967295, so row max32 prints as the previous row.
    EXPECT_EQ(format_a1(0, max32), "A4294967295"); // the row number saturates
}

TEST(A1, IsAllDigits)
{
    EXPECT_TRUE(is_all_digits("0123456789"));
    // An empty string counts as all digits.
    EXPECT_TRUE(is_all_digits(""));
    EXPECT_FALSE(is_all_digits("12a"));
    EXPECT_FALSE(is_all_digits(" 1"));
    // A digit outside ASCII is rejected.
    EXPECT_FALSE(is_all_digits("\xD9\xA1")); // Arabic-Indic one
}

} // namespace
} // namespace zellix
