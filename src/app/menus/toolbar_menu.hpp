#pragma once
// The toolbar's menus. Each is declared once, in its own file: the button
// that opens it, the names the access tree and automation know it by, the
// screenshot scene that shows it open, and its rows in order. The layout,
// the draw, the access tree, automation and the screenshot scenes read
// these tables; the commands the rows name are carried out by
// run_menu_command.

#include "app/hit_boxes.hpp"
#include "doc/effective_conventions.hpp"

#include <array>
#include <string_view>
#include <vector>

namespace zellix {

struct ToolbarMenuTable {
    ToolbarMenu menu;
    // The toolbar button that opens the menu, and its width before scaling.
    std::string_view button_label;
    double button_width = 0;
    // The open menu's width before scaling.
    double width = 0;
    // How the access tree announces the button, and the id automation
    // presses it by.
    std::string_view access_label;
    std::string_view access_description;
    std::string_view control_id;
    // The name of the screenshot scene that shows the menu open.
    std::string_view scene;
    // The rows from top to bottom; some follow the workbook's conventions.
    std::vector<MenuRow> (*rows)(const EffectiveConventions& conventions) = nullptr;
};

const ToolbarMenuTable& file_menu();
const ToolbarMenuTable& format_menu();
const ToolbarMenuTable& more_menu();

// Every toolbar menu, in the toolbar's order.
inline constexpr std::array<ToolbarMenu, 3> toolbar_menus{ToolbarMenu::file, ToolbarMenu::format, ToolbarMenu::more};

const ToolbarMenuTable& toolbar_menu_table(ToolbarMenu menu);

// What a row reads while the grid shows formulas or not.
std::string_view menu_row_label(const MenuRow& row, bool formula_view);

} // namespace zellix
