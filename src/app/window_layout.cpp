// The window's parts from the platform's layout: toolbar, formula bar, grid
// area and tab strip, then the toolbar buttons, the sheet tabs with the "+"
// button, and the open menus and panels.

#include "app/menu_commands.hpp"
#include "app/menus/command_buttons.hpp"
#include "app/menus/toolbar_menu.hpp"
#include "app/zellix_app.hpp"

#include "base/unicode_text.hpp"

#include <algorithm>

namespace zellix {

namespace {

// File and Format always; Sum and Doc settings when the toolbar has room,
// else a More menu that holds them.
void layout_toolbar_buttons(Chrome& chrome)
{
    const double s = chrome.ui_scale;
    const varo_ui::Rect& bar = chrome.toolbar_rect;
    const double top = bar.y0 + 6 * s;
    const double height = 32 * s;
    const double gap = 6 * s;
    double x = bar.x0 + 10 * s;
    auto& buttons = chrome.toolbar_buttons;
    buttons.clear();
    const auto menu_button = [&](const ToolbarMenuTable& menu) {
        buttons.push_back(make_toolbar_button(std::string(menu.button_label), x, menu.button_width * s, gap, height,
                                              top, std::nullopt, menu.menu));
    };
    menu_button(file_menu());
    menu_button(format_menu());
    if (bar.width() < 360 * s) {
        menu_button(more_menu());
    } else {
        for (const ToolbarCommandButton& button : toolbar_command_buttons()) {
            buttons.push_back(make_toolbar_button(std::string(button.label), x, button.width * s, gap, height, top,
                                                  button.command, std::nullopt));
        }
    }
}

// One tab per sheet, as wide as its name (within bounds), then "+".
void layout_sheet_tabs(ZellixApp& app)
{
    const double s = app.chrome.ui_scale;
    const varo_ui::Rect& strip = app.chrome.tab_strip_rect;
    const double top = strip.y0 + 4 * s;
    const double bottom = strip.y0 + 38 * s;
    double x = strip.x0 + 8 * s;
    app.chrome.tab_rects.clear();
    for (std::size_t i = 0; i < app.view.sheet_names.size(); ++i) {
        const double characters = static_cast<double>(text::scalar_count(app.view.sheet_names[i]));
        const double width = std::max(std::clamp(7.5 * characters + 26, 64.0, 180.0), 58 * s);
        app.chrome.tab_rects.push_back({{x, top, x + width, bottom}, i});
        x += width + 4 * s;
    }
    app.chrome.new_sheet_button_rect = {x, top, x + 30 * s, bottom};
}

} // namespace

void ZellixApp::apply_layout(const varo_ui::layout::Layout& layout, varo_ui::Point origin)
{
    const double x0 = origin.x + static_cast<double>(layout.location.x);
    const double y0 = origin.y + static_cast<double>(layout.location.y);
    const double x1 = x0 + static_cast<double>(layout.size.width);
    const double y1 = y0 + static_cast<double>(layout.size.height);
    const double s = chrome.ui_scale;
    chrome.window_rect = {x0, y0, x1, y1};
    chrome.toolbar_rect = {x0, y0, x1, y0 + 44 * s};
    chrome.formula_bar_rect = {x0, y0 + 44 * s, x1, y0 + 84 * s};
    chrome.grid_area_rect = {x0, y0 + 84 * s, x1, y1 - 40 * s};
    grid.grid_rect = chrome.grid_area_rect;
    chrome.tab_strip_rect = {x0, y1 - 40 * s, x1, y1};
    const varo_ui::Rect& f = chrome.formula_bar_rect;
    chrome.name_box_rect = {f.x0 + 6 * s, f.y0 + 4 * s, f.x0 + 92 * s, f.y1 - 4 * s};
    chrome.fx_box_rect = {f.x0 + 92 * s, f.y0 + 4 * s, f.x0 + 130 * s, f.y1 - 4 * s};
    chrome.formula_text_rect = {f.x0 + 130 * s, f.y0 + 4 * s, f.x1 - 8 * s, f.y1 - 4 * s};
    clamp_scroll(grid);
    layout_toolbar_buttons(chrome);
    layout_sheet_tabs(*this);
    layout_menus(chrome, effective_locale(view));
}

} // namespace zellix
