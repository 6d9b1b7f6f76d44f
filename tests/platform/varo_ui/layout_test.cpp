/*
 * Tests LayoutTree on a nested column-and-row tree with fixed, percentage and grow sizes, padding
 * and gaps, then on malformed child lists, and finally on non-finite styles at the bottom of a
 * very deep chain. Nodes are built leaves first, and parents are made from arrays of child ids.
 * compute_layout must run on a root before layout() is read, and children are positioned relative
 * to their parent.
 */
#include "varo_ui/layout.hpp"

#include <gtest/gtest.h>

namespace varo_ui::layout {
namespace {

// Builds a whole Layout from position and size so one comparison checks all four values.
Layout place(float x, float y, float w, float h) { return Layout{{x, y}, {w, h}}; }

TEST(Layout, RowsAndColumnsShareFixedSizesGrowthPaddingAndGaps)
{
    LayoutTree tree;
    Style bar;
    bar.height = Dimension::points(44);
    Style grow;
    grow.grow = 1;
    Style tabs;
    tabs.height = Dimension::percent(0.1f);
    Style side;
    side.width = Dimension::points(100);
    Style main;
    main.grow = 3;
    Style other;
    other.grow = 1;
    const NodeId side_node = *tree.new_leaf(side);
    const NodeId main_node = *tree.new_leaf(main);
    const NodeId other_node = *tree.new_leaf(other);
    Style middle = grow;
    middle.direction = Direction::row;
    middle.gap = 10;
    const NodeId children[] = {side_node, main_node, other_node};
    const NodeId middle_node = *tree.new_with_children(middle, children);
    const NodeId bar_node = *tree.new_leaf(bar);
    const NodeId tabs_node = *tree.new_leaf(tabs);
    Style root;
    root.direction = Direction::column;
    root.padding = {5, 5, 5, 5};
    root.width = Dimension::percent(1);
    root.height = Dimension::percent(1);
    const NodeId rows[] = {bar_node, middle_node, tabs_node};
    const NodeId root_node = *tree.new_with_children(root, rows);

    // Padding 5 leaves 1000 by 800 inside: the bar takes 44, tabs take 10% of 800 = 80, and the
    // growing middle row gets 800 − 44 − 80 = 676 at y 5 + 44 = 49, so tabs start at 725.
    ASSERT_TRUE(tree.compute_layout(root_node, Size{1010, 810}));
    EXPECT_EQ(tree.layout(root_node), place(0, 0, 1010, 810));
    EXPECT_EQ(tree.layout(bar_node), place(5, 5, 1000, 44));
    EXPECT_EQ(tree.layout(tabs_node), place(5, 725, 1000, 80));
    EXPECT_EQ(tree.layout(middle_node), place(5, 49, 1000, 676));
    // Positions are relative to the middle row, hence side at 0, 0.
    EXPECT_EQ(tree.layout(side_node), place(0, 0, 100, 676));
    // 1000 - 100 - 2 gaps of 10 = 880 free, shared 3 : 1.
    EXPECT_EQ(tree.layout(main_node), place(110, 0, 660, 676));
    // Other starts after side 100, a gap of 10, main 660 and another gap of 10, at 780.
    EXPECT_EQ(tree.layout(other_node), place(780, 0, 220, 676));
}

TEST(Layout, RefusesUnknownReusedOrRepeatedChildren)
{
    LayoutTree tree;
    const NodeId leaf = *tree.new_leaf({});
    // The same child twice, an unknown id and a child that already has a parent each make
    // new_with_children return no node.
    const NodeId twice[] = {leaf, leaf};
    EXPECT_FALSE(tree.new_with_children({}, twice).has_value());
    const NodeId unknown[] = {NodeId{99}};
    EXPECT_FALSE(tree.new_with_children({}, unknown).has_value());
    const NodeId once[] = {leaf};
    ASSERT_TRUE(tree.new_with_children({}, once).has_value());
    EXPECT_FALSE(tree.new_with_children({}, once).has_value());
    EXPECT_FALSE(tree.compute_layout(NodeId{42}, {10, 10}));
}

TEST(Layout, HostileSizesStayFiniteAndDeepTreesNeedNoRecursion)
{
    LayoutTree tree;
    Style hostile;
    hostile.width = Dimension::points(std::numeric_limits<float>::quiet_NaN());
    hostile.grow = -5;
    hostile.padding = {std::numeric_limits<float>::infinity(), -3, 0, 0};
    NodeId node = *tree.new_leaf(hostile);
    for (int depth = 0; depth < 20'000; ++depth) {
        const NodeId child[] = {node};
        node = *tree.new_with_children(Style{}, child);
    }
    ASSERT_TRUE(tree.compute_layout(node, {200, 100}));
    // NodeId{0} is the hostile leaf, the first node made in this fresh tree; its size and position
    // must stay finite despite NaN width, negative grow and infinite padding 20,000 levels down.
    const Layout& innermost = tree.layout(NodeId{0});
    EXPECT_TRUE(std::isfinite(innermost.size.width));
    EXPECT_TRUE(std::isfinite(innermost.location.x));
}

} // namespace
} // namespace varo_ui::layout
