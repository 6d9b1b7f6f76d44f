#include "formula/formula_templates.hpp"

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "formula/parser.hpp"
#include "formula/values.hpp"
#include "formula_text.hpp"

namespace zellix {
namespace {

// The tree in prefix form, or the error text.
std::string described(const Expected<Expr, ErrorKind>& parsed)
{
    return parsed ? testing::describe_expr(*parsed) : std::string(error_text(parsed.error()));
}

// Parses every formula through one set of shared trees, in order, and
// expects each tree to be the one parse_formula gives for it alone.
void expect_same_trees_as_parsing(const std::vector<std::string>& formulas)
{
    FormulaTemplates templates;
    for (const std::string& f : formulas) {
        const auto shared = templates.parse(f);
        const std::string got = shared ? testing::describe_expr(shared->tree()) : std::string(error_text(shared.error()));
        ASSERT_EQ(got, described(parse_formula(f))) << '=' << f;
    }
}

// Names on the edge of being addresses. Each formula of the form "X+1" whose
// X reads as an address shares one shape with A1+1, which comes after the
// others, so a name taken for an address by mistake (or the reverse) shows.
TEST(FormulaTemplates, NamesOnTheEdgeOfAddressesKeepTheirMeaning)
{
    const char* const names[] = {
        "A1", "a1", "$A$1", "A$1", "$A1", "XFD1", "XFE1048577", "ZZZZZZZ1",
        "AAAAAAA1",                  // seven letters: a column within 32 bits
        "MWLQKWU1", "MWLQKWV1",      // the last column within 32 bits, and the first past them
        "AAAAAAAA1",                 // eight letters: always past 32 bits
        "A4294967295", "A4294967296", "A99999999999999999999", "A0", "A00",
        "A000000000000000000000001", // many leading zeros: row 1
        "$$A1", "A$$1", "A1$", "$", "$1", "_A1", "A1_", "A_1", "A1.5", "A.1", "A1A", "1A1", "TRUE1",
    };
    std::vector<std::string> formulas;
    for (const char* name : names) {
        formulas.push_back(std::string(name) + "+1");
        formulas.push_back(std::string(name) + " (1)");
        formulas.push_back("SUM(" + std::string(name) + ":B2)+1");
    }
    formulas.push_back("A1+1");
    formulas.push_back("SUM(A1:B2)+1");
    formulas.push_back("B7 (1)");
    expect_same_trees_as_parsing(formulas);
}

// Plain decimals stand apart from the shape like addresses; other number
// runs (exponents and their digits, runs with two points or letters) stay
// in it. Formulas of one shape follow each other so that each gets its
// numbers, and only its own, in the places of the first one's.
TEST(FormulaTemplates, NumbersOfAShapeLandWhereTheirOwnTokensStand)
{
    expect_same_trees_as_parsing({
        "A1*5%+5", "A1*7%+3", "A1*5%+5",                  // a percent sign's 100 among the numbers
        "5%*100", "7%*3", "100%*5",                        // a number equal to the percent's 100
        "IF(A1>5,5,0)", "IF(A1>2,3,4)",                    // one number twice
        "A1+900000000000000", "A1+900000000000001", "A1+2", // numbers equal to the probes
        "1e+5+2", "1e+6+3", "1E-3*4", "2E-3*5", "1e5+1", "1e6+1",
        "A1e+5", "A2e+6", "x1e+5",                         // "e+" after a name
        "1.+.5", "2.+.25", "007+1", "1.2.3+1", "1..2", "1.5.", "5A", "6A",
        "123456789012345+1", "1234567890123456+1", "12345678901234567890123+1", "0.000000000000001+1",
        "\"a\"5", "\"b\"6", "A1:2", "B3:4", "(1)(2)", "(3)(4)", "1 2", "3 4", "-1^-2", "-3^-4",
        "SUM(1,2,3)/4", "SUM(5,6,7)/8", "LOG10(100)", "LOG10(1000)",
        // A number run that starts as the one before it but goes on.
        "A1+5", "A2+55", "A3+5", "A4+5.5", "A5+5", "A6+.5", "A7+5.", "A8+5",
    });
}

// Random formulas from pieces that make shapes collide often: addresses and
// near-addresses, names, calls, numbers with exponents, texts holding
// addresses, percent signs and white space.
TEST(FormulaTemplates, RandomFormulasGetTheTreesParsingGives)
{
    std::mt19937 random(7);
    const auto pick = [&random](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    const char* const columns[] = {"A", "b", "XFD", "AAAAAAAA", "$A", "Z"};
    const char* const rows[] = {"1", "$2", "0", "07", "4294967296", "12"};
    const char* const others[] = {"SUM(", "IF(", "A1(", "LOG10(", "TRUE", "foo", "1e3", "1E+2", "2.5", ".5",
        "1e", "\"A1\"", "\"\"", "%", ")", ",", "+", "-", "*", "^", "&", "<=", "=", ":", " ", "(", "1", "7", "1.",
        "100", "900000000000000", "12345678901234567", "0.1", "1.2.3", "e", "E"};
    std::vector<std::string> formulas;
    for (int n = 0; n < 3000; ++n) {
        std::string f;
        const std::size_t pieces = 1 + pick(6);
        for (std::size_t p = 0; p < pieces; ++p) {
            if (pick(2) == 0) {
                f += columns[pick(std::size(columns))];
                f += rows[pick(std::size(rows))];
            } else {
                f += others[pick(std::size(others))];
            }
        }
        formulas.push_back(f);
    }
    // Each formula again, later, among the others.
    for (int n = 0; n < 3000; ++n) {
        formulas.push_back(formulas[pick(formulas.size())]);
    }
    expect_same_trees_as_parsing(formulas);
}

} // namespace
} // namespace zellix
