/*
 * Checks the UTF-8 helpers: decoding that turns each maximal invalid sequence into one U+FFFD,
 * scalar counting, slicing and byte offsets, trimming of Unicode white space, and full or
 * ASCII-only case mapping.
 */
#include "base/unicode_text.hpp"

#include <gtest/gtest.h>

namespace zellix::text {
namespace {

TEST(UnicodeText, DecodingReplacesEachMaximalInvalidSequence)
{
    struct Case {
        std::string bytes;
        std::u32string scalars;
    };
    const Case cases[] = {
        {"a\xC3\xA9z", U"a\u00E9z"},
        {"\xF0\x9F\x98\x80", U"\U0001F600"},
        {"a\xFF" "b", U"a\uFFFDb"},
        {"\xE2\x82", U"\uFFFD"},               // truncated three-byte sequence
        {"\xE2\x82" "a", U"\uFFFDa"},
        {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"}, // encoded surrogate
        {"\xC0\xAF", U"\uFFFD\uFFFD"},          // overlong
        {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
    };
    // For each case, decoding, counting and repairing must agree: to_valid_utf8 has to equal
    // re-encoding the decoded scalars.
    for (const auto& c : cases) {
        EXPECT_EQ(decode_utf8(c.bytes), c.scalars) << c.bytes;
        EXPECT_EQ(scalar_count(c.bytes), c.scalars.size()) << c.bytes;
        EXPECT_EQ(to_valid_utf8(c.bytes), encode_utf8(c.scalars));
    }
    EXPECT_TRUE(is_valid_utf8("h\xC3\xA9llo"));
    EXPECT_FALSE(is_valid_utf8("\xC3"));
}

// Scalar indices start at 0 and are clamped: a start past the end gives an empty slice, and an
// offset past the end gives the text's size. Scalar 2, the euro sign, starts at byte 3, after a
// one-byte and a two-byte scalar.
TEST(UnicodeText, SlicingCountsScalarsAndNeverPassesTheEnd)
{
    const std::string s = "a\xC3\xA9\xE2\x82\xAC" "b"; // a é € b
    EXPECT_EQ(slice_scalars(s, 1, 2), "\xC3\xA9\xE2\x82\xAC");
    EXPECT_EQ(slice_scalars(s, 3, 100), "b");
    EXPECT_EQ(slice_scalars(s, 100, 2), "");
    EXPECT_EQ(byte_offset_of_scalar(s, 2), 3u);
    EXPECT_EQ(byte_offset_of_scalar(s, 9), s.size());
}

TEST(UnicodeText, TrimsUnicodeWhiteSpaceOnly)
{
    EXPECT_EQ(trim_white_space(" \t\n x y \r"), "x y");
    EXPECT_EQ(trim_white_space("\xC2\xA0\xE3\x80\x80x\xE2\x80\xA8"), "x"); // NBSP, ideographic space, line separator
    EXPECT_EQ(trim_white_space("\xE2\x80\x8Bx"), "\xE2\x80\x8Bx");          // zero-width space is not white space
    EXPECT_EQ(trim_white_space("   "), "");
    // A lone lead byte at the end is neither trimmed nor replaced.
    EXPECT_EQ(trim_white_space("x\xC2"), "x\xC2");
    // White space at one end only, ASCII or not.
    EXPECT_EQ(trim_white_space("x "), "x");
    EXPECT_EQ(trim_white_space("\tx"), "x");
    EXPECT_EQ(trim_white_space("x\xC2\xA0"), "x");
    EXPECT_EQ(trim_white_space("\xE3\x80\x80x"), "x");
}

TEST(UnicodeText, FullCaseMapping)
{
    EXPECT_EQ(to_upper("stra\xC3\x9F" "e"), "STRASSE");
    EXPECT_EQ(to_lower("\xC4\xB0"), "i\xCC\x87");
    EXPECT_EQ(scalar_count(to_lower("\xC4\xB0")), 2u);
    EXPECT_EQ(to_upper("abc\xFF"), "ABC\xEF\xBF\xBD");
    EXPECT_EQ(ascii_upper("\xC3\xA9" "a"), "\xC3\xA9" "A");
    EXPECT_TRUE(ascii_iequals("AbC", "aBc"));
    EXPECT_FALSE(ascii_iequals("\xC3\x89", "\xC3\xA9"));
}

} // namespace
} // namespace zellix::text
