// The text functions through formulas, case by case.

#include <gtest/gtest.h>

#include <string>

#include "test_support.hpp"

namespace zellix {
namespace {

using testing::expect_cases;

// The sheet sets A1 to 1 and B2 to x. LEN counts characters, not bytes: the emoji counts as 1, and
// 1/3 gives 12, the length of 0.3333333333 as a number is shown. An error argument reaches LEN as
// its text, so LEN(1/0) is 7, the length of #DIV/0!, while UPPER and TRIM return the error itself.
// LEN() gives 0, yet UPPER() and PROPER() without an argument give #ERROR!.
TEST(TextFunctions, LengthsCaseAndTrim)
{
    expect_cases({{"A1", "1"}, {"B2", "x"}},
        {
            {"=LEN(\"\")", "0"},
            {"=LEN()", "0"},
            {"=LEN(12.5)", "4"},
            {"=LEN(1/3)", "12"},
            {"=LEN(\"😀\")", "1"},
            {"=LEN(A1:B2)", "7"},
            {"=LEN(1/0)", "7"},
            {"=UPPER(1/0)", "#DIV/0!"},
            {"=UPPER()", "#ERROR!"},
            {"=UPPER(\"straße\")", "\"STRASSE\""},
            {"=LEN(LOWER(\"İ\"))", "2"},
            {"=LOWER(\"ÀB\")", "\"àb\""},
            {"=UPPER(TRUE)", "\"TRUE\""},
            {"=TRIM(\"  a  b  \")", "\"a  b\""},
            {"=TRIM(1/0)", "#DIV/0!"},
            {"=PROPER(\"o'neil-smith 2nd\")", "\"O'Neil-Smith 2Nd\""},
            {"=PROPER()", "#ERROR!"},
        });
}

// A missing or non-numeric count in LEFT reads as 1, while a non-numeric length in MID gives an
// empty text. Starts are clamped into the text: MID("abc", 0, 2) starts at 1, and both MID("abc",
// 9, 1) and REPLACE at 4 land on the last character, c. LEFT and SUBSTITUTE use an error argument
// as its text, so LEFT(1/0, 2) is #D. REPT("x", 20000) has only 10000 characters.
TEST(TextFunctions, SlicesAndReplacements)
{
    expect_cases({},
        {
            {"=LEFT(1/0, 2)", "\"#D\""},
            {"=LEFT(\"abc\")", "\"a\""},
            {"=LEFT(\"abc\", 10)", "\"abc\""},
            {"=LEFT(\"abc\", \"x\")", "\"a\""},
            {"=LEFT()", "#ERROR!"},
            {"=RIGHT(\"abc\", 2)", "\"bc\""},
            {"=RIGHT(\"abc\", -1)", "\"\""},
            {"=RIGHT(\"añb\", 2)", "\"ñb\""},
            {"=MID(\"abcdef\", 2, 3)", "\"bcd\""},
            {"=MID(\"abc\", 0, 2)", "\"ab\""},
            {"=MID(\"abc\", 2, \"x\")", "\"\""},
            {"=MID(\"abc\", 9, 1)", "\"c\""},
            {"=MID(\"abc\", 5, 2)", "\"c\""},
            {"=MID(\"abc\", 2)", "#ERROR!"},
            {"=REPLACE(\"abcdef\", 2, 3, \"X\")", "\"aXef\""},
            {"=REPLACE(\"abc\", 1, 0, \"X\")", "\"Xabc\""},
            {"=REPLACE(\"abc\", 4, 0, \"X\")", "\"abXc\""},
            {"=REPLACE(\"abc\", 1, 1)", "#ERROR!"},
            {"=SUBSTITUTE(\"a-b-c\", \"-\", \"+\")", "\"a+b+c\""},
            {"=SUBSTITUTE(\"a-b-c\", \"-\", \"+\", 2)", "\"a-b+c\""},
            {"=SUBSTITUTE(\"a-b-c\", \"-\", \"+\", 0)", "\"a-b-c\""},
            {"=SUBSTITUTE(\"a-b-c\", \"-\", \"+\", \"x\")", "\"a+b+c\""},
            {"=SUBSTITUTE(\"aaa\", \"aa\", \"b\")", "\"ba\""},
            {"=SUBSTITUTE(1/0, \"/\", \"|\")", "\"#DIV|0!\""},
            {"=SUBSTITUTE(\"a\", \"a\")", "#ERROR!"},
            {"=REPT(\"ab\", 3)", "\"ababab\""},
            {"=REPT(\"ab\")", "\"\""},
            {"=REPT()", "\"\""},
            {"=LEN(REPT(\"x\", 20000))", "10000"},
        });
}

// FIND matches case and SEARCH does not. An empty needle is found at 1, or at 4 in abc when asked
// to start there, and a start past that gives #VALUE!. Positions count characters, so c in ébc is
// at 3 and the slash of #DIV/0! is fifth. VALUE accepts inner spaces, a currency sign, separators
// and a percent, but not booleans, errors or no argument.
TEST(TextFunctions, SearchingAndComparing)
{
    // CHAR truncates 65.9 to 65 and gives a text with code 0 for -1, a non-number or nothing. The
    // first surrogate code point, 55296, and 1114112, one past the last code point, give #VALUE!.
    // CODE(1/0) is 35, the code of #.
    expect_cases({},
        {
            {"=FIND(\"b\", \"abcb\")", "2"},
            {"=FIND(\"b\", \"abcb\", 3)", "4"},
            {"=FIND(\"B\", \"abc\")", "#VALUE!"},
            {"=SEARCH(\"B\", \"abc\")", "2"},
            {"=FIND(\"a\", \"abc\", 5)", "#VALUE!"},
            {"=FIND(\"\", \"abc\", 4)", "4"},
            {"=FIND(\"\", \"abc\")", "1"},
            {"=FIND(\"a\")", "#ERROR!"},
            {"=FIND(\"/\", 1/0)", "5"},
            {"=FIND(\"c\", \"ébc\")", "3"},
            {"=EXACT(1/0, \"#DIV/0!\")", "TRUE"},
            {"=EXACT(\"a\", \"A\")", "FALSE"},
            {"=EXACT(\"a\")", "#ERROR!"},
            {"=VALUE(\" 1 000 \")", "1000"},
            {"=VALUE(\"50%%\")", "0.5"},
            {"=VALUE(\"1e3\")", "1000"},
            {"=VALUE(\"abc\")", "#VALUE!"},
            {"=VALUE(\"$1,234.50\")", "1234.5"},
            {"=VALUE(\"12%\")", "0.12"},
            {"=VALUE(TRUE)", "#VALUE!"},
            {"=VALUE(1/0)", "#VALUE!"},
            {"=VALUE()", "#VALUE!"},
            {"=CHAR(65)", "\"A\""},
            {"=CHAR(65.9)", "\"A\""},
            {"=LEN(CHAR(-1))", "1"},
            {"=CODE(CHAR(\"x\"))", "0"},
            {"=CODE(CHAR())", "0"},
            {"=CHAR(55296)", "#VALUE!"},
            {"=CHAR(1114112)", "#VALUE!"},
            {"=CODE(\"A\")", "65"},
            {"=CODE(\"\")", "#VALUE!"},
            {"=CODE()", "#VALUE!"},
            {"=CODE(1/0)", "35"},
            {"=CODE(\"😀\")", "128512"},
        });
}

// With TRUE, blank cells are skipped, but literal "" arguments and B1's empty result are not. An
// error in a joined value becomes the result, while an error used as the delimiter joins as its
// text. Under FALSE, the delimiters between the grid's blanks pass the bound, and the 10000 blanks
// of A4:A10003 give 9999 commas. Four pieces of 10000 characters are too long together.
TEST(TextFunctions, JoiningValues)
{
    // A1:A3 = a, blank, c; B1 = ""; C1 an error.
    expect_cases({{"A1", "a"}, {"A3", "c"}, {"B1", "=\"\""}, {"C1", "=1/0"}, {"D1", "1"}, {"D2", "TRUE"}},
        {
            {"=TEXTJOIN(\"-\", TRUE, A1:A3)", "\"a-c\""},
            {"=TEXTJOIN(\"-\", FALSE, A1:A3)", "\"a--c\""},
            {"=TEXTJOIN(\",\", TRUE, \"a\", \"\", \"b\")", "\"a,,b\""},
            {"=TEXTJOIN(\",\", TRUE, A1, B1, A3)", "\"a,,c\""},
            {"=TEXTJOIN(\",\", TRUE, A1, C1)", "#DIV/0!"},
            {"=TEXTJOIN(1/0, \"x\", D1:D2)", "\"1#DIV/0!TRUE\""},
            {"=TEXTJOIN(\",\", TRUE)", "#ERROR!"},
            {"=TEXTJOIN(\",\", TRUE, A1:B1048576)", "\"a,,c\""},
            {"=TEXTJOIN(\",\", TRUE, D1:XFD1048576)", "\"1,TRUE\""},
            {"=TEXTJOIN(\",\", FALSE, D1:XFD1048576)", "#VALUE!"}, // billions of commas
            {"=LEN(TEXTJOIN(\",\", FALSE, A4:A10003))", "9999"},
            {"=CONCAT(A1:A3, 1, TRUE)", "\"ac1TRUE\""},
            {"=CONCATENATE(\"x\", D1:D2)", "\"x1TRUE\""},
            {"=CONCAT()", "\"\""},
            {"=CONCAT(\"a\", C1, 1/0)", "#DIV/0!"},
            {"=CONCAT(A1:B1048576, D1:XFD1048576)", "\"ac1TRUE\""},
            {"=CONCAT(REPT(\"x\", 10000), REPT(\"x\", 10000), REPT(\"x\", 10000), REPT(\"x\", 10000))", "#VALUE!"},
        });
}

TEST(TextFunctions, TextFormats)
{
    // Texts that read as numbers after trimming, booleans and blanks are formatted as numbers.
    // Other texts come back unchanged, and an error argument returns the error. The long format is
    // 0. followed by 3 × 10000 + 2766 = 32766 zeros, so the result, 1. and 32766 zeros, is 32768
    // characters long.
    expect_cases({},
        {
            {"=TEXT(\"abc\", \"0.00\")", "\"abc\""},
            {"=TEXT(1/0, \"0\")", "#DIV/0!"},
            {"=TEXT(TRUE, \"0.00\")", "\"1.00\""},
            {"=TEXT(A9, \"0.00\")", "\"0.00\""},
            {"=TEXT(\" 12 \", \"0.0\")", "\"12.0\""},
            {"=TEXT(5, 1/0)", "\"#4iv/0!\""}, // the format #div/0! shows the day
            {"=TEXT(5)", "#ERROR!"},
            {"=TEXT(1234.567, \"#,##0.00\")", "\"1,234.57\""},
            {"=TEXT(45306.75, \"dd mmm yyyy\")", "\"15 Jan 2024\""},
            // The longest format text asks for 32766 decimals, which fit; as a
            // percentage the text grows past the bound.
            {"=LEN(TEXT(1, \"0.\" & REPT(REPT(\"0\", 10000), 3) & REPT(\"0\", 2766)))", "32768"},
            {"=TEXT(1, \"0.\" & REPT(REPT(\"0\", 10000), 3) & REPT(\"0\", 2765) & \"%\")", "#VALUE!"},
        });
}

// A2 holds 30000 characters. Doubling A2, putting all of A1 in place of each of A1's x's, or
// turning every x of A2 into two characters all pass the bound. Replacing only the third x adds
// one character, and three-for-one over A1's 10000 gives exactly 30000. The 16000 letters
// upper-case to 32000 characters, fewer than the 32768 that TEXT builds above, but to 48000 bytes,
// so the bound is on bytes.
TEST(TextFunctions, GrowthPastTheTextBoundIsAnError)
{
    // Each result would be far longer than a text may be; none is built.
    expect_cases({{"A1", "=REPT(\"x\", 10000)"}, {"A2", "=A1&A1&A1"}},
        {
            {"=LEN(A2)", "30000"},
            {"=REPT(A2, 2)", "#VALUE!"},
            {"=SUBSTITUTE(A1, \"x\", A1)", "#VALUE!"},
            {"=SUBSTITUTE(A2, \"x\", \"yy\")", "#VALUE!"},
            {"=LEN(SUBSTITUTE(A2, \"x\", \"yy\", 3))", "30001"},
            {"=LEN(SUBSTITUTE(A1, \"x\", \"yyy\"))", "30000"},
            {"=LEN(UPPER(REPT(\"ŉ\", 10000)))", "20000"}, // each grows from 2 to 3 bytes
            {"=UPPER(REPT(\"ŉ\", 10000) & REPT(\"ŉ\", 6000))", "#VALUE!"},
        });
}

} // namespace
} // namespace zellix
