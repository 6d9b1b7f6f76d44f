/*
 * Reads and changes the view's selection, which is the current range plus the saved ranges kept
 * from earlier additive picks. Reading functions treat the selection as the union of all its
 * ranges, and the cell accessors fall back to nullopt, an empty string or the general format.
 * Changes that replace the current range go through set_current_range, which grows the laid-out
 * extent, closes the editor, scrolls the active cell into view and asks for a redraw. Keyboard
 * moves go through active_cell_moved, which clears the saved ranges and scrolls. Moves clamp to
 * the laid-out extent, while jumps follow occupied cells in raw_inputs and may reach the grid's
 * edge.
 */
#include "grid/grid_selection.hpp"

#include "base/a1.hpp"

#include <algorithm>
#include <limits>

namespace zellix {

using namespace grid_metrics;

// ---------------------------------------------------------------- reading

std::vector<SelectionRange> selection_ranges(const GridView& view)
{
    // The current range comes last, after the saved ones in the order they were added.
    std::vector<SelectionRange> out = view.saved_ranges;
    out.push_back(view.current_range);
    return out;
}

CellAddress active_cell(const GridView& view)
{
    return {view.current_range.active_col, view.current_range.active_row};
}

// The bounding box of all ranges, which may include cells that no range selects.
CellRange selection_bounds(const GridView& view)
{
    CellRange bounds = normalized_range(view.current_range);
    for (const SelectionRange& saved : view.saved_ranges) {
        const CellRange r = normalized_range(saved);
        bounds = {std::min(bounds.c0, r.c0), std::min(bounds.r0, r.r0), std::max(bounds.c1, r.c1),
                  std::max(bounds.r1, r.r1)};
    }
    return bounds;
}

bool range_contains_cell(const SelectionRange& range, std::uint32_t col, std::uint32_t row)
{
    const CellRange r = normalized_range(range);
    return col >= r.c0 && col <= r.c1 && row >= r.r0 && row <= r.r1;
}

bool cell_selected(const GridView& view, std::uint32_t col, std::uint32_t row)
{
    if (range_contains_cell(view.current_range, col, row)) {
        return true;
    }
    return std::any_of(view.saved_ranges.begin(), view.saved_ranges.end(),
                       [&](const SelectionRange& r) { return range_contains_cell(r, col, row); });
}

namespace {

std::uint64_t area(const CellRange& r)
{
    // Widened first so c1 - c0 + 1 cannot wrap when a range spans every uint32 column.
    return (std::uint64_t{r.c1} - r.c0 + 1) * (std::uint64_t{r.r1} - r.r0 + 1);
}

bool contains(const CellRange& r, std::uint64_t col, std::uint64_t row)
{
    return col >= r.c0 && col <= r.c1 && row >= r.r0 && row <= r.r1;
}

} // namespace

std::uint64_t selected_cell_count(const GridView& view)
{
    // A single range needs no union.
    if (view.saved_ranges.empty()) {
        return area(normalized_range(view.current_range));
    }
    // The union's area, slab by slab between the column borders of the
    // ranges: within a slab, the rows covered are the union of the row
    // spans of the ranges crossing it.
    std::vector<CellRange> ranges;
    std::vector<std::uint64_t> xs;
    for (const SelectionRange& range : selection_ranges(view)) {
        const CellRange r = normalized_range(range);
        ranges.push_back(r);
        // Each range adds its first column and one past its last as slab borders.
        xs.insert(xs.end(), {r.c0, std::uint64_t{r.c1} + 1});
    }
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    std::sort(ranges.begin(), ranges.end(), [](const CellRange& a, const CellRange& b) { return a.r0 < b.r0; });
    std::uint64_t total = 0;
    // Example: columns 0-1 rows 0-2 and columns 1-2 rows 1-4 give borders {0, 1, 2, 3}. Slab 0 has
    // 3 rows, slab 1 has rows 0-2 plus 3-4 for 5, and slab 2 has 4, a total of 12: the 6 + 8 cells
    // less the 2 that lie in both.
    for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
        std::uint64_t rows = 0;
        std::uint64_t covered_to = 0; // one past the last row counted
        for (const CellRange& r : ranges) {
            // Slab borders include every range's edges, so a range covers a slab wholly or not at
            // all, and testing the slab's first column is enough.
            if (r.c0 > xs[i] || std::uint64_t{r.c1} < xs[i]) {
                continue;
            }
            // Ranges come sorted by first row, so starting at covered_to counts only rows not yet
            // counted; a range wholly inside earlier ones adds nothing.
            const std::uint64_t from = std::max<std::uint64_t>(r.r0, covered_to);
            const std::uint64_t to = std::uint64_t{r.r1} + 1;
            if (to > from) {
                rows += to - from;
                covered_to = to;
            }
        }
        total += rows * (xs[i + 1] - xs[i]);
    }
    return total;
}

