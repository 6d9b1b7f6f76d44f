/*
 * Compares two snapshots and produces the events that bring a listener from the first to the
 * second. It walks the nodes of `after`, matches each one in `before` by object name, and sorts
 * its differences into separate lists: removed and added children, property and value changes, and
 * selection. At the end these are joined in a fixed order, with the focus events placed after the
 * changes and before the selection. The application object's own child list is the snapshot's
 * front node. A node that is new or gone appears only as a child change of its parent.
 */
#include "varo_a11y_bus/tree_events.hpp"

#include <algorithm>
#include <limits>
#include <unordered_set>

#include <glib.h>

namespace varo_ui::a11y::bus {
namespace {

// Indices above int32 max are clamped so they fit the event's int32 fields.
std::int32_t event_index(std::size_t index)
{
    return index > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())
               ? std::numeric_limits<std::int32_t>::max()
               : static_cast<std::int32_t>(index);
}

// The object names of a node's children, or of the application object's
// one child (the top node) for `application_object`.
std::vector<std::string_view> child_objects(const AccessSnapshot& snapshot, const FlatNode* node)
{
    std::vector<std::string_view> objects;
    // A null node stands for the application object, whose only child is the front node. An empty
    // snapshot has no children at all.
    if (node == nullptr) {
        if (!snapshot.nodes.empty()) {
            objects.push_back(snapshot.nodes.front().object);
        }
        return objects;
    }
    for (const std::size_t child : node->children) {
        objects.push_back(snapshot.nodes[child].object);
    }
    return objects;
}

void child_changes(std::vector<TreeEvent>& removed, std::vector<TreeEvent>& added, std::string_view parent,
                   const std::vector<std::string_view>& before, const std::vector<std::string_view>& after)
{
    // Identical lists produce no events, which skips building the sets.
    if (before == after) {
        return;
    }
    // Membership is tested with sets, so a child that only moves produces no event. Example:
    // before [a,b,c] and after [a,c,d] give remove b at 1 and add d at 2.
    const std::unordered_set<std::string_view> old_set(before.begin(), before.end());
    const std::unordered_set<std::string_view> new_set(after.begin(), after.end());
    // Removal indices are positions in the old list, and addition indices are positions in the new
    // one.
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (!new_set.contains(before[i])) {
            removed.push_back({std::string(parent), EventKind::children_changed, "remove", event_index(i), 0,
                               ObjectData{std::string(before[i])}});
        }
    }
    for (std::size_t i = 0; i < after.size(); ++i) {
        if (!old_set.contains(after[i])) {
            added.push_back({std::string(parent), EventKind::children_changed, "add", event_index(i), 0,
                             ObjectData{std::string(after[i])}});
        }
    }
}

std::int32_t character_length(const std::string& text)
{
    // Invalid UTF-8 is measured in bytes instead of characters.
    if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
        return event_index(text.size());
    }
    return event_index(static_cast<std::size_t>(g_utf8_strlen(text.data(), static_cast<gssize>(text.size()))));
}

// A value that changed: its old text deleted, the new one inserted, the
// value itself.
void value_changes(std::vector<TreeEvent>& changed, const std::string& object, const std::optional<std::string>& before,
                   const std::optional<std::string>& after)
{
    // An absent value counts as empty. So absent versus "" emits only the accessible-value event,
    // with empty text.
    const std::string old_text = before.value_or("");
    const std::string new_text = after.value_or("");
    if (!old_text.empty()) {
        changed.push_back({object, EventKind::text_changed, "delete", 0, character_length(old_text), old_text});
    }
    if (!new_text.empty()) {
        changed.push_back({object, EventKind::text_changed, "insert", 0, character_length(new_text), new_text});
    }
    // The value event is always sent, even when both texts are empty.
    changed.push_back({object, EventKind::property_change, "accessible-value", 0, 0, new_text});
}

