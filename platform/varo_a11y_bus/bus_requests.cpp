/*
 * Turns the bus calls that ask the application to act into requests. request_for drops every call
 * outside the acting list before touching the snapshot, then finds the node, checks the call
 * against the interfaces node_interfaces gives it, and builds an activate, focus or set_text
 * request carrying a childless copy of a node. For EditableText calls, edited_text works out the
 * whole new text from the node's current value and the call's character offsets, so a set_text
 * request always holds the full replacement text. A call that names no action, child or offset the
 * node has yields no request.
 */
#include "varo_a11y_bus/bus_requests.hpp"

#include <algorithm>

#include "varo_a11y_bus/node_interfaces.hpp"
#include "varo_a11y_bus/table_model.hpp"

namespace varo_ui::a11y::bus {
namespace {

// The request carries only the node's own fields; its children are cleared from the copy.
AccessNode without_children(const AccessNode& node)
{
    AccessNode copy = node;
    copy.children.clear();
    return copy;
}

// The byte offset of character `offset` of UTF-8 `text`, clamped to its end.
std::size_t byte_offset(const std::string& text, std::int32_t offset)
{
    // Offsets are counted in characters and turned into bytes, e.g. "héllo" has 5 characters in 6
    // bytes, so offset 2 lands at byte 3, offset 9 clamps to 5 (byte 6) and offset -1 clamps to
    // byte 0.
    const glong count = g_utf8_strlen(text.c_str(), static_cast<gssize>(text.size()));
    const glong at = std::clamp<glong>(offset, 0, count);
    return static_cast<std::size_t>(g_utf8_offset_to_pointer(text.c_str(), at) - text.c_str());
}

// Supports only SetTextContents, InsertText and DeleteText; any other EditableText method gives
// none, so request_for answers with no request.
std::optional<std::string> edited_text(const AccessNode& node, std::string_view method, GVariant* parameters)
{
    std::string current = node.value.value_or("");
    // The g_utf8 offset functions expect valid UTF-8, so an invalid stored value is edited as if
    // it were empty.
    if (!g_utf8_validate(current.data(), static_cast<gssize>(current.size()), nullptr)) {
        current.clear();
    }
    if (method == "SetTextContents") {
        const gchar* text = nullptr;
        // "&s" borrows the string from the variant; it is copied into the returned string while
        // parameters is still alive.
        g_variant_get(parameters, "(&s)", &text);
        return std::string(text);
    }
    if (method == "InsertText") {
        gint32 position = 0;
        const gchar* text = nullptr;
        gint32 length = 0;
        g_variant_get(parameters, "(i&si)", &position, &text, &length);
        std::string inserted(text);
        // A negative length inserts the whole text; otherwise only its first `length` characters,
        // e.g. "abc" with length 2 inserts "ab", and a length past the end keeps all of it.
        if (length >= 0) {
            inserted.resize(byte_offset(inserted, length));
        }
        // The position is clamped too: inserting at 10 into "hi" appends.
        current.insert(byte_offset(current, position), inserted);
        return current;
    }
    if (method == "DeleteText") {
        gint32 start = 0;
        gint32 end = 0;
        g_variant_get(parameters, "(ii)", &start, &end);
        const std::size_t from = byte_offset(current, start);
        // A negative end deletes through the end of the text; an end before start deletes nothing
        // because `to` is held at `from`. For "hello", start 1 and end 3 leave "hlo".
        const std::size_t to = end < 0 ? current.size() : std::max(from, byte_offset(current, end));
        current.erase(from, to - from);
        return current;
    }
    return std::nullopt;
}

} // namespace

std::optional<BusRequest> request_for(const AccessSnapshot& snapshot, std::string_view object,
                                      std::string_view interface, std::string_view method, GVariant* parameters)
{
    // Most calls read: answered without looking further.
    const bool may_act = (interface == "org.a11y.atspi.Action" && method == "DoAction")
                         || (interface == "org.a11y.atspi.Component" && method == "GrabFocus")
                         || interface == "org.a11y.atspi.EditableText"
                         || (interface == "org.a11y.atspi.Selection" && method == "SelectChild");
    // Reading calls return here, before the object lookup.
    if (!may_act) {
        return std::nullopt;
    }
    const auto found = snapshot.by_object.find(std::string(object));
    if (found == snapshot.by_object.end()) {
        return std::nullopt;
    }
    const std::size_t index = found->second;
    const AccessNode& node = snapshot.nodes[index].node;
    const NodeInterfaces offered = node_interfaces(snapshot, index);
    if (interface == "org.a11y.atspi.Action" && method == "DoAction" && offered.action) {
        gint32 action = -1;
        g_variant_get(parameters, "(i)", &action);
        // Each node has at most one action, so only index 0 names it.
        if (action != 0) {
            return std::nullopt;
        }
        return BusRequest{RequestKind::activate, without_children(node), {}};
    }
    // Focus is requested for any node found, without checking the interfaces it offers.
    if (interface == "org.a11y.atspi.Component" && method == "GrabFocus") {
        return BusRequest{RequestKind::focus, without_children(node), {}};
    }
    if (interface == "org.a11y.atspi.EditableText" && offered.editable_text) {
        if (std::optional<std::string> text = edited_text(node, method, parameters)) {
            return BusRequest{RequestKind::set_text, without_children(node), std::move(*text)};
        }
        return std::nullopt;
    }
    if (interface == "org.a11y.atspi.Selection" && method == "SelectChild" && offered.selection) {
        gint32 child = -1;
        g_variant_get(parameters, "(i)", &child);
        if (child < 0) {
            return std::nullopt;
        }
        const auto at = static_cast<std::size_t>(child);
        if (node.role == Role::grid) {
            // The grid's children are its rows: the child is counted
            // among the table's cells, row by row.
            const std::optional<TableView> table = table_of(snapshot, index);
            // A grid with no columns is refused before the division below.
            if (!table || table->columns == 0) {
                return std::nullopt;
            }
            // The flat index maps to row at / columns and column at % columns, e.g. with 3 columns
            // child 7 is row 2, column 1.
            const std::optional<std::size_t> cell = table->cell(snapshot, at / table->columns, at % table->columns);
            if (!cell) {
                return std::nullopt;
            }
            // Choosing a grid cell becomes a focus request on the cell, not on the grid.
            return BusRequest{RequestKind::focus, without_children(snapshot.nodes[*cell].node), {}};
        }
        const std::vector<std::size_t>& children = snapshot.nodes[index].children;
        // Outside grids the child must have an action of its own; choosing it asks the application
        // to activate that child.
        if (at >= children.size() || action_name(snapshot, children[at]).empty()) {
            return std::nullopt;
        }
        return BusRequest{RequestKind::activate, without_children(snapshot.nodes[children[at]].node), {}};
    }
    return std::nullopt;
}

} // namespace varo_ui::a11y::bus