std::optional<std::vector<CellAddress>> selected_cells(const GridView& view, std::uint64_t max_cells)
{
    // The count is checked first, so a huge selection returns nullopt without building any list.
    if (selected_cell_count(view) > max_cells) {
        return std::nullopt;
    }
    const std::vector<SelectionRange> ranges = selection_ranges(view);
    std::vector<CellRange> seen;
    std::vector<CellAddress> out;
    for (const SelectionRange& range : ranges) {
        const CellRange r = normalized_range(range);
        // The loop counters are 64-bit so a range ending at the largest uint32 row or column still
        // stops.
        for (std::uint64_t row = r.r0; row <= r.r1; ++row) {
            for (std::uint64_t col = r.c0; col <= r.c1; ++col) {
                // A cell already inside an earlier range is skipped, so each cell appears once, in
                // range order and row by row within a range.
                const bool listed = std::any_of(seen.begin(), seen.end(),
                                                [&](const CellRange& s) { return contains(s, col, row); });
                if (!listed) {
                    out.push_back({static_cast<std::uint32_t>(col), static_cast<std::uint32_t>(row)});
                }
            }
        }
        seen.push_back(r);
    }
    return out;
}

// Several ranges give a count followed by " cells"; a single cell gives its A1 address, and a
// larger range gives two addresses joined by ':'.
std::string selection_label(const GridView& view)
{
    if (!view.saved_ranges.empty()) {
        return std::to_string(selected_cell_count(view)) + " cells";
    }
    const SelectionRange& range = view.current_range;
    if (range.anchor_col == range.active_col && range.anchor_row == range.active_row) {
        return format_a1(range.active_col, range.active_row);
    }
    const CellRange r = normalized_range(range);
    return format_a1(r.c0, r.r0) + ":" + format_a1(r.c1, r.r1);
}

bool covers_whole_columns(const GridView& view, const SelectionRange& range)
{
    const CellRange r = normalized_range(range);
    // Starting at row 0 and reaching the laid-out extent's last row or beyond counts as whole
    // columns.
    return r.r0 == 0 && std::uint64_t{r.r1} + 1 >= view.extent_rows;
}

bool covers_whole_rows(const GridView& view, const SelectionRange& range)
{
    const CellRange r = normalized_range(range);
    return r.c0 == 0 && std::uint64_t{r.c1} + 1 >= view.extent_cols;
}

// ---------------------------------------------------------------- cells

std::optional<CellValue> cell_value_at(const GridView& view, std::uint32_t col, std::uint32_t row)
{
    if (const CellValue* value = view.values->find({col, row})) {
        return *value;
    }
    return std::nullopt;
}

std::string cell_raw_at(const GridView& view, std::uint32_t col, std::uint32_t row)
{
    const std::string* raw = view.raw_inputs->find({col, row});
    return raw != nullptr ? *raw : std::string();
}

NumberFormat cell_format_at(const GridView& view, std::uint32_t col, std::uint32_t row)
{
    const NumberFormat* format = view.formats->find({col, row});
    return format != nullptr && !format->is_none() ? *format : NumberFormat::general();
}

// ---------------------------------------------------------------- changes

