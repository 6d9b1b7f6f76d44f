/*
 * Checks that SheetRecalc, after loading a sheet and applying batches of edits, keeps the same
 * values and display formats that a from-scratch evaluation of its own raw cells gives.
 * `contents_of` builds the loaded input, and `expect_like_a_whole_evaluation` is the shared oracle
 * every test calls after each load or update. The fixed tests pin the exact list of changed cells
 * an edit reports, including cycles. The random test drives many seeded sheets and edits through
 * the same oracle.
 */
#include "recalc/sheet_recalc.hpp"
#include "base/a1.hpp"
#include "cell_text/format_index.hpp"
#include "cell_text/result_format.hpp"
#include "formula/evaluator.hpp"

#include <gtest/gtest.h>

#include <random>

namespace zellix {
namespace {

// The sheet is always named "S", and it has no explicit formats unless some are given.
SheetContents contents_of(std::vector<SheetCells::Entry> raw, std::vector<SheetFormats::Entry> formats = {})
{
    return SheetContents{"S", SheetCells::from_entries(std::move(raw)), SheetFormats::from_entries(std::move(formats))};
}

// The values and display formats a whole read and evaluation gives.
void expect_like_a_whole_evaluation(const SheetRecalc& recalc, const std::string& step)
{
    // Labels every failure below with the step, so a failing random run names its sheet and step.
    SCOPED_TRACE(step);
    // The reference is computed from `recalc.raw()` itself, so the raw text SheetRecalc keeps is
    // taken as the truth; only its derived values are checked.
    const SheetValues whole = evaluate_sheet_values(*recalc.raw());
    ASSERT_EQ(recalc.values()->size(), whole.size());
    for (std::size_t i = 0; i < whole.size(); ++i) {
        // Compared position by position, so both value tables must hold the same cells in the same
        // order, not just the same set.
        ASSERT_TRUE(recalc.values()->key_at(i) == whole.key_at(i));
        ASSERT_EQ(recalc.values()->value_at(i), whole.value_at(i))
            << format_a1(whole.key_at(i).col, whole.key_at(i).row) << " " << recalc.raw()->value_at(i);
    }
    // Rebuilds a FormatIndex from the explicit formats SheetRecalc holds, so format inference
    // below sees the same inputs it should have seen.
    std::vector<CellFormatEntry> explicit_formats;
    for (std::size_t i = 0; i < recalc.formats()->size(); ++i) {
        explicit_formats.push_back(
            {recalc.formats()->key_at(i).col, recalc.formats()->key_at(i).row, recalc.formats()->value_at(i)});
    }
    const FormatIndex index(std::move(explicit_formats));
    for (std::size_t i = 0; i < recalc.raw()->size(); ++i) {
        const CellAddress cell = recalc.raw()->key_at(i);
        const std::string& raw = recalc.raw()->value_at(i);
        NumberFormat expected = NumberFormat::none();
        // A cell's own explicit format wins; otherwise a formula's format is inferred from its
        // text without the leading '='; otherwise there is none.
        if (const auto own = index.format_at(cell.col, cell.row)) {
            expected = *own;
        } else if (raw.starts_with('=')) {
            expected = infer_formula_result_format(raw.substr(1), index);
        }
        const NumberFormat* got = recalc.display_formats()->find(cell);
        // "None" must mean no entry at all in display_formats, not an entry holding none.
        if (expected.is_none()) {
            EXPECT_EQ(got, nullptr) << format_a1(cell.col, cell.row);
        } else {
            ASSERT_NE(got, nullptr) << format_a1(cell.col, cell.row);
            EXPECT_EQ(*got, expected) << format_a1(cell.col, cell.row);
        }
    }
}

TEST(SheetRecalc, AnEditEvaluatesTheFormulasThatReadIt)
{
    SheetRecalc recalc;
    recalc.load(contents_of({{{0, 0}, "1"},
                             {{0, 1}, "2"},
                             {{1, 0}, "=A1*10"},
                             {{1, 1}, "=SUM(A1:A5)"},
                             {{2, 0}, "=B1+B2"},
                             {{3, 0}, "unrelated"}}));
    EXPECT_EQ(recalc.values()->find({2, 0})->as_number(), 13);
    // With A1=5: B1=A1*10 gives 50, B2=SUM(A1:A5) gives 5+2=7, and C1=B1+B2 gives 57. Before the
    // edit these were 10, 3 and 13. The expected list fixes the reported order exactly, with C1
    // before B2, and leaves out the unrelated D1.
    const RecalcChanges changes = recalc.update(std::vector<CellContent>{{{0, 0}, "5", NumberFormat::general()}});
    EXPECT_EQ(changes.cells, (std::vector<CellAddress>{{0, 0}, {1, 0}, {2, 0}, {1, 1}}));
    EXPECT_EQ(recalc.values()->find({2, 0})->as_number(), 57);

    // A new cell inside a range, and a cell emptied.
    recalc.update(std::vector<CellContent>{{{0, 3}, "100", NumberFormat::general()}, {{0, 1}, "", NumberFormat::general()}});
    // A4=100 falls inside A1:A5 and A2 is emptied, so B2 becomes 5+100=105, and A2 then has no
    // value entry.
    EXPECT_EQ(recalc.values()->find({1, 1})->as_number(), 105);
    EXPECT_EQ(recalc.values()->find({0, 1}), nullptr);
    expect_like_a_whole_evaluation(recalc, "edited");

    // A format on a referenced cell changes what the formula shows.
    recalc.update(std::vector<CellContent>{{{0, 0}, "5", NumberFormat::percent()}});
    // A1 keeps its text and gains only a percent format. B1, which reads A1, then shows percent
    // even though its own text did not change.
    EXPECT_EQ(*recalc.display_formats()->find({1, 0}), NumberFormat::percent());
}

TEST(SheetRecalc, CyclesAreEvaluatedWhole)
{
    SheetRecalc recalc;
    // A1 and B1 read each other through IFERROR, so their values depend on evaluation order. They
    // are checked against a whole pass, not against fixed numbers.
    recalc.load(contents_of({{{0, 0}, "=IFERROR(B1,1)"}, {{1, 0}, "=A1+1"}}));
    // Order-dependent values: whatever a whole pass gives.
    expect_like_a_whole_evaluation(recalc, "loaded");
    const RecalcChanges changes = recalc.update(std::vector<CellContent>{{{5, 5}, "=C1", NumberFormat::general()}});
    // An edit to F6 that nothing reads reports only F6 itself.
    EXPECT_EQ(changes.cells, (std::vector<CellAddress>{{5, 5}}));
    expect_like_a_whole_evaluation(recalc, "after an edit elsewhere");
    // An edit that closes a cycle.
    SheetRecalc other;
    other.load(contents_of({{{0, 0}, "=B1"}, {{1, 0}, "3"}}));
    // Making B1 read A1 closes the cycle A1→B1→A1, so both cells are reported, A1 first.
    EXPECT_EQ(other.update(std::vector<CellContent>{{{1, 0}, "=A1", NumberFormat::general()}}).cells,
              (std::vector<CellAddress>{{0, 0}, {1, 0}}));
    expect_like_a_whole_evaluation(other, "cycle made");
}

std::string random_formula(std::mt19937& random)
{
    // Addresses use a column below 10 and a row below 30, the same grid the random sheets fill.
    // Two independent cells can form a range written backwards.
    const auto cell = [&] { return format_a1(random() % 10, random() % 30); };
    switch (random() % 10) {
    case 0:
        return "=" + cell() + "+" + cell();
    case 1:
        return "=SUM(" + cell() + ":" + cell() + ")";
    case 2:
        return "=VLOOKUP(" + cell() + ",A1:C30,2,0)";
    case 3:
        return "=IFERROR(" + cell() + "/" + cell() + ",\"-\")";
    case 4:
        return "=COUNTIF(" + cell() + ":" + cell() + ",\">3\")";
    case 5:
        // The row argument is 1 to 30, so it always lands inside A1:J30.
        return "=INDEX(A1:J30," + std::to_string(1 + random() % 30) + ",2)";
    case 6:
        return "=MAX(" + cell() + "," + cell() + ")*2";
    case 7:
        return "=" + cell() + "&" + cell();
    case 8:
        return "=TODAY()-" + cell();
    default:
        return "=ROUND(AVERAGE(" + cell() + ":" + cell() + "),1)";
    }
}

std::string random_raw(std::mt19937& random)
{
    // One in five is empty. That text is skipped when building a sheet, but in an edit it empties
    // the cell. Two in five are numbers from -20 to 79, one in five is a word from w0 to w3, and
    // one in five is a formula.
    switch (random() % 5) {
    case 0:
        return "";
    case 1:
        return "w" + std::to_string(random() % 4);
    case 2:
    case 3:
        return std::to_string(static_cast<int>(random() % 100) - 20);
    default:
        return random_formula(random);
    }
}

TEST(SheetRecalc, RandomEditsAgreeWithWholeEvaluations)
{
    // The fixed seed makes every run generate the same sheets and edits, so failures can be
    // reproduced.
    std::mt19937 random(11);
    for (int sheet = 0; sheet < 12; ++sheet) {
        std::vector<SheetCells::Entry> raw;
        for (int i = 0; i < 180; ++i) {
            std::string text = random_raw(random);
            if (!text.empty()) {
                raw.push_back({{static_cast<std::uint32_t>(random() % 10), static_cast<std::uint32_t>(random() % 30)},
                               std::move(text)});
            }
        }
        // B2 always has an explicit GBP currency format, so formulas that read B2 have a format to
        // inherit.
        std::vector<SheetFormats::Entry> formats{{{1, 1}, NumberFormat::currency(Currency::GBP)}};
        SheetRecalc recalc;
        recalc.load(contents_of(std::move(raw), std::move(formats)));
        expect_like_a_whole_evaluation(recalc, "sheet " + std::to_string(sheet));
        for (int step = 0; step < 40; ++step) {
            std::vector<CellContent> edits;
            // Each step applies one to three edits in a single update. One in six carries a
            // percent format.
            for (unsigned n = 1 + random() % 3; n > 0; --n) {
                CellContent content{{static_cast<std::uint32_t>(random() % 10), static_cast<std::uint32_t>(random() % 30)},
                                    random_raw(random), NumberFormat::general()};
                if (random() % 6 == 0) {
                    content.format = NumberFormat::percent();
                }
                // When the cell already has text, one in three edits keeps that text, so only its
                // format may change.
                if (const std::string* old = recalc.raw()->find(content.cell); old != nullptr && random() % 3 == 0) {
                    content.raw = *old; // a format change alone
                }
                edits.push_back(std::move(content));
            }
            recalc.update(edits);
            expect_like_a_whole_evaluation(recalc, "sheet " + std::to_string(sheet) + " step " + std::to_string(step));
            // Stops at the first failure rather than piling up traces from the remaining steps and
            // sheets.
            if (HasFailure()) {
                return;
            }
        }
    }
}

} // namespace
} // namespace zellix
