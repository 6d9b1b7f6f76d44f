#include "grid/grid_selection.hpp"

namespace zellix {

void select_cell(GridView& view, std::uint32_t col, std::uint32_t row)
{
    grow_extent(view, std::uint64_t{col} + grid_metrics::spare_cols, std::uint64_t{row} + grid_metrics::spare_rows);
    view.saved_ranges.clear();
    view.current_range = SelectionRange::cell(col, row);
    view.editor.reset();
    view.point_ref_start.reset();
    view.point_dragging = false;
    ensure_active_visible(view);
    view.needs_redraw = true;
}

} // namespace zellix
