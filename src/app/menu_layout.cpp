// Where the open toolbar menu, its rows and the document-settings panel
// with its chips lie. Menus scale with the interface; the settings panel
// keeps its sizes and switches to a wider layout at large scales.

#include "app/menu_commands.hpp"
#include "app/menus/toolbar_menu.hpp"
#include "app/sheet_tabs.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace zellix {

namespace {

using varo_ui::Rect;

// Chips laid one after the other from `left`, wrapping before `right`.
struct ChipFlow {
    // Each chip's hit box goes into the chrome's doc_settings_items; left and right bound every
    // line, and height is one chip's height.
    Chrome& chrome;
    double left;
    double right;
    double height;
    double x = 0;
    double y = 0;
    // The bottom of the last line.
    double bottom = 0;

    static constexpr double gap = 6;

    void start_row(double top)
    {
        x = left;
        y = top;
        bottom = top + height;
    }
    void chip(DocSetting setting, std::uint8_t value, double width)
    {
        // The x > left test keeps a line's first chip in place even when it is wider than the
        // line, so no line stays empty.
        if (x > left && x + width > right) {
            x = left;
            y += height + gap;
            bottom = y + height;
        }
        chrome.doc_settings_items.push_back({{x, y, x + width, y + height}, setting, value});
        x += width + gap;
    }
};

// The width of a date or time chip in the normal layout: its text at 8 a
// character and 24 of padding, at least 48.
double word_chip_width(std::string_view label)
{
    // "ISO" gives 48, "Long" 56 and "24-hour" 80; "US" gives 40, which is raised to 48.
    return std::max(48.0, 8.0 * static_cast<double>(label.size()) + 24);
}

void layout_settings_panel(Chrome& chrome)
{
    const bool wide = chrome.ui_scale > 1.25;
    const Rect& w = chrome.window_rect;
    // The width lies between 300 and 440 (528 wide) and leaves 16 on each side where it can: a
    // window 400 wide gives 368, and one 300 wide gives 300.
    const double width = std::max(300.0, std::min(wide ? 528.0 : 440.0, w.width() - 32));
    const double half_height = wide ? 194 : 145;
    const varo_ui::Point centre = w.center();
    const Rect panel{centre.x - width / 2, centre.y - half_height, centre.x + width / 2, centre.y + half_height};
    chrome.doc_settings_panel_rect = panel;

    const double unset_width = wide ? 102 : 74;
    ChipFlow flow{chrome, panel.x0 + 116, panel.x1 - 20, wide ? 38.0 : 32.0};

    flow.start_row(panel.y0 + (wide ? 76 : 64));
    chrome.doc_settings_row_y[0] = flow.y;
    flow.chip(DocSetting::currency, currency_unset, unset_width);
    // In a 440 panel the lines are 304 long. The unset chip (74) and four 48 chips with 6 of gap
    // fit; the fifth would end at 344, so five chips wrap to a second line.
    for (std::uint8_t currency = 0; currency < 9; ++currency) {
        flow.chip(DocSetting::currency, currency, wide ? 58 : 48);
    }

    // Each row starts 18 below the last line of the row before it, so a wrapped row pushes the
    // later rows down.
    flow.start_row(flow.bottom + 18);
    chrome.doc_settings_row_y[1] = flow.y;
    flow.chip(DocSetting::date_format, date_format_unset, unset_width);
    static constexpr std::string_view date_styles[] = {"ISO", "US", "EU", "Long"};
    for (std::uint8_t style = 0; style < std::size(date_styles); ++style) {
        const double normal = word_chip_width(date_styles[style]);
        flow.chip(DocSetting::date_format, style, wide ? (style == 3 ? 80 : 62) : normal);
    }

    flow.start_row(flow.bottom + 18);
    chrome.doc_settings_row_y[2] = flow.y;
    flow.chip(DocSetting::time_format, time_format_unset, unset_width);
    flow.chip(DocSetting::time_format, 0, wide ? 102 : word_chip_width("24-hour"));
    flow.chip(DocSetting::time_format, 1, wide ? 102 : word_chip_width("12-hour"));
}

} // namespace

void layout_menu_items(Chrome& chrome, const Rect& anchor, const std::vector<MenuRow>& rows, double width)
{
    const double s = chrome.ui_scale;
    const Rect& w = chrome.window_rect;
    const double menu_w = std::max(1.0, std::min(width * s, w.width() - 8 * s));
    double left = anchor.x0;
    // At scale 1 in a window from 0 to 300, a menu 160 wide under an anchor at 250 would end at
    // 410, past 296, so it moves left to 136.
    if (left + menu_w > w.x1 - 4 * s) {
        left = w.x1 - 4 * s - menu_w;
    }
    // An anchor nearer the left edge than 4 (scaled) is moved in to that margin.
    left = std::max(left, w.x0 + 4 * s);
    const double top = anchor.y1 + 4;
    const double row_pitch = 34 * s;
    // There are 6 of padding above and below the rows, and each row is 34 high: nine rows at scale
    // 1 give 318.
    const Rect panel{left, top, left + menu_w, top + 12 * s + row_pitch * static_cast<double>(rows.size())};
    chrome.menu_panel_rect = panel;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const double y = top + 6 * s + row_pitch * static_cast<double>(i);
        // Rows are appended here; layout_menus empties the list first.
        chrome.menu_items.push_back({{panel.x0 + 6 * s, y, panel.x1 - 6 * s, y + row_pitch - 2}, rows[i]});
    }
}

void layout_menus(Chrome& chrome, const EffectiveConventions& conventions)
{
    // Every hit box is rebuilt from nothing, so a closed menu or panel keeps none.
    chrome.menu_items.clear();
    chrome.doc_settings_items.clear();
    chrome.menu_panel_rect = {};
    if (const std::optional<ToolbarMenu> open = chrome.open_menu()) {
        // When no button opens the menu, the anchor stays a default Rect.
        Rect anchor;
        for (const ToolbarButton& button : chrome.toolbar_buttons) {
            if (button.menu == open) {
                anchor = button.rect;
                break;
            }
        }
        const ToolbarMenuTable& table = toolbar_menu_table(*open);
        layout_menu_items(chrome, anchor, table.rows(conventions), table.width);
    }
    if (chrome.settings_open()) {
        layout_settings_panel(chrome);
    }
    if (chrome.tab_menu() != nullptr) {
        layout_tab_menu(chrome);
    }
}

void toggle_toolbar_menu(Chrome& chrome, ToolbarMenu menu, const EffectiveConventions& conventions)
{
    if (chrome.open_menu() == menu) {
        chrome.close_panels();
    } else {
        chrome.open_panel = menu;
    }
    layout_menus(chrome, conventions);
}

ToolbarButton make_toolbar_button(std::string label, double& x, double width, double gap, double height, double top,
                                  std::optional<MenuCommand> command, std::optional<ToolbarMenu> menu)
{
    // With x 8, width 56 and gap 4, the button runs from 8 to 64 and x is left at 68.
    ToolbarButton button{std::move(label), {x, top, x + width, top + height}, std::move(command), menu};
    x += width + gap;
    return button;
}

} // namespace zellix
