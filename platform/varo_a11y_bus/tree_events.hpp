#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "varo_a11y_bus/access_snapshot.hpp"

// What changed between two published trees, as the events assistive
// technology listens for: a child added or removed, a name, description,
// text or value changed, the focus moved, a node selected or no longer.
namespace varo_ui::a11y::bus {

enum class EventKind {
    children_changed, // detail "add" or "remove", detail1 the child's index, data the child
    property_change,  // detail "accessible-name", "accessible-description" or "accessible-value", data the new text
    state_changed,    // detail the state's name, detail1 1 when it came on, 0 when it went off
    text_changed,     // detail "delete" or "insert", detail1 the offset, detail2 the length, data the text
    selection_changed, // on a grid or tab list whose selected items changed
};

// An object named in an event's data (a child added or removed).
struct ObjectData {
    std::string object;
    bool operator==(const ObjectData&) const = default;
};
using EventData = std::variant<std::monostate, std::string, ObjectData>;

struct TreeEvent {
    std::string object; // the object the event is about
    EventKind kind = EventKind::children_changed;
    std::string detail;
    std::int32_t detail1 = 0;
    std::int32_t detail2 = 0;
    EventData data;

    bool operator==(const TreeEvent&) const = default;
};

// The events that take a listener from `before` to `after`: removals
// first, then additions, then property changes (a changed value as its
// text deleted and inserted, then the value), then the focus (off on the
// old node, on on the new), then the selection (each node selected or no
// longer, then the grids and tab lists holding them). Nodes are matched by
// object name; a node that came or went is announced by its parent only.
std::vector<TreeEvent> tree_events(const AccessSnapshot& before, const AccessSnapshot& after);

} // namespace varo_ui::a11y::bus
