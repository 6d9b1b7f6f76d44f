/*
 * Tests the sheet evaluator end to end. Single formulas go through eval_in, whole sheets through
 * evaluate_sheet_values, and chosen visiting orders through new_eval_context and
 * recalculate_in_order. Values are compared as describe strings, so each check pins the kind
 * (number, quoted text, error, empty, absent) as well as the value. Cases cover coercion, error
 * precedence, shared parse trees, repeated function names, cycles, order independence, deep chains
 * kept off the stack and the text bound.
 */
#include "formula/evaluator.hpp"

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/a1.hpp"
#include "formula/text_limit.hpp"
#include "test_support.hpp"

namespace zellix {
namespace {

using testing::describe;
using testing::eval_in;
using testing::on_small_stack;
using testing::sheet_of;
using testing::value_at;

TEST(Evaluator, OperatorsAndReferences)
{
    struct Case {
        const char* formula;
        const char* expected;
    };
    // The sheet holds A1=1, B1=2, A2=3 and B2=4, so A1:B2 sums to 10 with its corners in either
    // order, while a bare range is #VALUE!. When two operands fail, the left one's error is kept,
    // as the two orderings of 1/0 and "a"+1 show.
    const Case cases[] = {
        {"=A9+1", "1"}, // a cell without stored text is empty
        {"=A9&\"x\"", "\"x\""},
        {"=A9=0", "TRUE"},
        {"=1&2", "\"12\""},
        {"=TRUE&\"\"", "\"TRUE\""},
        {"=A1:B2", "#VALUE!"},
        {"=SUM(A1:B2)", "10"},
        {"=SUM(B2:A1)", "10"},
        {"=SUM(A1:B2+1)", "#VALUE!"},
        {"=1/0", "#DIV/0!"},
        {"=1/-0", "#DIV/0!"},
        {"=1/0+foo", "#NAME?"}, // the parse error wins
        {"=(1/0)+(\"a\"+1)", "#DIV/0!"},
        {"=(\"a\"+1)+(1/0)", "#VALUE!"},
        {"=\"a\"+1", "#VALUE!"},
        {"=\" 2 \"*3", "6"},
        {"=-\"3\"", "-3"},
        {"=+\"x\"", "#VALUE!"},
        {"=-TRUE", "-1"},
        {"=-(1/0)", "#DIV/0!"},
        {"=2^1024", "inf"},
        {"=(-8)^(1/3)", "nan"},
        {"=FOO(1)", "#NAME?"},
        {"=sum(1,2)", "3"},
        {"=\"abc\"=\"ABC\"", "FALSE"},
        {"=10<\"9a\"", "TRUE"},
        {"=2-3-4", "-5"},
        {"=2^3^2", "512"},
        {"=A1*2+B1", "4"},
        // A deleted reference, written as "#REF!", is the reference error.
        {"=#REF!*2", "#REF!"},
        {"=SUM(A1,#REF!)", "#REF!"},
        {"=IFERROR(#REF!,A2)", "3"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(eval_in({{"A1", "1"}, {"B1", "2"}, {"A2", "3"}, {"B2", "4"}}, c.formula), c.expected)
            << c.formula;
    }
}

// Formulas of one shape share a parse tree within a pass; each must still
// get exactly the value it has when evaluated alone.
TEST(Evaluator, SharedParseTreesGiveEachFormulaItsOwnReferences)
{
    const testing::CellTexts data = {{"A1", "1"}, {"A2", "20"}, {"A3", "300"}, {"C1", "5"}};
    // The formulas come in pairs of one shape that differ in references, numbers, names or text,
    // such as A1+1 and A2+1 or LOG10 and LOG11. A value carried over from an earlier formula of
    // that shape would therefore differ from the one computed alone.
    const char* const formulas[] = {
        "=A1+1", "=A2+1", "=A3+1", "=a2 + 1", "=$A$1*2", "=$A$2*2", "=SUM(A1:A2)", "=SUM(A2:A3)",
        "=SUM(A3:A1)", "=LOG10(100)", "=LOG11(100)", "=\"A1\"&A1", "=\"A2\"&A2", "=1E2+A1", "=1E3+A2",
        "=1EA1+A2", "=A1 (1)", "=A1:A2", "=A1:foo", "=IF(A1>0,A2,A3)", "=IF(A2>0,A3,A1)", "=A1%", "=A2%",
        "=-A1^2", "=-A2^2", "=\"\x01\"&A1", "=\"\x01\"&A2", "=C1&A1", "=C1&A3",
        "=A1-C1", "=C1-A1", "=A2&C1", "=C1&A2",
    };
    // The data cells go in at their parsed addresses. Each formula goes in column index 7 (H), one
    // per row, so formula i lands at row i.
    std::vector<SheetCells::Entry> entries;
    for (const auto& [a1, raw] : data) {
        const auto at = parse_a1(a1);
        entries.push_back({{at->col, at->row}, std::string(raw)});
    }
    std::uint32_t row = 0;
    for (const char* f : formulas) {
        entries.push_back({{7, row++}, f});
    }
    const SheetValues values = evaluate_sheet_values(SheetCells::from_entries(std::move(entries)));
    row = 0;
    for (const char* f : formulas) {
        // Each value from the shared pass must describe the same as eval_in gives for that formula
        // alone over the same data.
        EXPECT_EQ(describe(*values.find({7, row++})), eval_in(data, f)) << f;
    }
}

// A pass remembers which family claimed each function name; calls of every
// family, nested and repeated, more names than it remembers, and names no
// family claims must still get the values they have alone.
TEST(Evaluator, RepeatedCallsKeepTheirValues)
{
    const testing::CellTexts data = {{"A1", "1"}, {"A2", "20"}, {"B1", "x"}};
    std::vector<std::string> formulas = {
        "=SUM(A1:A2)", "=IF(A1>0,SUM(A1,2),0)", "=ROUND(A2/3,1)", "=LEN(B1)&UPPER(B1)", "=VLOOKUP(1,A1:B2,2,0)",
        "=YEAR(45000)", "=FOO(1)", "=SUM(IF(1,2),ABS(-3),LEN(\"ab\"))", "=IFERROR(BAR(),LEN(B1))",
    };
    // These single-argument calls over A1 add 36 further names, including N1 and N2, so many names
    // pass through one evaluation.
    const char* const more[] = {"ABS", "SQRT", "INT", "SIGN", "EXP", "LN", "LOG10", "UPPER", "LOWER", "TRIM",
        "PROPER", "LEN", "CODE", "VALUE", "NOT", "COUNT", "COUNTA", "MIN", "MAX", "AVERAGE", "PRODUCT", "MEDIAN",
        "CHAR", "YEAR", "MONTH", "DAY", "HOUR", "MINUTE", "SECOND", "WEEKDAY", "AND", "OR", "XOR", "N1", "N2", "T"};
    for (const char* name : more) {
        formulas.push_back(std::string("=") + name + "(A1)");
    }
    const std::size_t once = formulas.size();
    // Appending the list again makes each formula recur after all the others, so every name is met
    // a second time later in the same pass.
    for (std::size_t i = 0; i < once; ++i) {
        formulas.push_back(formulas[i]);
    }
    std::vector<SheetCells::Entry> entries;
    for (const auto& [a1, raw] : data) {
        const auto at = parse_a1(a1);
        entries.push_back({{at->col, at->row}, std::string(raw)});
    }
    std::uint32_t row = 0;
    for (const std::string& f : formulas) {
        entries.push_back({{7, row++}, f});
    }
    const SheetValues values = evaluate_sheet_values(SheetCells::from_entries(std::move(entries)));
    row = 0;
    for (const std::string& f : formulas) {
        EXPECT_EQ(describe(*values.find({7, row++})), eval_in(data, f)) << f;
    }
}

TEST(Evaluator, SheetValuesHoldExactlyTheStoredCells)
{
    // B1 holds empty text and C1 only spaces, and both evaluate to empty. B2 stays text because a
    // leading space stops it from being a formula. A9 was never stored, so it reads absent and
    // counts as 0 in A2.
    const SheetCells cells = sheet_of({{"A1", "1"}, {"A2", "=A1+A9"}, {"B1", ""}, {"B2", " =1"}, {"C1", "  "}});
    const SheetValues values = evaluate_sheet_values(cells);
    EXPECT_EQ(values.size(), cells.size());
    EXPECT_EQ(value_at(values, "A2"), "1");
    EXPECT_EQ(value_at(values, "A9"), "absent");
    EXPECT_EQ(value_at(values, "B1"), "empty");
    EXPECT_EQ(value_at(values, "B2"), "\" =1\""); // not a formula: a leading space
    EXPECT_EQ(value_at(values, "C1"), "empty");
}

// The values share the cells' keys until either side adds or removes one.
TEST(Evaluator, ValuesAndCellsChangeTheirKeysApart)
{
    SheetCells cells = sheet_of({{"A1", "1"}, {"A3", "=A1*2"}, {"B2", "x"}});
    SheetValues values = evaluate_sheet_values(cells);
    const SheetValues copy = values;

    // {0,1} is A2 and {1,1} is B2; changing the cells after evaluation must leave the values
    // untouched.
    cells.insert_or_assign(CellAddress{0, 1}, "5");
    cells.erase(CellAddress{1, 1});
    EXPECT_EQ(values.size(), 3u);
    EXPECT_EQ(value_at(values, "B2"), "\"x\"");
    EXPECT_EQ(value_at(values, "A2"), "absent");

    // {2,8} is C9 and {0,0} is A1; this is the reverse direction, where changing the values must
    // leave copy and cells untouched.
    values.insert_or_assign(CellAddress{2, 8}, CellValue::number(7));
    values.erase(CellAddress{0, 0});
    EXPECT_EQ(value_at(values, "C9"), "7");
    EXPECT_EQ(value_at(values, "A3"), "2");
    EXPECT_EQ(value_at(copy, "A1"), "1");
    EXPECT_EQ(value_at(copy, "C9"), "absent");
    EXPECT_EQ(copy.size(), 3u);
    EXPECT_EQ(cells.size(), 3u);
    EXPECT_EQ(*cells.find(CellAddress{0, 1}), "5");
    EXPECT_EQ(cells.find(CellAddress{1, 1}), nullptr);

    // After the move, moved keeps all three keys, and the moved-from map is empty yet still
    // usable: one insert gives it exactly one key.
    SheetCells moved = std::move(cells);
    EXPECT_TRUE(cells.empty()); // a moved-from map holds nothing
    cells.insert_or_assign(CellAddress{3, 3}, "4");
    EXPECT_EQ(cells.keys().size(), 1u);
    EXPECT_EQ(moved.size(), 3u);
}

TEST(Evaluator, CyclesAreReportedAlongTheChain)
{
    const SheetValues values = evaluate_sheet_values(sheet_of({
        {"A1", "=A1"},
        {"B1", "=C1+1"},
        {"C1", "=B1+1"},
        {"D1", "=B1*2"},         // reaches into the cycle
        {"E1", "=IFERROR(F1,7)"}, // absorbs it
        {"F1", "=E1"},
        {"G1", "=IF(TRUE,1,G1)"}, // a branch not taken never evaluates
    }));
    EXPECT_EQ(value_at(values, "A1"), "#CYCLE!");
    EXPECT_EQ(value_at(values, "B1"), "#CYCLE!");
    EXPECT_EQ(value_at(values, "C1"), "#CYCLE!");
    EXPECT_EQ(value_at(values, "D1"), "#CYCLE!");
    // E1 is reached first: F1 sees E1 on the chain and keeps #CYCLE!, which
    // E1 absorbs.
    EXPECT_EQ(value_at(values, "E1"), "7");
    EXPECT_EQ(value_at(values, "F1"), "#CYCLE!");
    EXPECT_EQ(value_at(values, "G1"), "1");
}

TEST(Evaluator, ValuesDoNotDependOnTheVisitingOrder)
{
    const SheetCells cells = sheet_of({{"A1", "1"}, {"A2", "=A1+1"}});
    // Each order runs in a fresh context; visiting A2 before A1 must still give A2 = 2.
    for (const auto& order : {std::vector<CellAddress>{{0, 0}, {0, 1}}, std::vector<CellAddress>{{0, 1}, {0, 0}}}) {
        EvalContext ctx = new_eval_context(cells);
        const SheetValues values = recalculate_in_order(ctx, order);
        EXPECT_EQ(value_at(values, "A1"), "1");
        EXPECT_EQ(value_at(values, "A2"), "2");
    }
}

// Random sheets over a 6x8 block: numbers, texts, and formulas that use
// operators, ranges and conditionals over other cells of the block.
std::vector<SheetCells::Entry> random_sheet(std::mt19937& rng, bool acyclic)
{
    const std::uint32_t cols = 6;
    const std::uint32_t rows = 8;
    std::vector<SheetCells::Entry> entries;
    // ref picks a random address in the block. For an acyclic sheet it limits rows to the current
    // one and, within the current row, to earlier columns; at column 0 the current row is
    // impossible, so it drops to the row above. For example, at column 3 of row 2, choosing row 2
    // forces the column to 0, 1 or 2.
    const auto ref = [&](std::uint32_t limit_col, std::uint32_t limit_row) {
        // In an acyclic sheet a formula references only cells before it in
        // row-major order.
        std::uint32_t c = rng() % cols;
        std::uint32_t r = rng() % rows;
        if (acyclic) {
            r = rng() % (limit_row + 1);
            if (r == limit_row && limit_col == 0) {
                r = limit_row - 1;
            } else if (r == limit_row) {
                c = rng() % limit_col;
            }
        }
        return format_a1(c, r);
    };
    for (std::uint32_t r = 0; r < rows; ++r) {
        for (std::uint32_t c = 0; c < cols; ++c) {
            const unsigned kind = rng() % 10;
            std::string raw;
            // Kinds 0-1 leave the cell unstored, 2-3 give a number, 4 a text and 5-9 a formula.
            // The first cell of an acyclic sheet has nothing before it to reference, so it always
            // gets a number.
            const bool can_reference = !acyclic || r > 0 || c > 0;
            if (kind < 2) {
                continue;
            } else if (kind < 4 || !can_reference) {
                // rng() % 7 gives 0 to 6, so the numbers run from -2 to 4, and zeros feed the
                // divisions below.
                raw = std::to_string(static_cast<int>(rng() % 7) - 2);
            } else if (kind == 4) {
                raw = (rng() % 2) ? "x" : "TRUE";
            } else {
                switch (rng() % 6) {
                case 0:
                    raw = "=" + ref(c, r) + "+" + ref(c, r);
                    break;
                case 1:
                    // A range may reach later cells, so acyclic sheets use none.
                    raw = acyclic ? "=" + ref(c, r) + "*2" : "=SUM(" + ref(c, r) + ":" + ref(c, r) + ")";
                    break;
                case 2:
                    raw = "=IF(" + ref(c, r) + ">0," + ref(c, r) + ",\"n\")";
                    break;
                case 3:
                    raw = "=IFERROR(" + ref(c, r) + "&" + ref(c, r) + ",-1)";
                    break;
                case 4:
                    raw = "=COUNTIF(" + ref(c, r) + ",\">0\")+" + ref(c, r);
                    break;
                default:
                    raw = "=" + ref(c, r) + "/" + ref(c, r);
                    break;
                }
            }
            entries.push_back({{c, r}, raw});
        }
    }
    return entries;
}

// Describes the values in the order values() yields them, so comparing two results checks both the
// values and that order.
std::vector<std::string> all_values(const SheetValues& values)
{
    std::vector<std::string> out;
    for (const CellValue& v : values.values()) {
        out.push_back(describe(v));
    }
    return out;
}

TEST(Evaluator, RandomAcyclicSheetsGiveTheSameValuesInAnyOrder)
{
    // Each trial evaluates one random acyclic sheet plainly, then three more times in fresh
    // contexts over shuffled orders, and all four results must match.
    std::mt19937 rng(20261214);
    for (int trial = 0; trial < 200; ++trial) {
        const SheetCells cells = SheetCells::from_entries(random_sheet(rng, true));
        const std::vector<std::string> expected = all_values(evaluate_sheet_values(cells));
        // order starts as the stored keys, so every stored cell is visited; each shuffle permutes
        // the previous order in place.
        std::vector<CellAddress> order(cells.keys().begin(), cells.keys().end());
        for (int shuffle = 0; shuffle < 3; ++shuffle) {
            std::shuffle(order.begin(), order.end(), rng);
            EvalContext ctx = new_eval_context(cells);
            EXPECT_EQ(all_values(recalculate_in_order(ctx, order)), expected) << "trial " << trial;
        }
    }
}

// Suspending at every reference to an uncomputed formula, so that every
// chain is moved off the stack and its formulas evaluated again, must give
// exactly the values of plain recursion, cycles and absorbed cycles included.
TEST(Evaluator, SuspendedEvaluationKeepsTheRecursiveValues)
{
    std::mt19937 rng(7);
    for (int trial = 0; trial < 300; ++trial) {
        const SheetCells cells = SheetCells::from_entries(random_sheet(rng, false));
        std::vector<CellAddress> order(cells.keys().begin(), cells.keys().end());
        std::shuffle(order.begin(), order.end(), rng);
        EvalContext recursive = new_eval_context(cells);
        const std::vector<std::string> expected = all_values(recalculate_in_order(recursive, order));
        EvalContext suspending = new_eval_context(cells);
        // Only the budget differs from the recursive context, and both visit the same shuffled
        // order of a possibly cyclic sheet, so any difference comes from suspending.
        suspending.control.soft_budget = 0;
        EXPECT_EQ(all_values(recalculate_in_order(suspending, order)), expected) << "trial " << trial;
    }
}

TEST(Evaluator, ChainsAsLongAsTheGridStayOffTheStack)
{
    // Going down, A1 is 1 and each row adds 1 to the row above, so index rows-1 holds 1048576 and
    // index 524288 holds 524289. Going up, the last row is 1 and each row adds 1 to the next, so
    // index 0 holds 1048576 and index 524288 holds 1 + 1048575 - 524288 = 524288.
    constexpr std::uint32_t rows = 1048576;
    for (const bool downward : {true, false}) {
        std::vector<SheetCells::Entry> entries;
        entries.reserve(rows);
        for (std::uint32_t r = 0; r < rows; ++r) {
            const bool first = downward ? r == 0 : r == rows - 1;
            const std::string raw = first ? "1" : "=A" + std::to_string(downward ? r : r + 2) + "+1";
            entries.push_back({{0, r}, raw});
        }
        const SheetCells cells = SheetCells::from_entries(std::move(entries));
        SheetValues values;
        // Evaluating on a small stack means a chain this long completes only if it does not
        // recurse once per cell.
        on_small_stack([&] { values = evaluate_sheet_values(cells); });
        ASSERT_EQ(values.size(), rows);
        EXPECT_EQ(describe(values.value_at(downward ? rows - 1 : 0)), "1048576");
        EXPECT_EQ(describe(values.value_at(rows / 2)), downward ? "524289" : "524288");
    }
}

TEST(Evaluator, LongChainClosingOnItselfIsACycleThroughout)
{
    // Each row refers to the next, and the last row refers back to A1, closing one cycle of 200000
    // cells. B1 reaches into it through IFERROR, which turns #CYCLE! into 0, so B1 is 1.
    constexpr std::uint32_t rows = 200000;
    std::vector<SheetCells::Entry> entries;
    for (std::uint32_t r = 0; r < rows; ++r) {
        entries.push_back({{0, r}, "=A" + std::to_string(r == rows - 1 ? 1 : r + 2) + "+1"});
    }
    entries.push_back({{1, 0}, "=IFERROR(A1,0)+1"});
    const SheetCells cells = SheetCells::from_entries(std::move(entries));
    SheetValues values;
    on_small_stack([&] { values = evaluate_sheet_values(cells); });
    EXPECT_EQ(value_at(values, "A1"), "#CYCLE!");
    EXPECT_EQ(value_at(values, "A100000"), "#CYCLE!");
    EXPECT_EQ(value_at(values, "B1"), "1");
}

TEST(Evaluator, DeepFormulasStayOffTheStack)
{
    // sum_chain adds 10000 ones to 1, giving 10001. nested_calls wraps SUM 100 times, each adding
    // 1, giving 101. concat_chain appends "ab" 5000 times, giving 10000 bytes.
    std::string sum_chain = "=1";
    for (int i = 0; i < 10000; ++i) {
        sum_chain += "+1";
    }
    // Calls recurse natively; 100 levels fit the budget even in sanitizer
    // builds, whose frames are several times larger.
    std::string nested_calls = "1";
    for (int i = 0; i < 100; ++i) {
        nested_calls = "SUM(" + nested_calls + ",1)";
    }
    std::string concat_chain = "=\"\"";
    for (int i = 0; i < 5000; ++i) {
        concat_chain += "&\"ab\"";
    }
    const SheetCells cells = sheet_of({{"A1", sum_chain}, {"A2", "=" + nested_calls}, {"A3", concat_chain}});
    SheetValues values;
    on_small_stack([&] { values = evaluate_sheet_values(cells); });
    EXPECT_EQ(value_at(values, "A1"), "10001");
    EXPECT_EQ(value_at(values, "A2"), "101");
    EXPECT_EQ(values.value_at(2).as_text().size(), 10000u);
}

TEST(Evaluator, TextsStopGrowingAtTheBound)
{
    // Starting from the 2-byte text in A1, each row doubles the one above, so row index r holds
    // 2^(r+1) bytes until the bound stops it.
    std::vector<SheetCells::Entry> entries{{{0, 0}, "ab"}};
    for (std::uint32_t r = 1; r < 40; ++r) {
        entries.push_back({{0, r}, "=A" + std::to_string(r) + "&A" + std::to_string(r)});
    }
    const SheetValues values = evaluate_sheet_values(SheetCells::from_entries(std::move(entries)));
    // 2 * 2^14 = 32768 bytes is the longest text allowed; one doubling more
    // is #VALUE!, which then spreads down the column.
    EXPECT_EQ(values.value_at(14).as_text().size(), max_text_bytes);
    EXPECT_EQ(describe(values.value_at(15)), "#VALUE!");
    EXPECT_EQ(describe(values.value_at(39)), "#VALUE!");
}

TEST(Evaluator, EvaluateCellOutsideAPassComputesOnDemand)
{
    // A3 refers to itself, and (5,5) is not stored, so it reads empty.
    const SheetCells cells = sheet_of({{"A1", "2"}, {"A2", "=A1*3"}, {"A3", "=A3"}});
    EvalContext ctx = new_eval_context(cells);
    EXPECT_EQ(describe(evaluate_cell(ctx, 0, 1)), "6");
    EXPECT_EQ(describe(evaluate_cell(ctx, 0, 2)), "#CYCLE!");
    EXPECT_EQ(describe(evaluate_cell(ctx, 5, 5)), "empty");
    // Index 1 is A2 in key order, marked Done by the on-demand evaluation. Recalculating twice
    // afterwards must still give one value per stored cell, with A2 = 6.
    EXPECT_EQ(ctx.state[1], CellState::Done);
    const SheetValues first = recalculate(ctx);
    const SheetValues again = recalculate(ctx);
    ASSERT_EQ(again.size(), cells.size());
    EXPECT_EQ(testing::value_at(first, "A2"), "6");
    EXPECT_EQ(testing::value_at(again, "A2"), "6");
}

} // namespace
} // namespace zellix
