#include "app/zellix_app.hpp"

namespace zellix {

namespace {

// The toolbar buttons, the sheet tabs and the menus: laid out with the
// window's chrome.
void layout_chrome(ZellixApp&) {}

} // namespace

void ZellixApp::apply_layout(const varo_ui::layout::Layout& layout, varo_ui::Point origin)
{
    const double x0 = origin.x + static_cast<double>(layout.location.x);
    const double y0 = origin.y + static_cast<double>(layout.location.y);
    const double x1 = x0 + static_cast<double>(layout.size.width);
    const double y1 = y0 + static_cast<double>(layout.size.height);
    const double s = ui_scale;
    window_rect = {x0, y0, x1, y1};
    toolbar_rect = {x0, y0, x1, y0 + 44 * s};
    formula_bar_rect = {x0, y0 + 44 * s, x1, y0 + 84 * s};
    grid_area_rect = {x0, y0 + 84 * s, x1, y1 - 40 * s};
    grid.grid_rect = grid_area_rect;
    tab_strip_rect = {x0, y1 - 40 * s, x1, y1};
    const varo_ui::Rect& f = formula_bar_rect;
    name_box_rect = {f.x0 + 6 * s, f.y0 + 4 * s, f.x0 + 92 * s, f.y1 - 4 * s};
    fx_box_rect = {f.x0 + 92 * s, f.y0 + 4 * s, f.x0 + 130 * s, f.y1 - 4 * s};
    formula_text_rect = {f.x0 + 130 * s, f.y0 + 4 * s, f.x1 - 8 * s, f.y1 - 4 * s};
    clamp_scroll(grid);
    layout_chrome(*this);
}

} // namespace zellix
