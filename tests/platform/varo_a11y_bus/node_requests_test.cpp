/*
 * Tests how the bus layer reads a flattened spreadsheet snapshot. It checks which interfaces and
 * action name node_interfaces and action_name give each node, how table_of and cell_place map the
 * grid's rows and cells, and how request_for turns incoming bus method calls into BusRequests.
 * Every test flattens test_tree::grid_window, or a small grid, into an AccessSnapshot and finds
 * nodes by label with a helper. The cases are tables of expectations, each named with SCOPED_TRACE
 * so a failure shows which row broke.
 */
#include "grid_tree.hpp"
#include "varo_a11y_bus/access_snapshot.hpp"
#include "varo_a11y_bus/bus_requests.hpp"
#include "varo_a11y_bus/node_interfaces.hpp"
#include "varo_a11y_bus/table_model.hpp"

#include <gtest/gtest.h>

namespace varo_ui::a11y::bus {
namespace {

// The index of the first node labelled `label`.
std::size_t labelled(const AccessSnapshot& snapshot, const std::string& label)
{
    // A plain scan in snapshot order, so the first match wins: "Budget" gives the tab, never the
    // grid.
    for (std::size_t i = 0; i < snapshot.nodes.size(); ++i) {
        if (snapshot.nodes[i].node.label == label) {
            return i;
        }
    }
    // A missing label is a non-fatal failure, and index 0 comes back so the remaining checks still
    // run, against the first node.
    ADD_FAILURE() << "no node " << label;
    return 0;
}

TEST(NodeInterfaces, FollowTheRoleAndPlaceNotTheShownValue)
{
    const AccessSnapshot snapshot = flatten(test_tree::grid_window());
    struct Case {
        const char* label;
        const char* action;
        // The expected action name is empty when the node should offer no action, and the flags
        // list the other interfaces it should offer.
        bool text, editable, table, cell, selection;
    };
    const Case cases[] = {
        {"Decoration", "", false, false, false, false, false}, // no id: nothing to press
        {"Show formulas", "press", false, false, false, false, false},
        {"Wrap", "toggle", false, false, false, false, false},
        {"Name box", "activate", true, true, false, false, false},
        {"Sales", "press", false, false, false, false, false},
        {"Sheets", "", false, false, false, false, true},
        {"Budget", "press", false, false, false, false, false}, // the tab, first in order
        {"Column B", "", true, false, false, false, false},      // a header cell is no table cell
        {"B1", "activate", true, false, false, true, false},    // empty, and still has its text
        {"B2", "activate", true, false, false, true, false},
        {"Row 2", "", false, false, false, false, false},
        {"Spreadsheet", "", false, false, false, false, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.label);
        const std::size_t index = labelled(snapshot, test.label);
        const NodeInterfaces offered = node_interfaces(snapshot, index);
        EXPECT_EQ(action_name(snapshot, index), test.action);
        // The action interface is expected exactly when a name is expected.
        EXPECT_EQ(offered.action, std::string_view(test.action) != "");
        EXPECT_EQ(offered.text, test.text);
        EXPECT_EQ(offered.editable_text, test.editable);
        EXPECT_EQ(offered.table, test.table);
        EXPECT_EQ(offered.table_cell, test.cell);
        EXPECT_EQ(offered.selection, test.selection);
    }
    // The grid is reached as the parent of "Row 1", because looking it up by its label would
    // return the tab.
    const std::size_t grid = snapshot.nodes[labelled(snapshot, "Row 1")].parent.value();
    const NodeInterfaces grid_offers = node_interfaces(snapshot, grid);
    EXPECT_TRUE(grid_offers.table && grid_offers.selection && grid_offers.text);
}

TEST(TableView, HeaderRowsGiveColumnsAndCellsKnowTheirPlace)
{
    const AccessSnapshot snapshot = flatten(test_tree::grid_window());
    const std::size_t grid = snapshot.nodes[labelled(snapshot, "Row 1")].parent.value();
    const std::optional<TableView> table = table_of(snapshot, grid);
    ASSERT_TRUE(table);
    // Only the two placed rows count as rows; the unplaced header row supplies header_cells
    // instead.
    EXPECT_EQ(table->rows.size(), 2u);
    EXPECT_EQ(table->columns, 3u);
    ASSERT_EQ(table->header_cells.size(), 3u);
    EXPECT_EQ(snapshot.nodes[table->header_cells[1]].node.value, "B");
    // Row and column are zero-based over data rows: (1, 1) is B2, row 2 is past the two rows and
    // column 3 is past the three columns.
    EXPECT_EQ(table->cell(snapshot, 1, 1), labelled(snapshot, "B2"));
    EXPECT_EQ(table->cell(snapshot, 2, 0), std::nullopt);
    EXPECT_EQ(table->cell(snapshot, 0, 3), std::nullopt);

    const std::optional<CellPlace> place = cell_place(snapshot, labelled(snapshot, "C2"));
    ASSERT_TRUE(place);
    EXPECT_EQ(place->grid, grid);
    // C2 is in the second data row and third column, so row 1 and column 2.
    EXPECT_EQ(place->row, 1u);
    EXPECT_EQ(place->column, 2u);
    EXPECT_FALSE(cell_place(snapshot, labelled(snapshot, "Column A")));
    EXPECT_TRUE(is_header_cell(snapshot, labelled(snapshot, "Column A")));
    // Only the grid node yields a table; a row does not.
    EXPECT_FALSE(table_of(snapshot, labelled(snapshot, "Row 1")));

    // Rows without places are all rows: no header row is guessed.
    const AccessSnapshot plain = flatten(AccessNode(Role::grid).with_children(
        {AccessNode(Role::row).with_children({AccessNode(Role::cell).with_label("x")}),
         AccessNode(Role::row).with_children({AccessNode(Role::cell).with_label("y")})}));
    // Index 0 is the grid itself, the root of this small tree.
    const std::optional<TableView> rows_only = table_of(plain, 0);
    ASSERT_TRUE(rows_only);
    EXPECT_EQ(rows_only->rows.size(), 2u);
    EXPECT_TRUE(rows_only->header_cells.empty());
}

TEST(BusRequests, CallsThatActBecomeRequestsForTheNodeTheyName)
{
    const AccessSnapshot snapshot = flatten(test_tree::grid_window());
    // Gives the bus object string the snapshot assigned to the node with that label.
    const auto object = [&](const std::string& label) { return snapshot.nodes[labelled(snapshot, label)].object; };
    const std::string grid = snapshot.nodes[snapshot.nodes[labelled(snapshot, "Row 1")].parent.value()].object;
    struct Case {
        const char* what;
        std::string object;
        const char* interface;
        const char* method;
        GVariant* parameters;
        std::optional<RequestKind> kind;
        // An empty kind means no request is expected; text is the node's text the request should
        // carry.
        const char* node; // the label of the node the request names
        const char* text;
    };
    // In the worked cases, inserting the first 1 character of "Z9" at offset 1 of "B3" gives
    // "BZ3". Offset 99 with length -1 appends the whole "!", giving "B3!", and deleting from 0 to
    // -1 clears the text. On the grid, child 4 counted over three-cell data rows is row 1, column
    // 1, which is B2, while 6 is past the six cells.
    const Case cases[] = {
        {"press", object("Show formulas"), "org.a11y.atspi.Action", "DoAction", g_variant_new("(i)", 0),
         RequestKind::activate, "Show formulas", ""},
        {"no second action", object("Show formulas"), "org.a11y.atspi.Action", "DoAction", g_variant_new("(i)", 1),
         std::nullopt, "", ""},
        {"nothing to press without an id", object("Decoration"), "org.a11y.atspi.Action", "DoAction",
         g_variant_new("(i)", 0), std::nullopt, "", ""},
        {"activate a cell", object("A2"), "org.a11y.atspi.Action", "DoAction", g_variant_new("(i)", 0),
         RequestKind::activate, "A2", ""},
        {"focus a cell", object("C1"), "org.a11y.atspi.Component", "GrabFocus", nullptr, RequestKind::focus, "C1", ""},
        {"set the name box", object("Name box"), "org.a11y.atspi.EditableText", "SetTextContents",
         g_variant_new("(s)", "C5"), RequestKind::set_text, "Name box", "C5"},
        {"insert with a length", object("Name box"), "org.a11y.atspi.EditableText", "InsertText",
         g_variant_new("(isi)", 1, "Z9", 1), RequestKind::set_text, "Name box", "BZ3"},
        {"insert past the end", object("Name box"), "org.a11y.atspi.EditableText", "InsertText",
         g_variant_new("(isi)", 99, "!", -1), RequestKind::set_text, "Name box", "B3!"},
        {"delete to the end", object("Name box"), "org.a11y.atspi.EditableText", "DeleteText",
         g_variant_new("(ii)", 0, -1), RequestKind::set_text, "Name box", ""},
        {"a cell takes no typing this way", object("B2"), "org.a11y.atspi.EditableText", "SetTextContents",
         g_variant_new("(s)", "1"), std::nullopt, "", ""},
        {"choose a tab", object("Sheets"), "org.a11y.atspi.Selection", "SelectChild", g_variant_new("(i)", 1),
         RequestKind::activate, "Sales", ""},
        {"choose a grid cell, counted row by row", grid, "org.a11y.atspi.Selection", "SelectChild",
         g_variant_new("(i)", 4), RequestKind::focus, "B2", ""},
        {"no such cell", grid, "org.a11y.atspi.Selection", "SelectChild", g_variant_new("(i)", 6), std::nullopt, "", ""},
        {"reading asks nothing", object("B2"), "org.a11y.atspi.Text", "GetText", g_variant_new("(ii)", 0, -1),
         std::nullopt, "", ""},
        {"unknown object", "0000", "org.a11y.atspi.Component", "GrabFocus", nullptr, std::nullopt, "", ""},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        if (test.parameters != nullptr) {
            // g_variant_new gives a floating reference; sinking it lets the loop own one reference
            // and drop it after the call.
            g_variant_ref_sink(test.parameters);
        }
        const std::optional<BusRequest> request =
            request_for(snapshot, test.object, test.interface, test.method, test.parameters);
        if (test.parameters != nullptr) {
            g_variant_unref(test.parameters);
        }
        // Asserting here keeps the dereference of test.kind below to cases where a kind is
        // expected.
        ASSERT_EQ(request.has_value(), test.kind.has_value());
        if (request) {
            EXPECT_EQ(request->kind, *test.kind);
            EXPECT_EQ(request->node.label, test.node);
            // The request carries a copy of the named node without its subtree.
            EXPECT_TRUE(request->node.children.empty());
            EXPECT_EQ(request->text, test.text);
        }
    }
}

} // namespace
} // namespace varo_ui::a11y::bus
