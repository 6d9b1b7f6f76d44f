// Copy, cut and paste apart from the view: the copied text, the writes of a
// paste from the internal clipboard (moved references, repetitions, a cut
// moved) and from text (typed fields), and the bound on the cells of both.
#include "interchange/cell_clipboard.hpp"

#include "base/a1.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace zellix {
namespace {

// A sheet of raw inputs, their formats and values, read like the view's caches.
struct Cells {
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::pair<std::string, CellValue>> cells;
    std::map<std::pair<std::uint32_t, std::uint32_t>, NumberFormat> formats;

    void put(const char* a1, std::string raw, CellValue value, NumberFormat format = NumberFormat::general())
    {
        const auto at = parse_a1(a1).value();
        cells[{at.col, at.row}] = {std::move(raw), std::move(value)};
        formats[{at.col, at.row}] = format;
    }
    CopiedCellReader reader() const
    {
        return [this](std::uint32_t col, std::uint32_t row) {
            CopiedCell cell;
            if (auto it = cells.find({col, row}); it != cells.end()) {
                cell.raw = it->second.first;
                cell.value = it->second.second;
                cell.format = formats.at({col, row});
            }
            return cell;
        };
    }
};

ClipboardArea area(const char* from, const char* to)
{
    const auto a = parse_a1(from).value();
    const auto b = parse_a1(to).value();
    return {a.col, a.row, b.col, b.row};
}

std::map<std::string, std::string> by_cell(const PastePlan& plan)
{
    std::map<std::string, std::string> cells;
    for (const CellEdit& write : plan.writes) {
        cells[format_a1(write.col, write.row)] = write.raw;
    }
    return cells;
}

TEST(CellClipboard, CopyKeepsCellsAndPutsShownValuesAsTabSeparatedText)
{
    Cells sheet;
    sheet.put("A1", "=B1*2", CellValue::number(0.5), NumberFormat::percent());
    sheet.put("B1", "x\ty", CellValue::text("x\ty"));
    sheet.put("A2", "a", CellValue::text("line\r\nbreak"));
    auto copied = copy_cells(area("A1", "C2"), sheet.reader(), false);
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->text, "50.00%\tx y\t\nline  break\t\t");
    ASSERT_EQ(copied->rows.size(), 2u);
    ASSERT_EQ(copied->rows[0].size(), 3u);
    EXPECT_EQ(copied->rows[0][0], (ClipboardCell{"=B1*2", NumberFormat::percent()}));
    EXPECT_EQ(copied->rows[1][2], ClipboardCell{});
    EXPECT_FALSE(copied->cut);
}

TEST(CellClipboard, CopyPasteMovesReferencesAndRepeatsOverMultiples)
{
    Cells sheet;
    sheet.put("B2", "=A1", CellValue::number(0));
    CellClipboard one = copy_cells(area("B2", "B2"), sheet.reader(), false).value();
    auto at_c5 = plan_clipboard_paste(one, area("C5", "C5"));
    ASSERT_TRUE(at_c5);
    EXPECT_EQ(by_cell(*at_c5), (std::map<std::string, std::string>{{"C5", "=B4"}}));
    // One cell over A1:C3 fills all nine, each moved by its own distance.
    auto nine = plan_clipboard_paste(one, area("B2", "D4"));
    ASSERT_TRUE(nine);
    EXPECT_EQ(nine->writes.size(), 9u);
    EXPECT_EQ(by_cell(*nine)["D4"], "=C3");
    EXPECT_EQ(format_a1(nine->last_col, nine->last_row), "D4");

    Cells block;
    for (const char* a1 : {"A1", "B1", "A2", "B2"}) {
        block.put(a1, a1, CellValue::text(a1));
    }
    CellClipboard two = copy_cells(area("A1", "B2"), block.reader(), false).value();
    EXPECT_EQ(plan_clipboard_paste(two, area("A1", "D4"))->writes.size(), 16u);
    auto once = plan_clipboard_paste(two, area("A1", "C2"));
    EXPECT_EQ(once->writes.size(), 4u);
    EXPECT_EQ(format_a1(once->last_col, once->last_row), "B2");
    // Every write carries its format, general included.
    for (const CellEdit& write : once->writes) {
        EXPECT_EQ(write.format, NumberFormat::general());
    }
}

