/*
 * Keeps the sheet view's layout in step with its inputs by turning column widths and row heights
 * into edge arrays, holding scroll offsets in range and growing the laid-out extent.
 * set_sheet_data swaps in new caches, then calls grow_extent, which rebuilds the edges through
 * relayout_grid only when the extent grew. set_grid_scale also rebuilds the edges and then trims
 * the scroll offsets. scroll_by and ensure_active_visible move the offsets and finish with
 * clamp_scroll.
 */
#include "grid/grid_view.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace zellix {

using namespace grid_metrics;

// The caches start empty rather than null, so every reader may dereference them from the start.
GridView::GridView()
    : values(std::make_shared<const SheetValues>()), raw_inputs(std::make_shared<const SheetCells>()),
      formats(std::make_shared<const SheetFormats>())
{
    // Edges must exist before any position, hit test or scroll limit is read.
    relayout_grid(*this);
}

namespace {

// The running sums of `extent` sizes, after a leading 0.
template <typename SizeOf>
void lay_out_edges(std::vector<double>& edges, std::uint32_t extent, SizeOf size_of)
{
    // The leading 0 makes edges[i] the left edge of column i; for example, three 108-wide columns
    // give 0, 108, 216, 324.
    edges.assign(1, 0.0);
    edges.reserve(std::size_t{extent} + 1);
    double sum = 0;
    for (std::uint32_t i = 0; i < extent; ++i) {
        sum += size_of(i);
        edges.push_back(sum);
    }
}

} // namespace

void relayout_grid(GridView& view)
{
    lay_out_edges(view.column_edges, view.extent_cols, [&](std::uint32_t col) { return column_width(view, col); });
    if (view.row_heights.empty()) {
        // The usual case: every row has the default height.
        const double height = row_height(view, 0);
        lay_out_edges(view.row_edges, view.extent_rows, [height](std::uint32_t) { return height; });
    } else {
        lay_out_edges(view.row_edges, view.extent_rows, [&](std::uint32_t row) { return row_height(view, row); });
    }
}

void clamp_scroll(GridView& view)
{
    // Without room the scroll maxima are not used, so the offsets are left as they are.
    if (!grid_has_room(view)) {
        return;
    }
    view.scroll_x = std::clamp(view.scroll_x, 0.0, max_scroll_x(view));
    view.scroll_y = std::clamp(view.scroll_y, 0.0, max_scroll_y(view));
}

void scroll_by(GridView& view, double dx, double dy)
{
    view.scroll_x += dx;
    view.scroll_y += dy;
    // A NaN or infinite delta resets the axis to 0; otherwise the clamp below would keep a
    // non-finite offset.
    if (!std::isfinite(view.scroll_x)) {
        view.scroll_x = 0;
    }
    if (!std::isfinite(view.scroll_y)) {
        view.scroll_y = 0;
    }
    clamp_scroll(view);
    view.needs_redraw = true;
}

void ensure_active_visible(GridView& view)
{
    if (!grid_has_room(view)) {
        return;
    }
    const varo_ui::Rect area = grid_content_rect(view);
    const double x = column_x(view, view.current_range.active_col);
    const double w = column_width(view, view.current_range.active_col);
    // A cell left of the view is aligned to the left edge, and one past the right edge to the
    // right edge; for example, x 500, width 108, area width 400 and scroll 0 give 608 > 400, so
    // scroll_x becomes 208.
    if (x < view.scroll_x) {
        view.scroll_x = x;
    } else if (x + w - view.scroll_x > area.width()) {
        view.scroll_x = x + w - area.width();
    }
    const double y = row_y(view, view.current_range.active_row);
    const double h = row_height(view, view.current_range.active_row);
    if (y < view.scroll_y) {
        view.scroll_y = y;
    } else if (y + h - view.scroll_y > area.height()) {
        view.scroll_y = y + h - area.height();
    }
    clamp_scroll(view);
}

void set_grid_scale(GridView& view, double value)
{
    const double scale = std::isfinite(value) ? std::clamp(value, 0.5, 4.0) : 1.0;
    // An unchanged scale skips the relayout.
    if (std::abs(scale - view.scale) <= std::numeric_limits<double>::epsilon()) {
        return;
    }
    view.scale = scale;
    view.layout_dirty = true;
    relayout_grid(view);
    // A smaller scale shrinks the content, so the offsets may now exceed the new maxima; they are
    // only lowered here.
    view.scroll_x = std::min(view.scroll_x, max_scroll_x(view));
    view.scroll_y = std::min(view.scroll_y, max_scroll_y(view));
}

void grow_extent(GridView& view, std::uint64_t cols, std::uint64_t rows)
{
    // Both stay within the sheet's grid, so they fit 32 bits.
    const auto new_cols = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(std::max<std::uint64_t>(view.extent_cols, cols), grid_column_count));
    const auto new_rows = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(std::max<std::uint64_t>(view.extent_rows, rows), grid_row_count));
    // Nothing grew, so the costly relayout is skipped.
    if (new_cols == view.extent_cols && new_rows == view.extent_rows) {
        return;
    }
    // max keeps the extent from ever shrinking.
    view.extent_cols = std::max(view.extent_cols, new_cols);
    view.extent_rows = std::max(view.extent_rows, new_rows);
    relayout_grid(view);
}

void set_sheet_data(GridView& view, std::shared_ptr<const SheetCells> raw_inputs,
                    std::shared_ptr<const SheetFormats> formats, std::shared_ptr<const SheetValues> values,
                    const std::vector<CellAddress>* changed_cells)
{
    // Null caches are replaced with empty ones, which keeps the view's caches non-null.
    view.raw_inputs = raw_inputs ? std::move(raw_inputs) : std::make_shared<const SheetCells>();
    view.formats = formats ? std::move(formats) : std::make_shared<const SheetFormats>();
    view.values = values ? std::move(values) : std::make_shared<const SheetValues>();
    const bool same_sheet = changed_cells != nullptr;
    std::uint64_t cols = 0;
    std::uint64_t rows = 0;
    if (same_sheet) {
        // The extent only grows, and it covers the cells before the change
        // already: of the cells now, only changed ones may lie beyond it.
        for (const CellAddress cell : *changed_cells) {
            const std::uint64_t needed = std::uint64_t{cell.col} + spare_cols;
            // Only changed cells that still hold a raw input count, so deleted cells do not widen
            // the extent; for example, a cell in column 50 with an extent of 48 gives 54 columns.
            if (needed > std::max<std::uint64_t>(view.extent_cols, cols) && view.raw_inputs->contains(cell)) {
                cols = needed;
            }
        }
    } else {
        // A different sheet has no earlier extent to trust, so every stored cell is scanned.
        for (const CellAddress cell : view.raw_inputs->keys()) {
            cols = std::max<std::uint64_t>(cols, std::uint64_t{cell.col} + spare_cols);
        }
    }
    if (!view.raw_inputs->empty()) {
        // Row-major keys: the last one has the largest row.
        rows = std::uint64_t{view.raw_inputs->keys().back().row} + spare_rows;
    }
    grow_extent(view, cols, rows);

    FitState& fit = view.fit;
    // Measuring everything replaces a change list that grows past a quarter of the values plus 64;
    // for example, 1000 values allow 314 listed cells.
    if (!same_sheet || fit.changed.size() + changed_cells->size() > view.values->size() / 4 + 64) {
        fit.measure_all = true;
        fit.changed.clear();
    } else if (!fit.measure_all) {
        fit.changed.insert(fit.changed.end(), changed_cells->begin(), changed_cells->end());
    }
    view.layout_dirty = true;
    view.needs_redraw = true;
}

} // namespace zellix
