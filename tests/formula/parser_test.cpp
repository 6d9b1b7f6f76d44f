/*
 * Checks the formula parser by rendering each parse result as a prefix-form tree, or as the sheet
 * text of the error it returns, and comparing that with an expected string. Table-driven tests
 * pass their cases through expect_parses, which calls parsed on each one. The nesting and stack
 * tests use repeated to build very deep or very long formulas. One test drives a grammar level
 * directly: it tokenizes, builds a FormulaParser, calls parse_additive, and checks where the
 * parser's index stops.
 */
#include "formula/parser.hpp"

#include <string>

#include <gtest/gtest.h>

#include "formula/tokenizer.hpp"
#include "formula/values.hpp"
#include "formula_text.hpp"

namespace zellix {
namespace {

// The tree in prefix form, or the error text.
std::string parsed(const std::string& text)
{
    const auto expr = parse_formula(text);
    // A result either holds a tree, described by testing::describe_expr, or an error kind, turned
    // into its sheet text by error_text, so a single string comparison covers both success and
    // failure.
    return expr ? testing::describe_expr(*expr) : std::string(error_text(expr.error()));
}

std::string repeated(const std::string& fragment, std::size_t count)
{
    std::string out;
    // Reserving the full size once avoids repeated growth when the stack test builds 32768-byte
    // formulas.
    out.reserve(fragment.size() * count);
    for (std::size_t i = 0; i < count; ++i) {
        out += fragment;
    }
    return out;
}

// One formula as typed after its "=" (the parser itself rejects a leading "=", see "=1"), and the
// text parsed should return for it.
struct Case {
    const char* formula;
    const char* tree;
};

void expect_parses(const Case* begin, const Case* end)
{
    for (const Case* c = begin; c != end; ++c) {
        // The message puts the "=" back in front, so a failing case reads as the formula a user
        // would type.
        EXPECT_EQ(parsed(c->formula), c->tree) << '=' << c->formula;
    }
}

TEST(Parser, PrecedenceAndAssociativity)
{
    // These cases pin the levels from lowest to highest: comparisons (left-associative), then &,
    // then + and -, then * and /, then unary signs, then ^ (right-associative), then postfix %,
    // which becomes a division by 100. So -2^2 negates the power, while a sign written right after
    // ^ belongs to the exponent.
    const Case cases[] = {
        {"1+2*3", "(+ 1 (* 2 3))"},
        {"(1+2)*3", "(* (+ 1 2) 3)"},
        {"8/4/2", "(/ (/ 8 4) 2)"},
        {"1-2+3", "(+ (- 1 2) 3)"},
        {"1=1=TRUE", "(= (= 1 1) TRUE)"},
        {"\"a\"&1+2", "(& \"a\" (+ 1 2))"},
        {"1&2=\"12\"", "(= (& 1 2) \"12\")"},
        {"1<2<>3<=4>5>=6", "(>= (> (<= (<> (< 1 2) 3) 4) 5) 6)"},
        {"-2^2", "(- (^ 2 2))"},
        {"2^-1", "(^ 2 (- 1))"},
        {"2^3^2", "(^ 2 (^ 3 2))"},
        {"(-2)^2", "(^ (- 2) 2)"},
        {"-5%", "(- (/ 5 100))"},
        {"50%", "(/ 50 100)"},
        {"50%%", "(/ (/ 50 100) 100)"},
        {"2%^2", "(^ (/ 2 100) 2)"},
        {"2^3%", "(^ 2 (/ 3 100))"},
        {"--1", "(- (- 1))"},
        {"+A1", "(+ A1)"},
        {"-+-1", "(- (+ (- 1)))"},
        {"1--1", "(- 1 (- 1))"},
        {"2*-3^2%", "(* 2 (- (^ 3 (/ 2 100))))"},
        {"A1^B1*C1", "(* (^ A1 B1) C1)"},
        {"((((7))))", "7"},
    };
    expect_parses(std::begin(cases), std::end(cases));
}

TEST(Parser, Operands)
{
    // Booleans, names and functions are upper-cased, and $ markers and surrounding spaces drop
    // out. Range corners keep their written order. Function names are not checked here, and a
    // parenthesised list used as an argument is a syntax error.
    const Case cases[] = {
        {"1e3", "1000"},
        {"1E+3", "1000"},
        {".5", "0.5"},
        {"1.", "1"},
        {"\"x y\"", "\"x y\""},
        {"true", "TRUE"},
        {"True", "TRUE"},
        {"fAlSe", "FALSE"},
        {"TRUE()", "TRUE()"},
        {"a1", "A1"},
        {"$A$1", "A1"},
        {"  A1  ", "A1"},
        {"xfd1048576", "XFD1048576"},
        {"XFE1", "XFE1"},            // outside the grid but an address
        {"A1:B2", "A1:B2"},
        {"B2:A1", "B2:A1"},          // corners as written
        {"$a$1 : b$2", "A1:B2"},
        {"sum(1, 2)", "SUM(1,2)"},
        {"Sum (A1:A3)", "SUM(A1:A3)"},
        {"NOW()", "NOW()"},
        {"foo(1)", "FOO(1)"},        // unknown functions fail at evaluation
        {"STDEV.S(A1)", "STDEV.S(A1)"},
        {"IF(A1>0,\"pos\",-A1)", "IF((> A1 0),\"pos\",(- A1))"},
        {"SUM((1),(2,3))", "#ERROR!"},
        {"MAX(MIN(1,2),3)", "MAX(MIN(1,2),3)"},
        // The reference error is a literal, in any case.
        {"#REF!", "#REF!"},
        {"#ref!*2", "(* #REF! 2)"},
        {"SUM(A1,#REF!)", "SUM(A1,#REF!)"},
    };
    expect_parses(std::begin(cases), std::end(cases));
}

TEST(Parser, MalformedFormulas)
{
    // Syntax faults give #ERROR!. A word that is neither a boolean, a function call nor an address
    // gives #NAME?. The range cases listed give #REF!, while a number or boolean beside ":" gives
    // #ERROR!. Errors are reported in reading order.
    const Case cases[] = {
        {"", "#ERROR!"},
        {"   ", "#ERROR!"},
        {"1+", "#ERROR!"},
        {"(1", "#ERROR!"},
        {"1)", "#ERROR!"},
        {"()", "#ERROR!"},
        {"SUM(1,)", "#ERROR!"},
        {"SUM(,1)", "#ERROR!"},
        {"SUM(1", "#ERROR!"},
        {"SUM(1 2)", "#ERROR!"},
        {"1 2", "#ERROR!"},
        {"\"a\"\"b\"", "#ERROR!"},
        {"\"abc", "#ERROR!"},
        {"*1", "#ERROR!"},
        {"=1", "#ERROR!"},
        {"1%%%^", "#ERROR!"},
        {"%", "#ERROR!"},
        {",", "#ERROR!"},
        {"1e", "#ERROR!"},
        {"1e+", "#ERROR!"},
        {"1..2", "#ERROR!"},
        {"1:2", "#ERROR!"},
        {"TRUE:A1", "#ERROR!"},
        {"1/0+foo", "#NAME?"},       // found before any evaluation
        {"foo", "#NAME?"},
        {"A0", "#NAME?"},
        {"Sheet1.A1", "#NAME?"},
        {"A", "#NAME?"},
        {"$", "#NAME?"},
        {"A1:foo", "#REF!"},
        {"A:A", "#REF!"},
        {"A1:", "#REF!"},
        {"A1:1", "#REF!"},
        {"A1:(B2)", "#REF!"},
        {"foo:A1", "#REF!"},
        {"A1:B2:C3", "#ERROR!"},     // the second ":" is left over
        {"SUM(foo, 1 2)", "#NAME?"}, // the first error met wins
        {"SUM(1 2, foo)", "#ERROR!"},
        // No other error is written in formulas, and "#REF!" is no name.
        {"#REF", "#ERROR!"},
        {"#N/A", "#ERROR!"},
        {"#REF!(1)", "#ERROR!"},
        {"A1:#REF!", "#REF!"},
        {"#REF!:A1", "#ERROR!"},
    };
    expect_parses(std::begin(cases), std::end(cases));
}

TEST(Parser, GrammarLevelsWorkOnAParser)
{
    auto tokens = tokenize("1+2*3 rest");
    ASSERT_TRUE(tokens.has_value());
    FormulaParser parser(std::move(*tokens));
    // parse_additive stops at "rest" instead of failing, because a name cannot continue a sum; the
    // unread tokens are left for the caller.
    auto sum = parse_additive(parser);
    ASSERT_TRUE(sum.has_value());
    EXPECT_EQ(testing::describe_expr(*sum), "(+ 1 (* 2 3))");
    const auto rest = parser.next_token();
    ASSERT_TRUE(rest.has_value());
    EXPECT_EQ(*rest, Token{Token::Name{"rest"}});
    // After "rest" the token stream is exhausted, and index then equals the token count.
    EXPECT_FALSE(parser.next_token().has_value());
    EXPECT_EQ(parser.index, parser.tokens.size());
}

// Every kind of recursion counts one nesting level, and the level of the
// innermost operand too: n parentheses around a number take n + 1 levels.
TEST(Parser, NestingBound)
{
    struct Nesting {
        const char* open;
        const char* inner;
        const char* close;
    };
    const Nesting kinds[] = {
        {"(", "1", ")"},
        {"-", "1", ""},
        {"+", "1", ""},
        {"2^", "2", ""},
        {"SUM(", "1", ")"},
        {"IF(1,", "2", ")"},
    };
    // The innermost operand takes a level of its own. With the bound at 256, 255 openers plus the
    // operand fill exactly 256 levels, and one more opener makes the parse fail with FormulaError.
    const std::size_t deepest = max_formula_nesting - 1;
    for (const auto& k : kinds) {
        const std::string ok = repeated(k.open, deepest) + k.inner + repeated(k.close, deepest);
        EXPECT_TRUE(parse_formula(ok).has_value()) << k.open;
        const std::string too_deep = repeated(k.open, deepest + 1) + k.inner + repeated(k.close, deepest + 1);
        const auto result = parse_formula(too_deep);
        ASSERT_FALSE(result.has_value()) << k.open;
        EXPECT_EQ(result.error(), ErrorKind::FormulaError);
    }
    // Pins the bound, so that any change to the constant shows up beside the depths derived from
    // it.
    EXPECT_EQ(max_formula_nesting, 256u);
}

// A stored cell holds at most 32768 bytes; no formula of that size may
// exhaust the stack, however it nests.
TEST(Parser, HugeFormulasNeitherCrashNorOverflowTheStack)
{
    const std::size_t size = 32768;
    const std::string fragments[] = {"(", "-", "+", "2^", "SUM(", "-(", "((-", "A1:"};
    for (const auto& fragment : fragments) {
        // Each fragment is repeated to about 32768 bytes. Without an operand the parse must report
        // #ERROR!, whether the nesting bound or the missing operand stops it first.
        const std::string open = repeated(fragment, size / fragment.size());
        EXPECT_EQ(parsed(open), "#ERROR!") << fragment;
        const std::string closed = open + "1" + repeated(")", size);
        // With an operand and closing parentheses added, the depth still far exceeds the bound, so
        // the parse must fail rather than recurse.
        EXPECT_FALSE(parse_formula(closed).has_value()) << fragment;
    }
    // Long operator chains do not nest in the parser, and are valid.
    const std::string chain = "1" + repeated("+1", size / 2);
    const auto sum = parse_formula(chain);
    ASSERT_TRUE(sum.has_value());
    EXPECT_TRUE(std::holds_alternative<Expr::Binary>(sum->node));
    // Arguments are gathered in a loop as well. "1" followed by 16384 ",1" gives 16385 arguments,
    // which is size / 2 + 1.
    const std::string args = "SUM(1" + repeated(",1", size / 2) + ")";
    const auto call = parse_formula(args);
    ASSERT_TRUE(call.has_value());
    EXPECT_EQ(std::get<Expr::Call>(call->node).args.size(), size / 2 + 1);
}

} // namespace
} // namespace zellix
