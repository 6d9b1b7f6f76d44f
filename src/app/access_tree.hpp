#pragma once
// The window as assistive technology sees it: the toolbar, the name box and
// formula bar, the sheet tabs, the announced window of the grid and the
// chart and comment cards, each actionable node with its "zellix." id.

#include "app/hit_boxes.hpp"
#include "grid/grid_view.hpp"
#include "varo_ui/a11y.hpp"
#include "varo_ui/geometry.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zellix {

// One announced cell of the grid, for the current request only.
struct GridAccessCell {
    std::string raw;
    // The raw input under the formula view, else the value in its format;
    // empty when the cell shows nothing.
    std::string shown;
    varo_ui::Rect rect;
    std::uint32_t col = 0;
    std::uint32_t row = 0;
    bool selected = false;
};

// One announced row: its cells over the announced columns.
struct GridAccessRow {
    std::vector<GridAccessCell> cells;
    varo_ui::Rect rect;
    std::uint32_t row = 0;
};

// `window` consecutive indices of `count` around `centre`, clamped to the
// ends; none when `count` is 0.
std::vector<std::uint32_t> visible_window(std::uint32_t centre, std::uint32_t count, std::uint32_t window);

// The node of a toolbar button that opens a menu, the settings panel or
// AutoSum; nothing for any other button.
std::optional<varo_ui::a11y::AccessNode> toolbar_access_item(const ToolbarButton& button);

// The columns and rows announced: those on screen, or without room on
// screen 8 columns by 24 rows around the active cell.
std::vector<std::uint32_t> announced_columns(const GridView& view);
std::vector<std::uint32_t> announced_rows(const GridView& view);

// A cell's value as announced: the shown text, followed by its raw input
// when that differs; nothing for a cell that shows nothing.
std::optional<std::string> announced_cell_value(const GridAccessCell& cell);

} // namespace zellix
