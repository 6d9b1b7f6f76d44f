// The Sum and Doc settings buttons.

#include "app/menus/command_buttons.hpp"

#include "app/control_ids.hpp"

#include <array>

namespace zellix {

std::span<const ToolbarCommandButton> toolbar_command_buttons()
{
    // The array is built once, on the first call. The span and the pointers the finders return
    // refer to this one static array, in toolbar order, Sum first.
    static const std::array<ToolbarCommandButton, 2> buttons{{
        {.command = menu_command::AutoSum{},
         .label = "Σ Sum",
         .width = 66,
         .access_label = "AutoSum",
         .access_description = "Insert a sum for the numeric run above the active cell",
         .control_id = control_ids::autosum,
         .accented = true},
        {.command = menu_command::DocumentSettings{},
         .label = "Doc settings",
         .width = 108,
         .access_label = "Document settings",
         .access_description = "Set workbook-wide currency, date, and time conventions",
         .control_id = control_ids::document_settings},
    }};
    return buttons;
}

const ToolbarCommandButton* toolbar_command_button(const MenuCommand& command)
{
    // A linear search comparing commands, where the first match wins; ToggleFormulas, for one,
    // gives nullptr.
    for (const ToolbarCommandButton& button : toolbar_command_buttons()) {
        if (button.command == command) {
            return &button;
        }
    }
    return nullptr;
}

const ToolbarCommandButton* toolbar_command_button_with_id(std::string_view control_id)
{
    // The same search, by exact, case-sensitive comparison of control ids.
    for (const ToolbarCommandButton& button : toolbar_command_buttons()) {
        if (button.control_id == control_id) {
            return &button;
        }
    }
    return nullptr;
}

} // namespace zellix