namespace {

void drop_editor(GridView& view)
{
    // Closing the editor also forgets any pointing reference and ends the gesture only when it is
    // a Pointing one.
    view.editor.reset();
    view.point_ref_start.reset();
    end_gesture_if<gesture::Pointing>(view.gesture);
}

// The current range becomes `range`; the extent grows around its larger
// corner, along the axes named (a whole column must not grow the rows it spans).
void set_current_range(GridView& view, SelectionRange range, bool grow_cols = true, bool grow_rows = true)
{
    // Each grown axis asks for room up to the larger corner plus spare_cols or spare_rows; an axis
    // not grown asks for 0.
    grow_extent(view, grow_cols ? std::uint64_t{std::max(range.anchor_col, range.active_col)} + spare_cols : 0,
                grow_rows ? std::uint64_t{std::max(range.anchor_row, range.active_row)} + spare_rows : 0);
    view.current_range = range;
    drop_editor(view);
    ensure_active_visible(view);
    view.needs_redraw = true;
}

// An empty extent gives 0 rather than wrapping to the largest value.
std::uint32_t last_index(std::uint32_t extent) { return extent == 0 ? 0 : extent - 1; }

std::uint32_t moved(std::uint32_t at, std::int64_t delta, std::uint32_t extent)
{
    const std::int64_t wanted = std::int64_t{at} + delta;
    // Example: at 2 with a delta of -5 wants -3 and stops at 0; a delta past the end stops at the
    // extent's last index.
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(wanted, 0, last_index(extent)));
}

} // namespace

void select_cell(GridView& view, std::uint32_t col, std::uint32_t row)
{
    view.saved_ranges.clear();
    set_current_range(view, SelectionRange::cell(col, row));
}

void select_range(GridView& view, std::uint32_t anchor_col, std::uint32_t anchor_row, std::uint32_t active_col,
                  std::uint32_t active_row)
{
    view.saved_ranges.clear();
    set_current_range(view, {anchor_col, anchor_row, active_col, active_row});
}

void add_selection_range(GridView& view, std::uint32_t anchor_col, std::uint32_t anchor_row,
                         std::uint32_t active_col, std::uint32_t active_row)
{
    view.saved_ranges.push_back(view.current_range);
    set_current_range(view, {anchor_col, anchor_row, active_col, active_row});
}

void select_columns(GridView& view, std::uint32_t anchor_col, std::uint32_t active_col)
{
    view.saved_ranges.clear();
    // The anchor is on the extent's last row and the active cell on row 0, so the range spans
    // whole columns with the active cell at the top; rows are not grown.
    set_current_range(view, {anchor_col, last_index(view.extent_rows), active_col, 0}, true, false);
}

void select_rows(GridView& view, std::uint32_t anchor_row, std::uint32_t active_row)
{
    view.saved_ranges.clear();
    // The anchor is on the extent's last column and the active cell in column 0 of active_row;
    // columns are not grown.
    set_current_range(view, {last_index(view.extent_cols), anchor_row, 0, active_row}, false, true);
}

void select_all(GridView& view)
{
    const SheetCells& raw = *view.raw_inputs;
    bool any = false;
    CellRange used{std::numeric_limits<std::uint32_t>::max(), std::numeric_limits<std::uint32_t>::max(), 0, 0};
    for (std::size_t i = 0; i < raw.size(); ++i) {
        // Cells whose raw text is empty count as unused.
        if (raw.value_at(i).empty()) {
            continue;
        }
        const CellAddress cell = raw.key_at(i);
        any = true;
        used = {std::min(used.c0, cell.col), std::min(used.r0, cell.row), std::max(used.c1, cell.col),
                std::max(used.r1, cell.row)};
    }
    // With no used cell the selection falls back to the first cell.
    if (!any) {
        select_cell(view, 0, 0);
        return;
    }
    // The anchor goes to the used area's bottom-right corner and the active cell to its top-left,
    // so the active cell starts at the first used corner.
    select_range(view, used.c1, used.r1, used.c0, used.r0);
}

namespace {

// After the active cell moved: without `extend` the anchor follows; the
// saved ranges go and the cell is scrolled into sight.
void active_cell_moved(GridView& view, bool extend)
{
    SelectionRange& range = view.current_range;
    // Without extend the range collapses to the active cell.
    if (!extend) {
        range.anchor_col = range.active_col;
        range.anchor_row = range.active_row;
    }
    view.saved_ranges.clear();
    ensure_active_visible(view);
    view.needs_redraw = true;
}

} // namespace

