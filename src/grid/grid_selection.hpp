#pragma once
// The selection of the sheet view and the cells it reads.
//
// The selection is the view's `saved_ranges` (kept by clicks with the
// add-range modifier) followed by its `current_range`; a cell is selected
// when some range holds it. A whole column is a range from the last
// laid-out row up to row 0, a whole row one from the last laid-out column
// back to column 0: both cover the view's extent, not the sheet's grid.
//
// Every change below drops the saved ranges unless it says otherwise,
// closes any open editor without committing it, scrolls the active cell
// into sight and sets `needs_redraw`.

#include "cell_text/number_format.hpp"
#include "formula/cell_map.hpp"
#include "formula/cell_value.hpp"
#include "grid/grid_view.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zellix {

// ---------------------------------------------------------------- reading the selection

// Every selection range: the saved ones, then the current one.
std::vector<SelectionRange> selection_ranges(const GridView& view);
// The cell that moves with the keyboard, gets the editor and names the
// selection in the name box.
CellAddress active_cell(const GridView& view);
// The rectangle covering every selection range.
CellRange selection_bounds(const GridView& view);
// Whether the range holds the cell (between its corners on both axes).
bool range_contains_cell(const SelectionRange& range, std::uint32_t col, std::uint32_t row);
bool cell_selected(const GridView& view, std::uint32_t col, std::uint32_t row);
// The number of distinct selected cells (overlaps counted once), without
// listing them.
std::uint64_t selected_cell_count(const GridView& view);
// Every selected cell once, at its first place: range by range (saved ones
// first), rows top to bottom, columns left to right. None when there are
// more than `max_cells`, so a whole column or the whole grid is refused
// before anything is listed.
std::optional<std::vector<CellAddress>> selected_cells(const GridView& view, std::uint64_t max_cells);
// The name-box text: "B3" for one cell, "A1:C4" for one range (top-left to
// bottom-right), "{n} cells" with the distinct count when saved ranges exist.
std::string selection_label(const GridView& view);
// The range spans every laid-out row (a whole-column selection) or every
// laid-out column (a whole-row selection).
bool covers_whole_columns(const GridView& view, const SelectionRange& range);
bool covers_whole_rows(const GridView& view, const SelectionRange& range);

// ---------------------------------------------------------------- the cells the view shows

// Copies from the active sheet's caches: the value (none when the cell has
// none), the raw input (empty when none), the format (general when none).
std::optional<CellValue> cell_value_at(const GridView& view, std::uint32_t col, std::uint32_t row);
std::string cell_raw_at(const GridView& view, std::uint32_t col, std::uint32_t row);
NumberFormat cell_format_at(const GridView& view, std::uint32_t col, std::uint32_t row);

// ---------------------------------------------------------------- changing the selection

// Selects one cell; the extent grows to keep 4 columns right of and 8 rows
// below it.
void select_cell(GridView& view, std::uint32_t col, std::uint32_t row);
// Selects the range from the anchor to the active cell; the extent grows as
// for select_cell around the larger corner.
void select_range(GridView& view, std::uint32_t anchor_col, std::uint32_t anchor_row, std::uint32_t active_col,
                  std::uint32_t active_row);
// The same, keeping the selection: the current range is first appended to
// the saved ranges.
void add_selection_range(GridView& view, std::uint32_t anchor_col, std::uint32_t anchor_row,
                         std::uint32_t active_col, std::uint32_t active_row);
// Whole columns from `anchor_col` to `active_col` (active cell on row 0),
// and whole rows from `anchor_row` to `active_row` (active cell in column 0).
void select_columns(GridView& view, std::uint32_t anchor_col, std::uint32_t active_col);
void select_rows(GridView& view, std::uint32_t anchor_row, std::uint32_t active_row);
// The used range (the box of every cell with a raw input), anchored at its
// bottom-right cell with the active cell at its top-left; A1 on an empty sheet.
void select_all(GridView& view);
// Moves the active cell by the deltas, clamped to the extent; without
// `extend` the anchor follows. The editor is left alone.
void move_active_cell(GridView& view, std::int64_t dcol, std::int64_t drow, bool extend);
// Moves the active cell along one axis to the edge of the data: from a cell
// with data whose neighbour has data, to the last cell of that run; else to
// the next cell with data, or to the grid's last row or column when there is
// none (the extent grows to take the cell in). Costs
// in proportion to the stored cells, never to the rows or columns crossed.
void jump_active_cell(GridView& view, std::int32_t dcol, std::int32_t drow, bool extend);

} // namespace zellix
