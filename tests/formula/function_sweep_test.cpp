// Every built-in function called with hostile arguments: each call gives a
// value, no text passes the bound, and nothing crashes (run under the
// sanitizers in CI).

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "base/a1.hpp"
#include "formula/cell_map.hpp"
#include "formula/evaluator.hpp"
#include "formula/text_limit.hpp"
#include "formula/values.hpp"
#include "test_support.hpp"

namespace zellix {
namespace {

// The size 80 must equal the count of names. More would not compile, and fewer would leave empty
// names at the end that the sweep would still call.
constexpr std::array<std::string_view, 80> function_names{
    "SUM", "PRODUCT", "AVERAGE", "MEDIAN", "MIN", "MAX", "COUNT", "COUNTA", "COUNTBLANK", "SUMIF", "COUNTIF",
    "AVERAGEIF", "COUNTIFS", "SUMIFS", "AVERAGEIFS",                                            // aggregates
    "IF", "IFS", "IFERROR", "IFNA", "SWITCH", "TRUE", "FALSE", "XOR", "AND", "OR", "NOT",      // logical
    "VLOOKUP", "HLOOKUP", "INDEX", "MATCH", "CHOOSE",                                           // lookup
    "ABS", "SQRT", "INT", "FLOOR", "SIGN", "EXP", "LN", "LOG10", "LOG", "PI", "ROUND", "ROUNDDOWN", "TRUNC",
    "ROUNDUP", "MOD", "POWER", "CEILING",                                                       // math
    "LEN", "UPPER", "LOWER", "TRIM", "PROPER", "LEFT", "RIGHT", "MID", "CONCAT", "CONCATENATE", "SUBSTITUTE",
    "REPLACE", "FIND", "SEARCH", "REPT", "VALUE", "EXACT", "CHAR", "CODE", "TEXTJOIN", "TEXT",  // text
    "DATE", "TIME", "TODAY", "NOW", "YEAR", "MONTH", "DAY", "HOUR", "MINUTE", "SECOND", "WEEKDAY", // date and time
};

// Column A holds the hostile values; A17 stays blank.
const std::vector<std::pair<std::string_view, std::string_view>> hostile_cells{
    {"A1", "=SQRT(-1)"},
    {"A2", "1e400"},
    {"A3", "-1e400"},
    {"A4", "1e300"},
    {"A5", "-1e300"},
    {"A6", "-0"},
    {"A7", "=1/0"},
    {"A8", "=FOO()"},
    {"A9", "=A1:foo"},
    {"A10", "=\"a\"+1"},
    {"A11", "=IFS()"},
    {"A12", "=MEDIAN()"},
    {"A13", "=A13"},
    {"A14", "=ABS()"},
    {"A15", "\xFF\xC3(\xE2\x82 \xF4\x90\x80\x80"},
    {"A16", "=\"\""},
    {"A18", "=REPT(\"ŉß\", 8000)"},
    {"A19", "1e18"},
    {"A20", "-4294967297"},
    {"A21", "TRUE"},
    {"A22", "=REPT(\"0.\", 10000)&REPT(\"%\", 10000)"},
    {"A23", "yyyy yy mmmm mmm dddd hh:mm:ss am/pm"},
    {"A24", "2147483648"},
};

// Yields 34 arguments: references to A1 through A24, including the blank A17, then 10 literals
// such as the whole grid A1:XFD1048576 and a malformed UTF-8 text. The loop bound 24 must reach
// the last row used in hostile_cells.
std::vector<std::string> hostile_arguments()
{
    std::vector<std::string> args;
    for (int row = 1; row <= 24; ++row) {
        args.push_back("A" + std::to_string(row));
    }
    for (const char* literal : {"A1:A24", "A1:XFD1048576", "\"\"", "1E+300", "-1E+300", "-0", "1/0", "-1E+18",
                                "4294967296", "\"\xC3\xFF\""}) {
        args.emplace_back(literal);
    }
    return args;
}

std::string call_text(std::string_view name, const std::vector<std::string>& args)
{
    // For example, MOD with arguments 2 and A7 gives =MOD(2,A7), and no arguments give =MOD().
    std::string formula = "=" + std::string(name) + "(";
    for (std::size_t i = 0; i < args.size(); ++i) {
        formula += (i == 0 ? "" : ",") + args[i];
    }
    return formula + ")";
}

// Calls of one function: every arity up to four with plain arguments, each
// hostile argument in each position among plain ones, and every argument
// hostile at once.
std::vector<std::string> sweep_formulas(std::string_view name, const std::vector<std::string>& hostile)
{
    // With 34 hostile arguments this yields 447 formulas per function. Arity 0 gives 1. Arity a
    // gives 1 plain call, 34·a single-position calls and, when a exceeds 1, 34 all-hostile calls:
    // 35, 103, 137 and 171 for arities 1 to 4. The first formula is always the bare call, which
    // the test reads at C1.
    std::vector<std::string> formulas;
    for (std::size_t arity = 0; arity <= 4; ++arity) {
        const std::vector<std::string> plain(arity, "2");
        formulas.push_back(call_text(name, plain));
        for (const std::string& h : hostile) {
            for (std::size_t p = 0; p < arity; ++p) {
                std::vector<std::string> args = plain;
                args[p] = h;
                formulas.push_back(call_text(name, args));
            }
            // At arity 1 the all-hostile call would repeat the single-position call just added, so
            // it is only made from arity 2 up.
            if (arity > 1) {
                formulas.push_back(call_text(name, std::vector<std::string>(arity, h)));
            }
        }
    }
    return formulas;
}

TEST(FunctionSweep, EveryFunctionGivesAValueForHostileArguments)
{
    const std::vector<std::string> hostile = hostile_arguments();
    for (const std::string_view name : function_names) {
        SCOPED_TRACE(name);
        const std::vector<std::string> formulas = sweep_formulas(name, hostile);
        std::vector<SheetCells::Entry> entries;
        for (const auto& [a1, raw] : hostile_cells) {
            // parse_a1's result is dereferenced without a check, so every name in hostile_cells
            // must be a valid A1 reference.
            const auto at = parse_a1(a1);
            entries.push_back({{at->col, at->row}, std::string(raw)});
        }
        // The calls go in column C, below the hostile values' rows too.
        for (std::size_t i = 0; i < formulas.size(); ++i) {
            // Column index 2 is C and rows are zero-based, so formula i lands in C(i+1), sharing
            // rows 1 to 24 with the hostile values in column A.
            entries.push_back({{2, static_cast<std::uint32_t>(i)}, formulas[i]});
        }
        const SheetValues values = evaluate_sheet_values(SheetCells::from_entries(std::move(entries)));

        // Each of the 23 hostile cells and each formula cell must yield a value; with 447 formulas
        // that is 470 values.
        ASSERT_EQ(values.size(), formulas.size() + hostile_cells.size());
        // The name is a function's: the call without arguments is not #NAME?.
        const CellValue* bare = values.find({2, 0});
        ASSERT_NE(bare, nullptr);
        // Other errors are allowed here, such as the #ERROR! that ABS gives with no arguments.
        EXPECT_FALSE(bare->is_error() && bare->as_error() == ErrorKind::NameError) << formulas[0];
        for (std::size_t i = 0; i < formulas.size(); ++i) {
            const CellValue* value = values.find({2, static_cast<std::uint32_t>(i)});
            ASSERT_NE(value, nullptr) << formulas[i];
            if (value->is_text()) {
                // Any text result must stay within max_text_bytes, even one built by REPT or
                // CONCAT from the long texts in A18 and A22.
                EXPECT_LE(value->as_text().size(), max_text_bytes) << formulas[i];
            }
        }
    }
}

TEST(FunctionSweep, DeeplyNestedCallsFitASmallStack)
{
    struct Nesting {
        const char* before; // the call up to its nested argument
        const char* after;  // the rest of the call
        const char* innermost;
        std::string expected;
    };
    // Each expected value is what the call settles on once it is applied to its own result. LEN
    // gives 3 once and then 1 at every level above, MOD keeps 2 after 100 mod 7, and CONCAT adds
    // one a per level to reach 100.
    const Nesting nestings[] = {
        {"ROUND(", ", 1)", "1.25", "1.3"},
        {"MOD(", ", 7)", "100", "2"},
        {"LEN(", ")", "\"abc\"", "1"},
        {"UPPER(", ")", "\"abc\"", "\"ABC\""},
        {"CONCAT(\"a\", ", ")", "\"\"", "\"" + std::string(100, 'a') + "\""},
        {"TEXTJOIN(\"\", TRUE, \"b\", ", ")", "\"\"", "\"" + std::string(100, 'b') + "\""},
        {"SUBSTITUTE(", ", \"a\", \"b\")", "\"aa\"", "\"bb\""},
        {"TEXT(", ", \"0.0\")", "2", "\"2.0\""},
        {"YEAR(DATE(", ", 1, 1))", "2024", "2024"},
    };
    std::vector<SheetCells::Entry> entries;
    for (std::uint32_t row = 0; const Nesting& n : nestings) {
        std::string formula = n.innermost;
        // The YEAR entry nests two calls per level, so 50 levels give the same 100 calls as the
        // other entries.
        const int depth = std::string_view(n.before).starts_with("YEAR") ? 50 : 100;
        for (int i = 0; i < depth; ++i) {
            // The formula is wrapped from the inside out. After one step the ROUND entry is
            // ROUND(1.25, 1), after two ROUND(ROUND(1.25, 1), 1).
            formula = n.before + formula + n.after;
        }
        entries.push_back({{0, row++}, "=" + formula});
    }
    const SheetCells cells = SheetCells::from_entries(std::move(entries));
    SheetValues values;
    // Evaluation runs inside testing::on_small_stack, so the 100-deep trees must be walked within
    // that helper's stack. The values are captured by reference and checked after it returns.
    testing::on_small_stack([&] { values = evaluate_sheet_values(cells); });
    ASSERT_EQ(values.size(), std::size(nestings));
    for (std::size_t i = 0; i < std::size(nestings); ++i) {
        EXPECT_EQ(testing::describe(values.value_at(i)), nestings[i].expected) << nestings[i].before;
    }
}

} // namespace
} // namespace zellix
