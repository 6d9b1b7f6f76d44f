/*
 * Tests CharCursor, which walks UTF-8 text by character index. It skips runs of one character
 * class, and text_from slices from a start index to the current position. The walks are run twice,
 * once with non-ASCII characters, so indices count characters rather than bytes: the second text
 * has one more character, 28 against 27. Invalid bytes read as replacement characters, and
 * is_name_char is checked on its own.
 */
#include "formula/char_cursor.hpp"

#include <string>

#include <gtest/gtest.h>

namespace zellix {
namespace {

TEST(CharCursor, SkipsEachClassAndSlicesByCharacter)
{
    // The same walk over an ASCII text and over one with non-ASCII
    // characters, whose indices must count characters, not bytes.
    struct Walk {
        const char* text;
        const char* quoted;
        std::size_t count;
    };
    const Walk walks[] = {
        {"x$Ab12.5_c \t 12.5e3\"qx\"rest", "qx", 27},
        {"\u00E9$Ab12.5_c \u2003 12.5e3\"q\u20ACx\"rest", "q\u20ACx", 28},
    };
    for (const auto& walk : walks) {
        const std::string text = walk.text;
        CharCursor cursor(text);
        EXPECT_EQ(cursor.count(), walk.count);
        cursor.advance();
        std::size_t start = cursor.index();
        // Reference characters stop at '.', while name characters also take '.' and '_'.
        cursor.skip_reference_chars();
        EXPECT_EQ(cursor.text_from(start), "$Ab12");
        cursor.set_index(start);
        cursor.skip_name_chars();
        EXPECT_EQ(cursor.text_from(start), "$Ab12.5_c");
        // Whitespace includes the em space in the second walk.
        cursor.skip_whitespace();
        EXPECT_EQ(cursor.current(), U'1');
        start = cursor.index();
        // Number characters stop before 'e'; the exponent is taken by stepping past it and
        // skipping digits.
        cursor.skip_number_chars();
        EXPECT_EQ(cursor.text_from(start), "12.5");
        cursor.advance();
        cursor.skip_digits();
        EXPECT_EQ(cursor.text_from(start), "12.5e3");
        cursor.advance();
        start = cursor.index();
        // The skip stops at the closing quote without consuming it, and a start past the index
        // slices nothing.
        cursor.skip_until_quote();
        EXPECT_EQ(cursor.text_from(start), walk.quoted);
        EXPECT_EQ(cursor.text_from(cursor.index() + 1), ""); // start after the index
        cursor.advance();
        // With no later quote, the skip runs to the end, where current reads NUL and advance no
        // longer moves.
        cursor.skip_until_quote();
        EXPECT_TRUE(cursor.at_end());
        EXPECT_EQ(cursor.current(), U'\0');
        cursor.advance(); // stays at the end
        EXPECT_EQ(cursor.index(), cursor.count());
        EXPECT_EQ(cursor.text_from(start), std::string(walk.quoted) + "\"rest");
    }
}

TEST(CharCursor, InvalidUtf8ReadsAsReplacementCharacters)
{
    const std::string text = "a\xFF\xE2\x82z";
    CharCursor cursor(text);
    // The stray byte and the cut-short sequence each count as one character, giving 4 in all, and
    // each slices back out as U+FFFD.
    ASSERT_EQ(cursor.count(), 4u);
    EXPECT_EQ(cursor.at(1), U'\uFFFD');
    EXPECT_EQ(cursor.at(2), U'\uFFFD');
    cursor.skip_until_quote();
    EXPECT_EQ(cursor.text_from(0), "a\uFFFD\uFFFDz");
}

TEST(CharCursor, NameCharacters)
{
    // Only ASCII letters and digits, '$', '.' and '_' are name characters; non-ASCII letters, even
    // fullwidth ones, are not.
    for (char32_t c : {U'a', U'Z', U'0', U'9', U'$', U'.', U'_'}) {
        EXPECT_TRUE(is_name_char(c)) << static_cast<unsigned>(c);
    }
    for (char32_t c : {U' ', U'-', U'(', U'!', U'\'', U'\u00E9', U'\uFF21', U'\0'}) {
        EXPECT_FALSE(is_name_char(c)) << static_cast<unsigned>(c);
    }
}

} // namespace
} // namespace zellix
