/*
 * Calls the text helpers behind the formula functions directly, without a sheet, so that their
 * edge cases can be pinned down: optional numbers passed as nullopt, infinities and NaN, invalid
 * UTF-8, and an explicit size bound. Helpers that could outgrow the bound return an empty optional
 * instead of a long text. TextJoiner builds a joined text piece by piece and reports growth past
 * its bound through the result of append, overflowed() and take().
 */
#include "formula/text_operations.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

namespace zellix {
namespace {

using std::nullopt;
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
// This is 1 << 20, which is 1048576, far above any result these cases build, so no case reaches
// the bound unless it passes its own.
constexpr std::size_t unbounded = 1 << 20;

// A letter after any non-letter, including an apostrophe, a hyphen or a digit, starts a new run
// and is upper-cased, and the rest of the run is lower-cased, so 2nd becomes 2Nd.
TEST(ProperCase, RunsOfLetters)
{
    EXPECT_EQ(proper_case("o'neil-smith 2nd"), "O'Neil-Smith 2Nd");
    EXPECT_EQ(proper_case("HELLO wORLD"), "Hello World");
    EXPECT_EQ(proper_case("ßtraße"), "SStraße"); // full upper-casing of the first letter
    EXPECT_EQ(proper_case("ΟΔΟΣ"), "Οδος");      // the run ends in a final sigma
    EXPECT_EQ(proper_case("élan vital"), "Élan Vital");
    EXPECT_EQ(proper_case("a\xFF" "b"), "A\xEF\xBF\xBD" "B"); // invalid byte: U+FFFD, not a letter
    EXPECT_EQ(proper_case(""), "");
}

// left_right takes the left end when its flag is true and counts in characters. A missing count
// means 1, NaN means none and infinity means all. In eval_mid a missing length gives an empty
// text, a start of -inf with length 1e300 gives the whole text, and a start past the end still
// yields the last character. In eval_replace a missing length removes nothing, so X is only
// inserted, and 1e300 removes to the end.
TEST(Slicing, LeftRightMidReplace)
{
    struct Case {
        std::string actual;
        const char* expected;
    };
    const Case cases[] = {
        {left_right("abc", nullopt, true), "a"},
        {left_right("abc", 10, true), "abc"},
        {left_right("abc", 2, false), "bc"},
        {left_right("abc", -1, false), ""},
        {left_right("abc", inf, false), "abc"},
        {left_right("abc", nan, true), ""},
        {left_right("héllo", 2, true), "hé"},
        {left_right("a😀", 1, false), "😀"},
        {eval_mid("abcdef", 2, 3), "bcd"},
        {eval_mid("abc", 0, 2), "ab"},
        {eval_mid("abc", 2, nullopt), ""},
        {eval_mid("abc", 5, 2), "c"},
        {eval_mid("abc", 9, 1), "c"},
        {eval_mid("abc", -inf, 1e300), "abc"},
        {eval_mid("", 3, 3), ""},
        {eval_mid("a\xC3", 2, 1), "\xEF\xBF\xBD"}, // a cut byte comes out as U+FFFD
        {eval_replace("abcdef", 2, 3, "X"), "aXef"},
        {eval_replace("abc", 1, 0, "X"), "Xabc"},
        {eval_replace("abc", 4, 0, "X"), "abXc"},
        {eval_replace("abc", 2, 1e300, "X"), "aX"},
        {eval_replace("abc", 2, nullopt, "X"), "aXbc"},
        {eval_replace("", 1, 1, "X"), "X"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.actual, c.expected);
    }
}

// A start below 1, even -inf, reads as 1, and an infinite start finds nothing. An empty needle
// matches at the start as long as that start is at most one past the last character: 4 for abc,
// but not 5.
TEST(FindText, PositionsInCharacters)
{
    struct Case {
        const char* needle;
        const char* text;
        std::optional<double> start;
        bool case_sensitive;
        std::optional<double> expected;
    };
    const Case cases[] = {
        {"b", "abcb", nullopt, true, 2},
        {"b", "abcb", 3, true, 4},
        {"B", "abc", nullopt, true, nullopt},
        {"B", "abc", nullopt, false, 2},
        {"a", "abc", 5, true, nullopt},
        {"", "abc", nullopt, true, 1},
        {"", "abc", 4, true, 4},
        {"", "abc", 5, true, nullopt},
        {"b", "abc", 0, true, 2},
        {"b", "abc", -inf, true, 2},
        {"b", "abc", inf, true, nullopt},
        {"c", "äbc", nullopt, true, 3},
        {"SS", "straße", nullopt, false, nullopt}, // lower-casing keeps ß
        {"ß", "STRASSE", nullopt, false, nullopt},
        {"\xA9", "\xC3\xA9", nullopt, true, nullopt}, // no match inside a character
        {"\xEF\xBF\xBD", "a\xFF", nullopt, true, 2}, // invalid bytes read as U+FFFD
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(find_text(c.needle, c.text, c.start, c.case_sensitive), c.expected);
    }
}

// The fourth argument picks one occurrence, and nullopt replaces them all. The values 0 and NaN,
// or a count past the last match, replace nothing. Matches do not overlap, so aaa with aa gives
// ba. An empty needle leaves the text as it is, and a needle that is only the trailing byte of a
// character is not found.
TEST(Substitute, OccurrencesAndInstances)
{
    EXPECT_EQ(eval_substitute("a-b-c", "-", "+", nullopt, unbounded), "a+b+c");
    EXPECT_EQ(eval_substitute("a-b-c", "-", "+", 2, unbounded), "a-b+c");
    EXPECT_EQ(eval_substitute("a-b-c", "-", "+", 3, unbounded), "a-b-c");
    EXPECT_EQ(eval_substitute("a-b-c", "-", "+", 0, unbounded), "a-b-c");
    EXPECT_EQ(eval_substitute("a-b-c", "-", "+", nan, unbounded), "a-b-c");
    EXPECT_EQ(eval_substitute("aaa", "aa", "b", nullopt, unbounded), "ba");
    EXPECT_EQ(eval_substitute("abc", "", "x", nullopt, unbounded), "abc");
    EXPECT_EQ(eval_substitute("abc", "B", "x", nullopt, unbounded), "abc");
    EXPECT_EQ(eval_substitute("\xC3\xA9", "\xA9", "x", nullopt, unbounded), "\xC3\xA9");
}

// The bound is inclusive: 100 a's that each become bb give 200, which fits a bound of 200 but not
// 199. Replacing only the first a by 1000 x's gives 1000 + 99 = 1099.
TEST(Substitute, ResultsPastTheBoundGiveNothing)
{
    const std::string many_a(100, 'a');
    EXPECT_EQ(eval_substitute(many_a, "a", "bb", nullopt, 200), std::string(200, 'b'));
    EXPECT_EQ(eval_substitute(many_a, "a", "bb", nullopt, 199), nullopt);
    const std::string long_x(1000, 'x');
    EXPECT_EQ(eval_substitute(many_a, "a", long_x, 1, 1099), long_x + std::string(99, 'a'));
    EXPECT_EQ(eval_substitute(many_a, "a", long_x, 1, 1098), nullopt);
}

// A missing or negative count gives an empty text. A count of 20000, or infinity, still yields
// only 10000 x's. The bound decides between 20 and 19 for ten copies of xy, and an empty text
// repeated 1e300 times stays empty even under a bound of 0.
TEST(RepeatText, CountsAndBound)
{
    EXPECT_EQ(repeat_text("ab", 3, unbounded), "ababab");
    EXPECT_EQ(repeat_text("ab", nullopt, unbounded), "");
    EXPECT_EQ(repeat_text("ab", -5, unbounded), "");
    EXPECT_EQ(repeat_text("x", 20000, unbounded)->size(), 10000u);
    EXPECT_EQ(repeat_text("x", inf, unbounded)->size(), 10000u);
    EXPECT_EQ(repeat_text("xy", 10, 20), "xyxyxyxyxyxyxyxyxyxy");
    EXPECT_EQ(repeat_text("xy", 10, 19), nullopt);
    EXPECT_EQ(repeat_text("", 1e300, 0), "");
}

// Spaces between digits, a currency sign after a minus, thousands separators and a trailing
// percent are accepted. A leading tab, an empty text, a lone percent sign, and boolean or error
// texts are not.
TEST(ValueText, CleansAndReads)
{
    struct Case {
        const char* text;
        std::optional<double> expected;
    };
    const Case cases[] = {
        {" 1 000 ", 1000}, {"50%%", 0.5},       {"1e3", 1000}, {"abc", nullopt},   {"$1,234.50", 1234.5},
        {"12%", 0.12},     {"", nullopt},       {"%", nullopt}, {"TRUE", nullopt}, {"#DIV/0!", nullopt},
        {"-$5", -5},       {"\t5", nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(number_from_value_text(c.text), c.expected);
    }
}

// char_from_code truncates 65.9 to 65. The values -1, 2^32 (which is 4294967296), infinity and a
// missing value each give a single NUL. The surrogates 55296 and 57343, 1114112 (one past the last
// code point) and 4294967295 give nullopt. code_of_first reads an invalid first byte as 0xFFFD and
// has no value for an empty text.
TEST(CharAndCode, CodePoints)
{
    EXPECT_EQ(char_from_code(65), "A");
    EXPECT_EQ(char_from_code(65.9), "A");
    EXPECT_EQ(char_from_code(0x1F600), "😀");
    EXPECT_EQ(char_from_code(-1), std::string(1, '\0'));
    EXPECT_EQ(char_from_code(nullopt), std::string(1, '\0'));
    EXPECT_EQ(char_from_code(4294967296.0), std::string(1, '\0'));
    EXPECT_EQ(char_from_code(inf), std::string(1, '\0'));
    EXPECT_EQ(char_from_code(55296), nullopt);
    EXPECT_EQ(char_from_code(57343), nullopt);
    EXPECT_EQ(char_from_code(1114112), nullopt);
    EXPECT_EQ(char_from_code(4294967295.0), nullopt);

    EXPECT_EQ(code_of_first("A"), 65);
    EXPECT_EQ(code_of_first("#DIV/0!"), 35);
    EXPECT_EQ(code_of_first("😀x"), 0x1F600);
    EXPECT_EQ(code_of_first("\xFF"), 0xFFFD);
    EXPECT_EQ(code_of_first(""), nullopt);
}

// Each piece after the first is preceded by the delimiter, and append_empty(n) adds n empty
// pieces. So a, two empties and c give four pieces joined by three dashes, and two leading empties
// put two delimiters before x.
TEST(TextJoiner, DelimitersEmptyRunsAndBound)
{
    TextJoiner join("-", unbounded);
    join.append("a");
    join.append_empty(2);
    join.append("c");
    EXPECT_EQ(join.take(), "a---c");

    TextJoiner leading(", ", unbounded);
    leading.append_empty(2);
    leading.append("x");
    EXPECT_EQ(leading.take(), ", , x");

    // A run of blanks over a whole grid is refused without being built.
    TextJoiner huge(",", 1000);
    // 2^40 empty pieces would need 2^40 - 1 commas, far past the bound of 1000. After that, every
    // later append fails and take() gives nullopt.
    EXPECT_FALSE(huge.append_empty(std::uint64_t{1} << 40));
    EXPECT_FALSE(huge.append("a"));
    EXPECT_EQ(huge.take(), nullopt);

    // With an empty delimiter, empty pieces add nothing, so even the largest count leaves the text
    // at length 0 and abcd fills a bound of 4 exactly. With a bound of 3, the second append fails
    // and overflowed() reports it.
    TextJoiner concat("", 4);
    concat.append_empty(std::numeric_limits<std::uint64_t>::max());
    concat.append("ab");
    concat.append("cd");
    EXPECT_EQ(concat.take(), "abcd");
    TextJoiner over("", 3);
    over.append("ab");
    EXPECT_FALSE(over.append("cd"));
    EXPECT_TRUE(over.overflowed());
}

} // namespace
} // namespace zellix
