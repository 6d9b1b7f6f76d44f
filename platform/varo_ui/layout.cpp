/*
 * Implements a flexbox-like layout over a flat node vector where each child's index is below its
 * parent's, so layout runs as linear passes with no recursion. compute_layout first sums every
 * node's fixed content from the lowest index up, then clears all layouts and sizes the root from
 * the available area. It then walks indices down from the root, giving each child of a reached
 * parent a main size (its base plus a share of any positive free space), a cross size and a
 * position. Nodes outside the root's subtree keep zero layouts, and lookups of unknown ids return
 * shared defaults.
 */
#include "varo_ui/layout.hpp"

#include <algorithm>
#include <cmath>

namespace varo_ui::layout {
namespace {

// NaN and infinities count as 0, so one bad style value cannot spread through the sums.
float finite_or_zero(float value) { return std::isfinite(value) ? value : 0.0f; }

float non_negative(float value) { return std::max(finite_or_zero(value), 0.0f); }

// The dimension resolved against the parent's inner size; absent when it is
// automatic.
std::optional<float> resolve(const Dimension& dimension, float parent_inner)
{
    switch (dimension.kind) {
    case Dimension::Kind::automatic:
        return std::nullopt;
    case Dimension::Kind::points:
        return non_negative(dimension.value);
    case Dimension::Kind::percent:
        // A fraction times the parent's inner size: 0.5 of 300 gives 150, and a negative result is
        // clamped to 0.
        return non_negative(finite_or_zero(dimension.value) * parent_inner);
    }
    return std::nullopt;
}

// A fixed size along an axis when the dimension is given in points.
float fixed_points(const Dimension& dimension)
{
    return dimension.kind == Dimension::Kind::points ? non_negative(dimension.value) : 0.0f;
}

} // namespace

std::optional<NodeId> LayoutTree::new_leaf(const Style& style)
{
    return new_with_children(style, {});
}

std::optional<NodeId> LayoutTree::new_with_children(const Style& style, std::span<const NodeId> children)
{
    // The cap and every child are checked before anything changes, so a refused call leaves the
    // tree untouched.
    if (nodes_.size() >= max_nodes) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (!contains(children[i]) || nodes_[children[i].index].has_parent) {
            return std::nullopt;
        }
        // A pairwise scan for duplicates; its cost is quadratic in the number of children.
        for (std::size_t j = 0; j < i; ++j) {
            if (children[j] == children[i]) {
                return std::nullopt;
            }
        }
    }
    for (NodeId child : children) {
        // A node gets at most one parent, and together with the index order this rules out cycles.
        nodes_[child.index].has_parent = true;
    }
    Node node;
    node.style = style;
    node.children.assign(children.begin(), children.end());
    nodes_.push_back(std::move(node));
    // The new index is above every child's index, which is the order both layout passes depend on.
    return NodeId{static_cast<std::uint32_t>(nodes_.size() - 1)};
}

