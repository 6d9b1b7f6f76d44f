#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "varo_ui/geometry.hpp"

// A small flexbox layout for the view tree: each container lays its
// children out in a row or a column, with fixed, percentage or automatic
// sizes, growth into the free space, padding and gaps. Children are made
// before their parent, so the tree is laid out without recursion.
namespace varo_ui::layout {

enum class Direction : std::uint8_t { row, column };

// A size along one axis: automatic, in logical units, or a fraction of the
// parent's inner size (1 is 100 %).
struct Dimension {
    enum class Kind : std::uint8_t { automatic, points, percent };
    Kind kind = Kind::automatic;
    float value = 0;

    static Dimension automatic() { return {}; }
    static Dimension points(float value) { return {Kind::points, value}; }
    static Dimension percent(float fraction) { return {Kind::percent, fraction}; }

    bool operator==(const Dimension&) const = default;
};

struct Edges {
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;

    bool operator==(const Edges&) const = default;
};

// How a node is sized and how it places its children. Along the parent's
// main axis an automatic size is the size of the node's own fixed content
// (its children's fixed sizes, gaps and padding; 0 for a leaf) and grows
// by `grow` shares of the free space; across it an automatic size
// stretches to the parent's inner size.
struct Style {
    Direction direction = Direction::row;
    Dimension width;
    Dimension height;
    float grow = 0;
    Edges padding;
    float gap = 0;

    bool operator==(const Style&) const = default;
};

struct NodeId {
    std::uint32_t index = 0;

    bool operator==(const NodeId&) const = default;
    auto operator<=>(const NodeId&) const = default;
};

// A node's place: its top-left corner relative to its parent's top-left
// corner (to the available area's for the root), and its size.
struct Layout {
    struct Location {
        float x = 0;
        float y = 0;
        bool operator==(const Location&) const = default;
    };
    struct Extent {
        float width = 0;
        float height = 0;
        bool operator==(const Extent&) const = default;
    };
    Location location;
    Extent size;

    bool operator==(const Layout&) const = default;
};

class LayoutTree {
public:
    // The most nodes a tree holds; later insertions are refused.
    static constexpr std::size_t max_nodes = std::size_t{1} << 20;

    // A node without children; absent when the tree is full.
    std::optional<NodeId> new_leaf(const Style& style);
    // A node over existing nodes that have no parent yet; absent when one of
    // them is unknown or already placed, when one is named twice, or when
    // the tree is full.
    std::optional<NodeId> new_with_children(const Style& style, std::span<const NodeId> children);

    // Lays out the tree under `root` in an area of the given size; false
    // when the root is unknown.
    bool compute_layout(NodeId root, Size available);

    // The node's place from the last compute_layout (all zero before).
    const Layout& layout(NodeId node) const;
    const Style& style(NodeId node) const;
    std::span<const NodeId> children(NodeId node) const;
    std::size_t size() const noexcept { return nodes_.size(); }
    bool contains(NodeId node) const noexcept { return node.index < nodes_.size(); }
    void clear() { nodes_.clear(); }

private:
    struct Node {
        Style style;
        std::vector<NodeId> children;
        bool has_parent = false;
        Layout layout;
        // Size of the node's own fixed content, found bottom-up.
        float content_width = 0;
        float content_height = 0;
    };
    std::vector<Node> nodes_;
};

} // namespace varo_ui::layout
