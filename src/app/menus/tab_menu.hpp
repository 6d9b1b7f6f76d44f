#pragma once
// The sheet-tab menu's command rows, declared once: what each runs and what
// it reads. Below the rows lies a line of colour swatches (clear, then one
// per tab colour).

#include "app/hit_boxes.hpp"

#include <array>
#include <string_view>

namespace zellix {

struct TabMenuRow {
    TabCommand command;
    std::string_view label;
    // Drawn in the error colour: the command removes something.
    bool destructive = false;
};

// The rows from top to bottom.
inline constexpr std::array<TabMenuRow, 6> tab_menu_rows{{
    {TabCommand::rename, "Rename"},
    {TabCommand::duplicate, "Duplicate"},
    {TabCommand::insert_after, "Insert sheet"},
    {TabCommand::move_left, "Move left"},
    {TabCommand::move_right, "Move right"},
    {TabCommand::remove, "Delete", true},
}};

// The row that runs `command`; none for the swatches' commands.
constexpr const TabMenuRow* tab_menu_row(TabCommand command)
{
    for (const TabMenuRow& row : tab_menu_rows) {
        if (row.command == command) {
            return &row;
        }
    }
    return nullptr;
}

} // namespace zellix
