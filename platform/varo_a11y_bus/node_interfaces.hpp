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
// | Node                                         | Interfaces besides Accessible, Component      |
// |----------------------------------------------|-----------------------------------------------|
// | grid                                         | Text (its value), Table, Selection (cells)    |
// | tab list                                     | Selection (tabs)                              |
// | cell of a grid row below the header rows     | Text, TableCell, Action "activate"            |
// | cell of a grid's header row                  | Text                                          |
// | text input, search box                       | Text; with an id EditableText; focusable with |
// |                                              |   an id Action "activate"                     |
// | combo box                                    | Text; focusable with an id Action "activate"  |
// | switch, check box, radio button              | focusable with an id: Action "toggle"         |
// | label, status, heading, column/row header    | Text                                          |
// | any other role (button, tab, menu item, ...) | focusable with an id: Action "press"          |
// | any node with a value                        | Text                                          |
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
