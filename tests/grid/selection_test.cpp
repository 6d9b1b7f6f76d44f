/*
 * Tests the grid selection calls on a fresh view from view_of: several ranges whose overlaps count
 * once, labels, whole columns and rows, select-all, moves and jumps of the active cell, and the
 * laid-out extent. Each test builds its own view and reaches the state it needs, either through
 * the selection calls or by setting current_range, saved_ranges and editor directly. It then
 * checks those fields or the counts, lists and labels read back from them. Addresses are column
 * first, then row, from zero, so {1, 2} is B3.
 */
#include "grid/grid_selection.hpp"
#include "grid_test_support.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace zellix {
namespace {

// Lists at most 1000 cells. When selected_cells gives no value, it returns an empty list, so such
// a result still compares as a plain list.
std::vector<CellAddress> cells_of(const GridView& view)
{
    const auto cells = selected_cells(view, 1000);
    return cells ? *cells : std::vector<CellAddress>{};
}

TEST(Selection, SeveralRangesCountOverlapsOnceAndListCellsAtTheirFirstPlace)
{
    GridView view = view_of();
    select_range(view, 0, 0, 0, 2);     // A1:A3
    add_selection_range(view, 1, 1, 1, 1); // B2
    EXPECT_EQ(selection_ranges(view).size(), 2u);
    EXPECT_EQ(selection_label(view), "4 cells");
    EXPECT_EQ(cells_of(view), (std::vector<CellAddress>{{0, 0}, {0, 1}, {0, 2}, {1, 1}}));

    // B3 to A2 covers A2, A3, B2 and B3, and only B3 is new. The count goes from 4 to 5, and B3 is
    // listed last because the list keeps each cell at its first appearance.
    add_selection_range(view, 1, 2, 0, 1); // B3 back to A2: overlaps both
    EXPECT_EQ(selected_cell_count(view), 5u);
    EXPECT_EQ(selection_label(view), "5 cells");
    EXPECT_EQ(cells_of(view), (std::vector<CellAddress>{{0, 0}, {0, 1}, {0, 2}, {1, 1}, {1, 2}}));
    EXPECT_EQ(selection_bounds(view), (CellRange{0, 0, 1, 2}));
    EXPECT_TRUE(cell_selected(view, 1, 2));
    EXPECT_FALSE(cell_selected(view, 1, 0));
}

TEST(Selection, TheCountAgreesWithTheListOverRandomOverlaps)
{
    // The fixed seed makes all 200 rounds repeat alike. Coordinates below 12 make overlaps
    // frequent and keep any selection under 144 cells, well within the cap of 1000.
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        GridView view = view_of();
        const int ranges = 1 + static_cast<int>(random() % 6);
        for (int i = 0; i < ranges; ++i) {
            const auto at = [&] { return static_cast<std::uint32_t>(random() % 12); };
            add_selection_range(view, at(), at(), at(), at());
        }
        // The count must equal the length of the deduplicated list; the failing round is printed.
        EXPECT_EQ(selected_cell_count(view), selected_cells(view, 1000)->size()) << round;
    }
}

TEST(Selection, LabelsNameTheCellOrTheRangeCorners)
{
    GridView view = view_of();
    select_cell(view, 2, 9);
    EXPECT_EQ(selection_label(view), "C10");
    // The anchor comes first and the active cell second. The label names the top-left and
    // bottom-right corners whichever of them is active.
    select_range(view, 3, 4, 1, 1); // anchor D5, active B2
    EXPECT_EQ(selection_label(view), "B2:D5");
    EXPECT_EQ(active_cell(view), (CellAddress{1, 1}));
}

