// The More menu: the toolbar's own commands when it is too narrow to show
// them, and the formula view.

#include "app/menus/toolbar_menu.hpp"

namespace zellix {

namespace {

std::vector<MenuRow> more_rows(const EffectiveConventions&)
{
    return {
        {menu_command::AutoSum{}, "AutoSum"},
        {menu_command::DocumentSettings{}, "Document settings"},
        {menu_command::ToggleFormulas{}, "Show formulas", "Hide formulas"},
    };
}

} // namespace

const ToolbarMenuTable& more_menu()
{
    static const ToolbarMenuTable table{
        .menu = ToolbarMenu::more,
        .button_label = "More",
        .button_width = 64,
        .width = 190,
        .access_label = "More sheet actions",
        .access_description = "Open AutoSum, document settings, and formula-view actions",
        .control_id = "zellix.toolbar.more",
        .scene = "more",
        .rows = more_rows,
    };
    return table;
}

} // namespace zellix
