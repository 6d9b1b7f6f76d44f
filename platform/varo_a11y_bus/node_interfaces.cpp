/*
 * Decides from a node's role, control id, focusability and place in a grid which interfaces its
 * object offers beyond Accessible and Component, and names its one action. node_interfaces sets
 * the action flag from action_name and the table cell flag from cell_place, so what a node offers
 * always agrees with what action_name and the table answers report.
 */
#include "varo_a11y_bus/node_interfaces.hpp"

#include "varo_a11y_bus/table_model.hpp"

namespace varo_ui::a11y::bus {
namespace {

bool holds_text(Role role)
{
    switch (role) {
    case Role::grid:
    case Role::cell:
    case Role::column_header:
    case Role::row_header:
    case Role::text_input:
    case Role::search_box:
    case Role::combo_box:
    case Role::label:
    case Role::status:
    case Role::heading:
        return true;
    default:
        return false;
    }
}

} // namespace

bool is_text_input(Role role) { return role == Role::text_input || role == Role::search_box; }

std::string_view action_name(const AccessSnapshot& snapshot, std::size_t index)
{
    const AccessNode& node = snapshot.nodes[index].node;
    // Any node cell_place places in a grid gets "activate" whether or not it has an id or can take
    // focus.
    if (cell_place(snapshot, index)) {
        return "activate";
    }
    // Every other node needs both a control id and focusability to have an action.
    if (node.automation_id.empty() || !node.flags.focusable) {
        return {};
    }
    switch (node.role) {
    case Role::switch_button:
    case Role::check_box:
    case Role::radio_button:
        return "toggle";
    case Role::text_input:
    case Role::search_box:
    case Role::combo_box:
        return "activate";
    default:
        return "press";
    }
}

NodeInterfaces node_interfaces(const AccessSnapshot& snapshot, std::size_t index)
{
    const AccessNode& node = snapshot.nodes[index].node;
    NodeInterfaces interfaces;
    // A value alone is enough for Text, whatever the role.
    interfaces.text = node.value.has_value() || holds_text(node.role);
    // Editing needs a control id but, unlike an action, not focusability.
    interfaces.editable_text = is_text_input(node.role) && !node.automation_id.empty();
    interfaces.action = !action_name(snapshot, index).empty();
    interfaces.table = node.role == Role::grid;
    interfaces.table_cell = cell_place(snapshot, index).has_value();
    interfaces.selection = node.role == Role::grid || node.role == Role::tab_list;
    return interfaces;
}

} // namespace varo_ui::a11y::bus
