#pragma once
// The toolbar's buttons that run a command themselves, declared once: what
// each runs, what it reads and how wide it is, and the names the access tree
// and automation know it by. They follow the menus' buttons while the
// toolbar has room; a narrow toolbar shows the More menu instead.

#include "app/hit_boxes.hpp"

#include <span>
#include <string_view>

namespace zellix {

struct ToolbarCommandButton {
    MenuCommand command;
    std::string_view label;
    // The width before scaling.
    double width = 0;
    std::string_view access_label;
    std::string_view access_description;
    std::string_view control_id;
    // Drawn with the accent's tint: the toolbar's main action.
    bool accented = false;
};

// The buttons in the toolbar's order.
std::span<const ToolbarCommandButton> toolbar_command_buttons();

// The button that runs `command`; none when no button does.
const ToolbarCommandButton* toolbar_command_button(const MenuCommand& command);

// The button automation presses by `control_id`; none when no button has it.
const ToolbarCommandButton* toolbar_command_button_with_id(std::string_view control_id);

} // namespace zellix