TEST(Selection, AHugeSelectionIsCountedButNeverListed)
{
    GridView view = view_of();
    // 16384 columns by 1048576 rows is 2^34 cells, which is counted in 64 bits. Listing them is
    // refused at a cap of 16384.
    select_range(view, 0, 0, 16383, 1048575); // the whole grid
    EXPECT_EQ(selected_cell_count(view), std::uint64_t{16384} * 1048576);
    EXPECT_FALSE(selected_cells(view, 16384).has_value());
    // One column of 16384 rows sits exactly at the cap and is listed.
    select_range(view, 0, 0, 0, 16383);
    EXPECT_EQ(selected_cells(view, 16384)->size(), 16384u);
}

TEST(Selection, WholeColumnsAndRowsCoverTheExtent)
{
    GridView view = view_of();
    select_columns(view, 2, 3);
    // Columns C:D span the extent's 200 rows: the anchor sits at column 2, row 199, and the active
    // cell at column 3, row 0.
    EXPECT_EQ(view.current_range, (SelectionRange{2, 199, 3, 0}));
    EXPECT_TRUE(covers_whole_columns(view, view.current_range));
    EXPECT_FALSE(covers_whole_rows(view, view.current_range));
    select_rows(view, 5, 5);
    // Row 6 spans the extent's 48 columns, so the anchor is at column 47 and the active cell at
    // column 0.
    EXPECT_EQ(view.current_range, (SelectionRange{47, 5, 0, 5}));
    EXPECT_TRUE(covers_whole_rows(view, view.current_range));
}

TEST(Selection, SelectAllTakesTheUsedRangeAnchoredAtItsBottomRight)
{
    GridView view = view_of();
    select_all(view);
    // With no data, the used range is A1 alone.
    EXPECT_EQ(view.current_range, SelectionRange::cell(0, 0));
    give_cells(view, {{{1, 1}, "x"}, {{3, 6}, "y"}}); // B2, D7
    // An open editor and a second range are set up so the test can check that select_all drops
    // both.
    view.editor = CellEditor{"abc", {}, 0, 0};
    add_selection_range(view, 9, 9, 9, 9);
    select_all(view);
    // The data at B2 and D7 give B2:D7, anchored at D7 (3, 6) with B2 active.
    EXPECT_EQ(view.current_range, (SelectionRange{3, 6, 1, 1}));
    EXPECT_TRUE(view.saved_ranges.empty());
    EXPECT_FALSE(view.editor.has_value());
}