void move_active_cell(GridView& view, std::int64_t dcol, std::int64_t drow, bool extend)
{
    SelectionRange& range = view.current_range;
    range.active_col = moved(range.active_col, dcol, view.extent_cols);
    range.active_row = moved(range.active_row, drow, view.extent_rows);
    active_cell_moved(view, extend);
}

namespace {

// The occupied positions along the active cell's row or column, sorted.
std::vector<std::uint32_t> occupied_along(const SheetCells& raw, CellAddress at, bool vertical)
{
    std::vector<std::uint32_t> out;
    if (vertical) {
        for (std::size_t i = 0; i < raw.size(); ++i) {
            if (raw.key_at(i).col == at.col && !raw.value_at(i).empty()) {
                out.push_back(raw.key_at(i).row); // row-major keys: rows come sorted
            }
        }
        return out;
    }
    const auto keys = raw.keys();
    // Keys are sorted row-major, so the first key not before column 0 of the row starts that row's
    // run, and the loop stops when the row changes.
    auto it = std::lower_bound(keys.begin(), keys.end(), CellAddress{0, at.row}, row_major_less);
    for (; it != keys.end() && it->row == at.row; ++it) {
        if (!raw.value_at(static_cast<std::size_t>(it - keys.begin())).empty()) {
            out.push_back(it->col);
        }
    }
    return out;
}

// Where a jump from `from` in direction `step` (+1 or -1) stops, given the
// sorted occupied positions and the last position of the extent.
std::uint32_t jump_target(const std::vector<std::uint32_t>& occupied, std::uint32_t from, int step,
                          std::uint32_t last)
{
    // Negative positions are never occupied.
    const auto has = [&](std::int64_t p) {
        return p >= 0 && std::binary_search(occupied.begin(), occupied.end(), static_cast<std::uint32_t>(p));
    };
    const std::int64_t next = std::int64_t{from} + step;
    // A step off either end of 0..last leaves the position unchanged.
    if (next < 0 || next > last) {
        return from;
    }
    // Example with occupied {2, 3, 4, 8}: from 3 stepping +1 walks the run to 4, and from 4 the
    // next cell is empty, so the jump goes to 8. From 8 stepping -1 it goes back to 4, from 9
    // stepping +1 it goes to last, and from 2 stepping -1 it goes to 0.
    if (has(from) && has(next)) {
        // Walk the run: the occupied positions are consecutive in the list.
        auto it = std::lower_bound(occupied.begin(), occupied.end(), from);
        std::int64_t at = from;
        if (step > 0) {
            for (++it; it != occupied.end() && *it == at + 1; ++it) {
                at = *it;
            }
        } else {
            while (it != occupied.begin() && *(it - 1) == at - 1) {
                --it;
                at = *it;
            }
        }
        return static_cast<std::uint32_t>(std::min<std::int64_t>(at, last));
    }
    if (step > 0) {
        const auto it = std::upper_bound(occupied.begin(), occupied.end(), from);
        return it == occupied.end() ? last : std::min(*it, last);
    }
    const auto it = std::lower_bound(occupied.begin(), occupied.end(), from);
    return it == occupied.begin() ? 0 : *(it - 1);
}

} // namespace

void jump_active_cell(GridView& view, std::int32_t dcol, std::int32_t drow, bool extend)
{
    // Any nonzero drow makes the jump vertical, and only the sign sets the direction, so a delta
    // of 3 jumps exactly as a delta of 1 does.
    const bool vertical = drow != 0;
    const CellAddress at = active_cell(view);
    const std::vector<std::uint32_t> occupied = occupied_along(*view.raw_inputs, at, vertical);
    const int step = (vertical ? drow : dcol) > 0 ? 1 : -1;
    SelectionRange& range = view.current_range;
    // Past the last data the jump goes to the grid's edge, not the laid-out
    // extent's; the extent then grows to take the cell in.
    if (vertical) {
        range.active_row = jump_target(occupied, at.row, step, grid_row_count - 1);
    } else {
        range.active_col = jump_target(occupied, at.col, step, grid_column_count - 1);
    }
    // Both axes ask for spare cells past the new active cell, since the jump may have left the
    // laid-out extent.
    grow_extent(view, std::uint64_t{range.active_col} + spare_cols, std::uint64_t{range.active_row} + spare_rows);
    active_cell_moved(view, extend);
}

} // namespace zellix
