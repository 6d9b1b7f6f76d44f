#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "varo_ui/a11y.hpp"

// An accessibility tree laid out flat for answering the bus: every node
// with the name of its bus object, its parent and its children by index.
// Immutable once made; the bridge swaps whole snapshots.
namespace varo_ui::a11y::bus {

// The object name of the application object, which holds the tree.
inline constexpr std::string_view application_object = "root";

struct FlatNode {
    // The last element of the node's object path: its identity as 16
    // hexadecimal digits when it has an automation id, else one derived
    // from its parent's and its place among the siblings. Unique in the
    // snapshot, and the same from one snapshot to the next for the same
    // node, so a screen reader's reference survives a rebuild.
    std::string object;
    // The parent's index; absent for the top node (whose parent is the
    // application object).
    std::optional<std::size_t> parent;
    std::size_t index_in_parent = 0;
    std::vector<std::size_t> children;
    // The node itself, without its children.
    AccessNode node;
};

struct AccessSnapshot {
    // Depth-first, the top node first; empty before anything is published.
    std::vector<FlatNode> nodes;
    std::unordered_map<std::string, std::size_t> by_object;

    const FlatNode* find(std::string_view object) const;
    // The focused node, the first in depth-first order.
    std::optional<std::size_t> focused() const;
};

// Lays out `root` and everything below it, without recursion.
AccessSnapshot flatten(const AccessNode& root);

} // namespace varo_ui::a11y::bus
