#pragma once

#include <cstddef>
#include <string_view>

#include "varo_a11y_bus/access_snapshot.hpp"

// Which bus interfaces a node's object offers besides Accessible and
// Component. They follow from the node's role, its control id and its
// place in the tree, never from what it shows at the moment: a screen
// reader asks for an object's interfaces once and keeps the answer, so a
// cell met empty while the workbook opens still has its text once it shows
// a value.
//
// | Role                                 | Interfaces                                  |
// |--------------------------------------|---------------------------------------------|
// | grid                                 | Text (its value), Table, Selection          |
// | tab list                             | Selection                                   |
// | cell of a grid row                   | Text, TableCell, Action "activate"          |
// | cell of a grid's header row          | Text                                        |
// | text input, search box (with an id)  | Text, EditableText, Action "activate"       |
// | button, tab, menu item, link, list   | Action "press" (focusable, with an id);     |
// |   item                               |   Text when it has a value                  |
// | switch, check box, radio button      | Action "toggle" (focusable, with an id)     |
// | label, status, heading, combo box    | Text                                        |
// | any other node                       | Text when it has a value                    |
//
// Every node also offers Accessible and Component; the application object
// offers Accessible and Application.
namespace varo_ui::a11y::bus {

struct NodeInterfaces {
    bool text = false;
    bool editable_text = false;
    bool action = false;
    bool table = false;
    bool table_cell = false;
    bool selection = false;
};

NodeInterfaces node_interfaces(const AccessSnapshot& snapshot, std::size_t index);

// The name of the node's one action, "press", "toggle" or "activate";
// empty when it has none.
std::string_view action_name(const AccessSnapshot& snapshot, std::size_t index);

// Whether the node is an input that accepts typing.
bool is_text_input(Role role);

} // namespace varo_ui::a11y::bus
