// The function table: every built-in function has one row, the parser
// resolves a call's name to it once, and a call is checked and its
// arguments evaluated as the row declares.

#include <string_view>
#include <variant>

#include <gtest/gtest.h>

#include "formula/builtin_functions.hpp"
#include "formula/parser.hpp"
#include "test_support.hpp"

namespace zellix {
namespace {

TEST(BuiltinFunctions, TheTableHoldsEachFunctionOnce)
{
    // The function sweep calls each of the 80 by name.
    EXPECT_EQ(builtin_functions().size(), 80u);
    for (const BuiltinFunction& row : builtin_functions()) {
        EXPECT_EQ(find_builtin_function(row.name), &row) << row.name;
    }
    // Names are matched exactly: the parser upper-cases them first.
    for (const std::string_view name : {"sum", "Sum", "", "SUM ", "SUMX", "FOO", "STDEV.S"}) {
        EXPECT_EQ(find_builtin_function(name), nullptr) << name;
    }
}

TEST(BuiltinFunctions, TheParserResolvesEachCall)
{
    const auto call_of = [](std::string_view formula) {
        auto parsed = parse_formula(formula);
        EXPECT_TRUE(parsed.has_value()) << formula;
        return std::get<Expr::Call>(parsed->node).function;
    };
    EXPECT_EQ(call_of("sum(1,2)"), find_builtin_function("SUM"));
    EXPECT_EQ(call_of("If(TRUE,1)"), find_builtin_function("IF"));
    EXPECT_EQ(call_of("FOO(1)"), nullptr);
    EXPECT_EQ(call_of("TRUE()"), find_builtin_function("TRUE"));
}

TEST(BuiltinFunctions, RowsDeclareHowArgumentsAreEvaluated)
{
    const auto is_lazy = [](std::string_view name) {
        return std::holds_alternative<LazyArguments>(find_builtin_function(name)->arguments);
    };
    for (const std::string_view name : {"IF", "IFS", "IFERROR", "IFNA", "SWITCH", "CHOOSE", "SUM", "AND", "INDEX"}) {
        EXPECT_TRUE(is_lazy(name)) << name;
    }
    for (const std::string_view name : {"ABS", "MOD", "LEN", "MID", "DATE", "NOT", "PI", "TODAY"}) {
        EXPECT_FALSE(is_lazy(name)) << name;
    }
}

// A1 refers back to the cell under test (XFE1 reaches it through A1's
// formula only when the call evaluates that argument): an argument that is
// evaluated shows as #CYCLE!, one that is not leaves the call's own value.
TEST(BuiltinFunctions, CallsEvaluateOnlyTheArgumentsTheirRowsAllow)
{
    testing::expect_cases({{"A1", "=XFE1"}, {"B1", "2"}},
        {
            // A count the row refuses is its error, before any argument is evaluated.
            {"=NOT(1,A1)", "#ERROR!"},
            {"=MOD(A1)", "#ERROR!"},
            {"=MID(A1,1)", "#ERROR!"},
            {"=INDEX()", "#REF!"},
            {"=CHOOSE()", "#VALUE!"},
            {"=IF(A1)", "#ERROR!"},
            // Evaluated arguments: those past the row's count are never evaluated.
            {"=ABS(-2,A1)", "2"},
            {"=LEN(\"ab\",A1)", "2"},
            {"=DATE(2024,1,15,A1)", "45306"},
            {"=PI(A1)", "3.141592653589793"},
            {"=ABS(A1)", "#CYCLE!"},
            {"=MOD(7,A1)", "#CYCLE!"},
            // Lazy arguments: only those the function needs.
            {"=IF(TRUE,B1,A1)", "2"},
            {"=CHOOSE(1,B1,A1)", "2"},
            {"=ROUND(\"x\",A1)", "#VALUE!"},
            {"=SUM(1/0,A1)", "#DIV/0!"},
            // An unknown name is #NAME? when evaluated, after its left operand.
            {"=FOO(A1)", "#NAME?"},
            {"=1/0+FOO(1)", "#DIV/0!"},
            {"=IF(TRUE,1,FOO())", "1"},
        });
}

} // namespace
} // namespace zellix
