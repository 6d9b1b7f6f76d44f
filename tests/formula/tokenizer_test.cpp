#include "formula/tokenizer.hpp"

#include <string>

#include <gtest/gtest.h>

#include "formula/values.hpp"
#include "formula_text.hpp"

namespace zellix {
namespace {

std::string tokens_of(const std::string& text)
{
    const auto tokens = tokenize(text);
    return tokens ? testing::describe_tokens(*tokens) : std::string(error_text(tokens.error()));
}

TEST(Tokenizer, CutsFormulasIntoTokens)
{
    struct Case {
        const char* text;
        const char* tokens;
    };
    const Case cases[] = {
        {"1+2", "1 + 2"},
        {" \t1 \u3000+\u00A0 2 ", "1 + 2"}, // Unicode white space between tokens
        {"SUM(A1:$B$2, 3)", "SUM ( A1 : $B$2 , 3 )"},
        {"Sheet1.A1 STDEV.S _x $", "Sheet1.A1 STDEV.S _x $"},
        {"a<b<=c<>d>e>=f=g", "a < b <= c <> d > e >= f = g"},
        {"< =", "< ="},                            // white space splits "<="
        {"%&()*+,-/:^", "% & ( ) * + , - / : ^"},
        {"-1", "- 1"},                             // numbers carry no sign
        {"1e3 1E+3 2.5e-1 .5 1.", "1000 1000 0.25 0.5 1"},
        {"1e", "1 e"},                             // the "e" starts a name
        {"1e+", "1 e +"},
        {"1ex", "1 ex"},
        {"1e5e5", "1e+05 e5"},
        {"1E5A", "1e+05 A"},
        {"12abc", "12 abc"},
        {"1e999", "inf"},                          // out of range reads as infinity
        {"\"a b\"", "\"a b\""},
        {"\"\"", "\"\""},
        {"\"\u00E9\"&1.5e3+.5", "\"\u00E9\" & 1500 + 0.5"}, // numbers in a non-ASCII formula
        {"123456789012345", "123456789012345"},
        {"12345678901234567890", "12345678901234567168"},
        {"\"x\"\"y\"", "\"x\" \"y\""},             // two quotes: two literals
        {"#REF!*#ref!&\"\u00E9\"&#Ref!", "#REF! * #REF! & \"\u00E9\" & #REF!"}, // one token, in any case
        {"\"caf\u00E9 \u20AC!#'\"", "\"caf\u00E9 \u20AC!#'\""}, // anything inside quotes
        {"\"\xFF\"", "\"\uFFFD\""},                // invalid UTF-8 reads as U+FFFD
        {"\u00E9\"", "#ERROR!"},
        {"", "#ERROR!"},
        {" \u2003 ", "#ERROR!"},
        {"\"abc", "#ERROR!"},
        {"1 + \"", "#ERROR!"},
        {".", "#ERROR!"},
        {"1..2", "#ERROR!"},
        {"1.2.3", "#ERROR!"},
        {"..e5", "#ERROR!"},
        {"A1!", "#ERROR!"},
        {"#REF", "#ERROR!"},
        {"#N/A", "#ERROR!"},
        {"'a'", "#ERROR!"},
        {"1;2", "#ERROR!"},
        {"{1}", "#ERROR!"},
        {"[1]", "#ERROR!"},
        {"a?", "#ERROR!"},
        {"a|b", "#ERROR!"},
        {"~1", "#ERROR!"},
        {"\u00E9t\u00E9", "#ERROR!"},             // letters outside ASCII
        {"\xEF\xBC\x91", "#ERROR!"},               // a full-width digit
        {"1\xFF", "#ERROR!"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tokens_of(c.text), c.tokens) << '"' << c.text << '"';
    }
    EXPECT_EQ(tokens_of(std::string("1\0", 2)), "#ERROR!"); // a NUL is no white space
    // A number run longer than any short buffer, in both reading modes.
    const std::string digits(80, '7');
    EXPECT_EQ(tokens_of(digits), "7.777777777777777e+79");
    EXPECT_EQ(tokens_of("\"\u00E9\"&" + digits), "\"\u00E9\" & 7.777777777777777e+79");
}

} // namespace
} // namespace zellix