// Moves of the active cell from a start, on a sheet whose column B holds
// rows 3 to 5 and row 10, and whose row 4 holds columns C to E.
TEST(Selection, MovesAndJumpsOfTheActiveCell)
{
    enum class How { move, jump };
    const struct {
        CellAddress start;
        How how;
        int dcol;
        int drow;
        bool extend;
        SelectionRange expected;
    } cases[] = {
        // Plain moves clamp at the extent's edges (48 by 200).
        {{0, 0}, How::move, -1, 0, false, SelectionRange::cell(0, 0)},
        {{0, 0}, How::move, 0, -1, false, SelectionRange::cell(0, 0)},
        {{47, 199}, How::move, 1, 1, false, SelectionRange::cell(47, 199)},
        {{0, 195}, How::move, 0, 12, false, SelectionRange::cell(0, 199)}, // page down at the bottom
        {{0, 5}, How::move, 0, -12, false, SelectionRange::cell(0, 0)},    // page up at the top
        {{1, 1}, How::move, 1, 1, true, {1, 1, 2, 2}},                     // Shift keeps the anchor
        // Jumps over blanks stop at the next cell with data...
        {{1, 0}, How::jump, 0, 1, false, SelectionRange::cell(1, 2)},
        // ...from inside a run to its last cell...
        {{1, 2}, How::jump, 0, 1, false, SelectionRange::cell(1, 4)},
        {{1, 3}, How::jump, 0, 1, true, {1, 3, 1, 4}},
        // ...from a run's end over the blanks to the next data...
        {{1, 4}, How::jump, 0, 1, false, SelectionRange::cell(1, 9)},
        // ...and past the last data to the grid's last row, not the extent's.
        {{1, 9}, How::jump, 0, 1, false, SelectionRange::cell(1, grid_row_count - 1)},
        {{0, 0}, How::jump, 0, 1, true, {0, 0, 0, grid_row_count - 1}},
        {{1, 9}, How::jump, 0, -1, false, SelectionRange::cell(1, 4)},
        {{1, 2}, How::jump, 0, -1, false, SelectionRange::cell(1, 0)},
        // Along a row: B4 has data, and so do C4 to E4.
        {{1, 3}, How::jump, 1, 0, false, SelectionRange::cell(4, 3)},
        {{4, 3}, How::jump, 1, 0, false, SelectionRange::cell(grid_column_count - 1, 3)},
        {{4, 3}, How::jump, -1, 0, false, SelectionRange::cell(1, 3)},
        {{0, 3}, How::jump, 1, 0, false, SelectionRange::cell(1, 3)},
        {{0, 0}, How::jump, -1, 0, false, SelectionRange::cell(0, 0)},
    };
    for (const auto& c : cases) {
        GridView view = view_of();
        give_cells(view, {{{1, 2}, "a"}, {{1, 3}, "b"}, {{2, 3}, "c"}, {{3, 3}, "d"}, {{4, 3}, "e"},
                          {{1, 4}, "f"}, {{1, 9}, "g"}});
        view.current_range = SelectionRange::cell(c.start.col, c.start.row);
        // A saved range is pushed before each case so the test sees every move or jump clear the
        // extra ranges.
        view.saved_ranges.push_back(SelectionRange::cell(0, 0));
        if (c.how == How::move) {
            move_active_cell(view, c.dcol, c.drow, c.extend);
        } else {
            jump_active_cell(view, c.dcol, c.drow, c.extend);
        }
        EXPECT_EQ(view.current_range, c.expected)
            << c.start.col << "," << c.start.row << " by " << c.dcol << "," << c.drow;
        EXPECT_TRUE(view.saved_ranges.empty());
        // The active cell lies within the laid-out extent.
        EXPECT_LT(view.current_range.active_row, view.extent_rows);
        EXPECT_LT(view.current_range.active_col, view.extent_cols);
    }
}

TEST(Selection, ProgrammaticSelectionGrowsTheExtentAndScrollsTheActiveCellIntoSight)
{
    GridView view = view_of();
    select_range(view, 0, 0, 99, 499);
    // Selecting up to CV500 needs 100 columns and 500 rows; the extent grows past both, to 103 and
    // 507.
    EXPECT_EQ(view.extent_cols, 103u);
    EXPECT_EQ(view.extent_rows, 507u);
    const varo_ui::Rect active = cell_rect(view, 99, 499);
    const varo_ui::Rect area = grid_content_rect(view);
    // The active cell's right and bottom edges lie inside the content area, with 1e-9 allowed for
    // floating-point rounding.
    EXPECT_LE(active.x1, area.x1 + 1e-9);
    EXPECT_LE(active.y1, area.y1 + 1e-9);
}

TEST(Selection, CellAccessorsFallBackToNothingEmptyAndGeneral)
{
    GridView view = view_of();
    // A1 receives a raw input, a computed value and a format; B1 receives none of them.
    give_cells(view, {{{0, 0}, "=1/0"}}, {{{0, 0}, CellValue::error(ErrorKind::DivZero)}},
               {{{0, 0}, NumberFormat::percent()}});
    EXPECT_EQ(cell_raw_at(view, 0, 0), "=1/0");
    EXPECT_EQ(cell_value_at(view, 0, 0), CellValue::error(ErrorKind::DivZero));
    EXPECT_EQ(cell_format_at(view, 0, 0), NumberFormat::percent());
    // An unset cell reads as an empty raw input, no value, and the general format.
    EXPECT_EQ(cell_raw_at(view, 1, 0), "");
    EXPECT_FALSE(cell_value_at(view, 1, 0).has_value());
    EXPECT_EQ(cell_format_at(view, 1, 0), NumberFormat::general());
}

} // namespace
} // namespace zellix