// The grid or tab list the node's selection belongs to.
std::optional<std::size_t> selection_holder(const AccessSnapshot& snapshot, std::size_t index)
{
    // The search starts at the parent, not the node itself, and the nearest grid or tab list
    // ancestor wins.
    for (std::optional<std::size_t> at = snapshot.nodes[index].parent; at; at = snapshot.nodes[*at].parent) {
        const Role role = snapshot.nodes[*at].node.role;
        if (role == Role::grid || role == Role::tab_list) {
            return at;
        }
    }
    return std::nullopt;
}

} // namespace

std::vector<TreeEvent> tree_events(const AccessSnapshot& before, const AccessSnapshot& after)
{
    std::vector<TreeEvent> removed;
    std::vector<TreeEvent> added;
    std::vector<TreeEvent> changed;
    std::vector<TreeEvent> selection;
    std::vector<std::size_t> holders;
    child_changes(removed, added, application_object, child_objects(before, nullptr), child_objects(after, nullptr));
    for (const FlatNode& node : after.nodes) {
        // A name missing from `before` means a new node. It is skipped here because its parent's
        // child change already announces it.
        const FlatNode* old = before.find(node.object);
        if (old == nullptr) {
            continue; // announced by its parent's addition
        }
        child_changes(removed, added, node.object, child_objects(before, old), child_objects(after, &node));
        if (old->node.label != node.node.label) {
            changed.push_back({node.object, EventKind::property_change, "accessible-name", 0, 0, node.node.label});
        }
        if (old->node.description != node.node.description) {
            changed.push_back({node.object, EventKind::property_change, "accessible-description", 0, 0,
                               node.node.description.value_or("")});
        }
        if (old->node.value != node.node.value) {
            value_changes(changed, node.object, old->node.value, node.node.value);
        }
        if (old->node.flags.selected != node.node.flags.selected) {
            selection.push_back({node.object, EventKind::state_changed, "selected", node.node.flags.selected ? 1 : 0, 0, {}});
            // The holder index is taken in `after`, because holders are later read from
            // after.nodes.
            if (const std::optional<std::size_t> holder = selection_holder(after, after.by_object.at(node.object))) {
                holders.push_back(*holder);
            }
        }
    }
    // Removals come first, then additions, then property changes.
    std::vector<TreeEvent> events = std::move(removed);
    events.insert(events.end(), added.begin(), added.end());
    events.insert(events.end(), changed.begin(), changed.end());

    const std::optional<std::size_t> old_focus = before.focused();
    const std::optional<std::size_t> new_focus = after.focused();
    // Focus is compared by object name. A focused node that is rebuilt under the same name
    // therefore emits no focus event.
    const std::string_view old_object = old_focus ? std::string_view(before.nodes[*old_focus].object) : std::string_view();
    const std::string_view new_object = new_focus ? std::string_view(after.nodes[*new_focus].object) : std::string_view();
    if (old_object != new_object) {
        // The off-event is sent only if the old focused node still exists. A removed node already
        // went with its parent's remove event.
        if (old_focus && after.find(old_object) != nullptr) {
            events.push_back({std::string(old_object), EventKind::state_changed, "focused", 0, 0, {}});
        }
        if (new_focus) {
            events.push_back({std::string(new_object), EventKind::state_changed, "focused", 1, 0, {}});
        }
    }
    events.insert(events.end(), selection.begin(), selection.end());
    // Sorting and dropping duplicates gives each grid or tab list one selection_changed. Example:
    // deselecting row A and selecting row B in one grid emits two state events and one selection
    // event.
    std::sort(holders.begin(), holders.end());
    holders.erase(std::unique(holders.begin(), holders.end()), holders.end());
    for (const std::size_t holder : holders) {
        events.push_back({after.nodes[holder].object, EventKind::selection_changed, "", 0, 0, {}});
    }
    return events;
}

} // namespace varo_ui::a11y::bus
