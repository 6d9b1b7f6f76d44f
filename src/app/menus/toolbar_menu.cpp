/*
 * Picks the table of each toolbar menu, and the label a row shows while the grid shows formulas.
 */
#include "app/menus/toolbar_menu.hpp"

namespace zellix {

const ToolbarMenuTable& toolbar_menu_table(ToolbarMenu menu)
{
    switch (menu) {
    case ToolbarMenu::file:
        return file_menu();
    case ToolbarMenu::format:
        return format_menu();
    case ToolbarMenu::more:
        // A value outside the switch's cases also gets the More table.
        break;
    }
    return more_menu();
}

std::string_view menu_row_label(const MenuRow& row, bool formula_view)
{
    return formula_view && !row.formula_view_label.empty() ? row.formula_view_label : row.label;
}

} // namespace zellix
