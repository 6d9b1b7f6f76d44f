/*
 * Tests that flatten turns a nested AccessNode tree into a flat AccessSnapshot (parent links,
 * child index lists, object names), and that tree_events compares two snapshots into the events
 * that announce the difference. The helpers build labelled buttons under one application window.
 * objects reads a node's children back as names through their indices into snapshot.nodes. The
 * naming test rebuilds a tree with shifted siblings, the deep-tree test flattens a 100001-node
 * chain, and the event test runs a table of before/after snapshot pairs.
 */
#include "varo_a11y_bus/access_snapshot.hpp"
#include "varo_a11y_bus/tree_events.hpp"

#include <gtest/gtest.h>

namespace varo_ui::a11y::bus {
namespace {

// The automation id is what gives the button a name that survives rebuilds, so tests pass the same
// id to mean "the same object".
AccessNode button(const std::string& id, const std::string& label)
{
    return AccessNode(Role::button).with_label(label).with_automation_id(id);
}

// Every test tree hangs under this root with a fixed label, so two snapshots built from it differ
// only in their children.
AccessNode window(std::vector<AccessNode> children)
{
    return AccessNode(Role::application).with_label("Spreadsheet").with_children(std::move(children));
}

// Child entries are positions in snapshot.nodes, so each is looked up there to get its object
// name, keeping child order.
std::vector<std::string> objects(const AccessSnapshot& snapshot, const FlatNode& node)
{
    std::vector<std::string> names;
    for (const std::size_t child : node.children) {
        names.push_back(snapshot.nodes[child].object);
    }
    return names;
}

TEST(AccessSnapshot, NamesObjectsStablyAndUniquely)
{
    // Three children: one with an id, one with none, and a second button reusing "zellix.a"; four
    // nodes counting the root.
    const AccessSnapshot first = flatten(window({button("zellix.a", "A"), AccessNode(Role::group), button("zellix.a", "again")}));
    ASSERT_EQ(first.nodes.size(), 4u);
    const FlatNode& top = first.nodes[0];
    EXPECT_FALSE(top.parent.has_value());
    ASSERT_EQ(top.children.size(), 3u);
    // Named by automation id; a repeated id and a node without one get
    // names derived from their place; all differ.
    const std::vector<std::string> names = objects(first, top);
    EXPECT_EQ(names[0], "fe70d52a28baefdc"); // FNV-1a of "zellix.a", as AccessNode::identity
    EXPECT_EQ(names[0].size(), 16u);
    EXPECT_TRUE(names[1].starts_with("n"));
    EXPECT_TRUE(names[2].starts_with("n"));
    EXPECT_NE(names[1], names[2]);
    // index_in_parent is the position among siblings, so the third child has 2.
    EXPECT_EQ(first.nodes[top.children[2]].index_in_parent, 2u);
    // find resolves a name to its entry; here it reaches the repeated-id child and not the first
    // "zellix.a" button.
    EXPECT_EQ(first.find(names[2])->node.label, "again");

    // Rebuilt with a node in front: the node with an id keeps its name.
    const AccessSnapshot second = flatten(window({AccessNode(Role::label), button("zellix.a", "A")}));
    // The label now sits at position 0 and pushes the button to position 1, yet its name is
    // unchanged.
    EXPECT_EQ(objects(second, second.nodes[0])[1], names[0]);
    EXPECT_EQ(second.nodes[0].object, top.object);
}

TEST(AccessSnapshot, DeepTreesFlattenWithoutRecursion)
{
    // The leaf is focused so focused() has to find it at the very bottom of the chain.
    AccessNode chain = button("zellix.leaf", "leaf").focused();
    for (int depth = 0; depth < 100000; ++depth) {
        AccessNode parent(Role::group);
        // Each pass wraps the chain built so far in a new group, so the tree grows from the leaf
        // upward and every group has one child.
        parent.children.push_back(std::move(chain));
        chain = std::move(parent);
    }
    const AccessSnapshot snapshot = flatten(chain);
    ASSERT_EQ(snapshot.nodes.size(), 100001u);
    // The leaf is at index 100000 and its parent at 99999: the root comes first and each node
    // follows its parent.
    ASSERT_EQ(snapshot.focused(), 100000u);
    EXPECT_EQ(snapshot.nodes.back().node.label, "leaf");
    EXPECT_EQ(snapshot.nodes.back().parent, 99999u);
    // Dropping the chain must not recurse either.
    while (!chain.children.empty()) {
        AccessNode next = std::move(chain.children.front());
        chain = std::move(next);
    }
}

TEST(TreeEvents, AnnounceWhatChanged)
{
    // A snapshot with no nodes is the before-state for announcing a whole first tree.
    const AccessSnapshot empty;
    const AccessSnapshot one = flatten(window({button("zellix.a", "A"), button("zellix.b", "B").focused()}));
    const std::string top = one.nodes[0].object;
    const std::string a = one.nodes[1].object;
    const std::string b = one.nodes[2].object;
    // Against one: a is dropped, b is relabelled "Bee", c is added and focus moves from b to c; b
    // keeps its name because its id is the same.
    const AccessSnapshot two = flatten(window({button("zellix.b", "Bee"), button("zellix.c", "C").focused()}));
    const std::string c = two.nodes[2].object;

    struct Case {
        const char* name;
        const AccessSnapshot* before;
        const AccessSnapshot* after;
        std::vector<TreeEvent> events;
    };
    // A cell whose value changed, selected on the way.
    const AccessSnapshot three =
        flatten(window({button("zellix.b", "Bee"), button("zellix.c", "C").focused().with_value("5").selected()}));
    // Against three: b gains a value while c loses its value and its selection but keeps focus.
    const AccessSnapshot four = flatten(window({button("zellix.b", "Bee").with_value("\xC3\xA9t"), button("zellix.c", "C").focused()}));

    // The active tab moved: each tab's state, then the list's selection.
    const auto tabs = [](bool second) {
        return flatten(window({AccessNode(Role::tab_list).with_automation_id("zellix.tabs").with_children(
            {button("zellix.t1", "One").selected(!second), button("zellix.t2", "Two").selected(second)})}));
    };
    const AccessSnapshot first_tab = tabs(false);
    const AccessSnapshot second_tab = tabs(true);
    // The ids are fixed, so these names also hold for the nodes of second_tab.
    const std::string list = first_tab.nodes[1].object;
    const std::string tab_one = first_tab.nodes[2].object;
    const std::string tab_two = first_tab.nodes[3].object;

    // In each state_changed event the first number is 1 when the state is gained and 0 when it is
    // lost, as tab_two and tab_one show. In text_changed it is followed by the text's length. The
    // length is counted in characters, so the second value case gives 2.
    const std::vector<Case> cases = {
        {"the active tab moved", &first_tab, &second_tab,
         {{tab_one, EventKind::state_changed, "selected", 0, 0, {}},
          {tab_two, EventKind::state_changed, "selected", 1, 0, {}},
          {list, EventKind::selection_changed, "", 0, 0, {}}}},
        {"first tree", &empty, &one,
         {{"root", EventKind::children_changed, "add", 0, 0, ObjectData{top}},
          {b, EventKind::state_changed, "focused", 1, 0, {}}}},
        {"same tree", &one, &one, {}},
        {"child gone, child added, renamed, focus moved", &one, &two,
         {{top, EventKind::children_changed, "remove", 0, 0, ObjectData{a}},
          {top, EventKind::children_changed, "add", 1, 0, ObjectData{c}},
          {b, EventKind::property_change, "accessible-name", 0, 0, std::string("Bee")},
          {b, EventKind::state_changed, "focused", 0, 0, {}},
          {c, EventKind::state_changed, "focused", 1, 0, {}}}},
        {"a value came and the node was selected", &two, &three,
         {{c, EventKind::text_changed, "insert", 0, 1, std::string("5")},
          {c, EventKind::property_change, "accessible-value", 0, 0, std::string("5")},
          {c, EventKind::state_changed, "selected", 1, 0, {}}}}, // outside any grid or tab list
        {"a value came, counted in characters; another went; the selection ended", &three, &four,
         {{b, EventKind::text_changed, "insert", 0, 2, std::string("\xC3\xA9t")},
          {b, EventKind::property_change, "accessible-value", 0, 0, std::string("\xC3\xA9t")},
          {c, EventKind::text_changed, "delete", 0, 1, std::string("5")},
          {c, EventKind::property_change, "accessible-value", 0, 0, std::string()},
          {c, EventKind::state_changed, "selected", 0, 0, {}}}},
    };
    // SCOPED_TRACE puts the case name on any failure inside this iteration.
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(tree_events(*test.before, *test.after), test.events);
    }
}

} // namespace
} // namespace varo_ui::a11y::bus