TEST(CellClipboard, CutMovesTheBlockClearingWhatItLeavesOnce)
{
    Cells sheet;
    for (const char* a1 : {"A1", "B1", "A2", "B2"}) {
        sheet.put(a1, std::string("=") + a1, CellValue::number(0));
    }
    CellClipboard cut = copy_cells(area("A1", "B2"), sheet.reader(), true).value();
    // A cut pastes once, even over a larger target, and keeps its texts.
    auto plan = plan_clipboard_paste(cut, area("B2", "E5"));
    ASSERT_TRUE(plan);
    EXPECT_EQ(by_cell(*plan), (std::map<std::string, std::string>{
                                  {"A1", ""}, {"B1", ""}, {"A2", ""}, {"B2", "=A1"}, {"C2", "=B1"}, {"B3", "=A2"},
                                  {"C3", "=B2"}}));
    EXPECT_EQ(plan->writes.size(), 7u);
}

TEST(CellClipboard, TextPasteTypesFieldsLineByLine)
{
    auto plan = plan_text_paste("12%\t\tx\r\n5\n", 1, 1, Currency::USD);
    ASSERT_TRUE(plan);
    ASSERT_EQ(plan->writes.size(), 4u);
    EXPECT_EQ(plan->writes[0], (CellEdit{"0.12", 1, 1, NumberFormat::percent()}));
    EXPECT_EQ(plan->writes[1], (CellEdit{"", 2, 1, NumberFormat::general()}));
    EXPECT_EQ(plan->writes[2].raw, "x");
    EXPECT_EQ(plan->writes[3], (CellEdit{"5", 1, 2, NumberFormat::general()}));
    // The last field of the last line; no empty row for the final line feed.
    EXPECT_EQ(format_a1(plan->last_col, plan->last_row), "B3");

    for (const char* empty : {"", "\n", "\r\n", "\r"}) {
        auto nothing = plan_text_paste(empty, 0, 0, Currency::USD);
        ASSERT_FALSE(nothing);
        EXPECT_EQ(nothing.error(), "Clipboard is empty");
    }
}

TEST(CellClipboard, CopyAndPasteAreBoundedByOneActionsCells)
{
    Cells empty;
    // 16,384 cells copy; one more, a whole column or the whole grid are
    // refused without reading a cell.
    EXPECT_TRUE(copy_cells({0, 0, 15, 1023}, empty.reader(), false));
    int reads = 0;
    const CopiedCellReader counting = [&](std::uint32_t, std::uint32_t) {
        ++reads;
        return CopiedCell{};
    };
    auto over = copy_cells({0, 0, 0, 16384}, counting, false);
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error(), "Too many cells to copy: 16385, at most 16384");
    EXPECT_EQ(copy_cells({0, 0, 0, 1048575}, counting, true).error(), "Too many cells to cut: 1048576, at most 16384");
    EXPECT_EQ(copy_cells({0, 0, 16383, 1048575}, counting, false).error(),
              "Too many cells to copy: 17179869184, at most 16384");
    EXPECT_EQ(reads, 0);

    // One cell over a whole column: a million writes are refused unbuilt.
    CellClipboard one = copy_cells({0, 0, 0, 0}, empty.reader(), false).value();
    EXPECT_EQ(plan_clipboard_paste(one, {2, 0, 2, 1048575}).error(), "Too many cells to paste: 1048576, at most 16384");
    EXPECT_EQ(plan_clipboard_paste(one, {0, 0, 0, 16383})->writes.size(), 16384u);
    // A cut of 16,384 cells pasted apart needs as many clearing writes.
    CellClipboard big_cut = copy_cells({0, 0, 0, 16383}, empty.reader(), true).value();
    EXPECT_EQ(plan_clipboard_paste(big_cut, {5, 0, 5, 0}).error(), "Too many cells to paste: 32768, at most 16384");

    const std::string fields(16383, '\t');
    EXPECT_EQ(plan_text_paste(fields, 0, 0, Currency::USD)->writes.size(), 16384u);
    EXPECT_EQ(plan_text_paste(fields + "\n", 0, 0, Currency::USD)->writes.size(), 16384u);
    EXPECT_EQ(plan_text_paste(fields + "\t", 0, 0, Currency::USD).error(),
              "Too many cells to paste: 16385, at most 16384");
}

} // namespace
} // namespace zellix