bool LayoutTree::compute_layout(NodeId root, Size available)
{
    if (!contains(root)) {
        return false;
    }
    // Content sizes bottom-up: every child was made before its parent.
    for (Node& node : nodes_) {
        const Style& style = node.style;
        const bool row = style.direction == Direction::row;
        float main = 0;
        float cross = 0;
        for (NodeId child_id : node.children) {
            const Node& child = nodes_[child_id.index];
            // A child fixed in points counts at that size; percent and automatic children count at
            // their content size, because the parent's size is not known yet.
            const float w = child.style.width.kind == Dimension::Kind::points ? fixed_points(child.style.width)
                                                                               : child.content_width;
            const float h = child.style.height.kind == Dimension::Kind::points ? fixed_points(child.style.height)
                                                                                : child.content_height;
            main += row ? w : h;
            cross = std::max(cross, row ? h : w);
        }
        if (node.children.size() > 1) {
            // Children 40, 60 and 20 wide in a row with gap 10 and padding 5 on each side give 120
            // + 2·10 + 10 = 150 as the content width.
            main += non_negative(style.gap) * static_cast<float>(node.children.size() - 1);
        }
        const float pad_x = non_negative(style.padding.left) + non_negative(style.padding.right);
        const float pad_y = non_negative(style.padding.top) + non_negative(style.padding.bottom);
        node.content_width = (row ? main : cross) + pad_x;
        node.content_height = (row ? cross : main) + pad_y;
    }

    for (Node& node : nodes_) {
        // Every node is cleared, so a node outside the root's subtree reports an all-zero layout
        // after this call.
        node.layout = Layout{};
    }
    Node& top = nodes_[root.index];
    const float avail_w = non_negative(static_cast<float>(available.width));
    const float avail_h = non_negative(static_cast<float>(available.height));
    // An automatic root fills the available area. The root's location stays (0, 0).
    top.layout.size.width = resolve(top.style.width, avail_w).value_or(avail_w);
    top.layout.size.height = resolve(top.style.height, avail_h).value_or(avail_h);

    // Top-down: a parent always has a larger index than its children, so
    // walking from the root down the indices places each parent first.
    std::vector<bool> placed(nodes_.size(), false);
    placed[root.index] = true;
    // Counts from root.index down to 0 without unsigned wrap, because the test reads index before
    // decrementing; indices above the root cannot be its descendants.
    for (std::size_t index = root.index + 1; index-- > 0;) {
        // A node is reached only after its parent has placed it.
        if (!placed[index]) {
            continue;
        }
        Node& parent = nodes_[index];
        const Style& style = parent.style;
        const bool row = style.direction == Direction::row;
        const float pad_l = non_negative(style.padding.left);
        const float pad_t = non_negative(style.padding.top);
        // Clamped to 0 when the padding is larger than the node.
        const float inner_w =
            std::max(parent.layout.size.width - pad_l - non_negative(style.padding.right), 0.0f);
        const float inner_h =
            std::max(parent.layout.size.height - pad_t - non_negative(style.padding.bottom), 0.0f);
        const float inner_main = row ? inner_w : inner_h;
        const float inner_cross = row ? inner_h : inner_w;
        const float gap = non_negative(style.gap);

        float used = 0;
        float grow_total = 0;
        for (NodeId child_id : parent.children) {
            Node& child = nodes_[child_id.index];
            const Dimension& main_dim = row ? child.style.width : child.style.height;
            // The base main size is the resolved dimension, or the content size from the first
            // pass when the dimension is automatic.
            const float base = resolve(main_dim, inner_main).value_or(row ? child.content_width : child.content_height);
            (row ? child.layout.size.width : child.layout.size.height) = base;
            used += base;
            grow_total += non_negative(child.style.grow);
        }
        if (parent.children.size() > 1) {
            used += gap * static_cast<float>(parent.children.size() - 1);
        }
        // Negative when the children overflow; then nothing grows or shrinks, and the children run
        // past the inner end.
        const float free_space = inner_main - used;

        float cursor = row ? pad_l : pad_t;
        for (NodeId child_id : parent.children) {
            Node& child = nodes_[child_id.index];
            float& main_size = row ? child.layout.size.width : child.layout.size.height;
            if (free_space > 0 && grow_total > 0) {
                // Free space 90 with grow factors 1 and 2 adds 30 and 60.
                main_size += free_space * non_negative(child.style.grow) / grow_total;
            }
            const Dimension& cross_dim = row ? child.style.height : child.style.width;
            // With no alignment option, an automatic child always stretches across the full inner
            // cross size.
            const float cross_size = resolve(cross_dim, inner_cross).value_or(inner_cross);
            (row ? child.layout.size.height : child.layout.size.width) = cross_size;
            if (row) {
                child.layout.location = {cursor, pad_t};
            } else {
                child.layout.location = {pad_l, cursor};
            }
            // Moves past the child and one gap, so no space is added after the last child.
            cursor += main_size + gap;
            placed[child_id.index] = true;
        }
    }
    return true;
}

const Layout& LayoutTree::layout(NodeId node) const
{
    // Unknown ids get a stable reference to an all-zero layout or a default style.
    static const Layout none;
    return contains(node) ? nodes_[node.index].layout : none;
}

const Style& LayoutTree::style(NodeId node) const
{
    static const Style none;
    return contains(node) ? nodes_[node.index].style : none;
}

std::span<const NodeId> LayoutTree::children(NodeId node) const
{
    if (!contains(node)) {
        return {};
    }
    return nodes_[node.index].children;
}

} // namespace varo_ui::layout
