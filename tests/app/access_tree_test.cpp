// The window as assistive technology sees it: the nodes, roles, names and
// values of the sample workbook's window, the bounded grid window, and
// automation pressing every id the tree announces.

#include "actions/action_builders.hpp"
#include "app/access_tree.hpp"
#include "app/sample_workbook.hpp"
#include "app/zellix_app.hpp"
#include "doc/sheet_cells.hpp"
#include "grid/cell_editor.hpp"
#include "grid/grid_selection.hpp"
#include "varo_ui/frame.hpp"
#include "varo_ui/presence.hpp"
#include "varo_ui/theme.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zellix {
namespace {

using varo_ui::a11y::AccessNode;
using varo_ui::a11y::Role;

// The sample workbook in a laid-out 1280x800 window.
struct Window {
    // Members are built in declaration order, so changes takes references to an app and doc that
    // already exist.
    ZellixApp app;
    automerge::Document doc;
    DocumentChanges changes{app, doc};

    // Screenshot mode is set before the first poll, and
    // TheGridIsBusyWhileTheWorkbookOpensOrLoadingShows shows it also keeps the grid from being
    // marked busy. Without layout, grid_rect has no room and the tree falls back to a window
    // around the active cell.
    explicit Window(bool laid_out = true)
    {
        app.persistence.screenshot_mode = true;
        app.poll(doc);
        if (laid_out) {
            frame();
        }
    }
    // Composes one 1280x800 frame at scale 1 with the dark theme, fixed-width text and no
    // presence. The scene itself is dropped, but composing fills the chrome and grid rectangles
    // that the tree reports as bounds.
    void frame()
    {
        const varo_ui::theme::Theme theme = varo_ui::theme::Theme::dark();
        const varo_ui::text_render::TextRenderer text = varo_ui::text_render::TextRenderer::fixed_width();
        const varo_ui::presence::PresenceCtx presence = varo_ui::presence::PresenceCtx::empty();
        varo_ui::scene::Scene scene;
        varo_ui::frame::compose(app, varo_ui::frame::FrameInputs{{1280, 800}, 1, theme, text, presence, {}}, scene);
    }
    // Built from the app's current state, so each call reflects changes made since the last one.
    AccessNode tree() const { return app.build_access_tree(); }
};

// An out-of-range index gives a shared empty node, so a wrong tree shape fails the next comparison
// instead of reading past the vector.
const AccessNode& child(const AccessNode& node, std::size_t index)
{
    static const AccessNode none;
    return index < node.children.size() ? node.children[index] : none;
}

// The root's four groups sit at fixed positions: actions, sheet tabs, grid, then annotations, as
// RootAndGroupsInOrder checks.
const AccessNode& actions(const AccessNode& root) { return child(root, 0); }
const AccessNode& sheets(const AccessNode& root) { return child(root, 1); }
const AccessNode& grid(const AccessNode& root) { return child(root, 2); }
const AccessNode& annotations(const AccessNode& root) { return child(root, 3); }

// The node of the cell labelled `a1`, or null.
const AccessNode* cell_node(const AccessNode& root, const std::string& a1)
{
    // Only grid rows are searched, and the header row is skipped, so a1 matches a cell label such
    // as "E2" and never a header. Cells outside the announced window are not in the tree and give
    // null.
    for (const AccessNode& row : grid(root).children) {
        for (const AccessNode& cell : row.children) {
            if (row.label != "Column headers" && cell.label == a1) {
                return &cell;
            }
        }
    }
    return nullptr;
}

void visit(const AccessNode& node, const std::function<void(const AccessNode&)>& each)
{
    // Walks the tree with an explicit stack, depth first, visiting each node's children last to
    // first. Equal trees are walked in the same order, which EveryAnnouncedIdActivates relies on
    // to match ids by position.
    std::vector<const AccessNode*> pending{&node};
    while (!pending.empty()) {
        const AccessNode* next = pending.back();
        pending.pop_back();
        each(*next);
        for (const AccessNode& c : next->children) {
            pending.push_back(&c);
        }
    }
}

TEST(AccessTree, RootAndGroupsInOrder)
{
    Window w;
    const AccessNode root = w.tree();
    EXPECT_EQ(root.role, Role::application);
    EXPECT_EQ(root.label, "Spreadsheet");
    EXPECT_EQ(root.description, "Editable workbook with formula bar and sheet tabs");
    EXPECT_TRUE(root.flags.focusable);
    struct Group {
        Role role;
        const char* label;
    };
    const std::vector<Group> groups{{Role::toolbar, "Spreadsheet actions"},
                                    {Role::tab_list, "Sheets"},
                                    {Role::grid, "Budget"},
                                    {Role::group, "Comments and charts"}};
    ASSERT_EQ(root.children.size(), groups.size());
    for (std::size_t i = 0; i < groups.size(); ++i) {
        EXPECT_EQ(root.children[i].role, groups[i].role) << i;
        EXPECT_EQ(root.children[i].label, groups[i].label) << i;
    }
    // Numbered as the bridges receive them.
    EXPECT_EQ(static_cast<int>(Role::toolbar), 4);
    EXPECT_EQ(static_cast<int>(Role::article), 9);
    EXPECT_EQ(static_cast<int>(Role::text_input), 25);
    EXPECT_EQ(static_cast<int>(Role::application), 36);
}

TEST(AccessTree, ToolbarButtonsNameTheirMenusAndCommands)
{
    struct Case {
        ToolbarButton button;
        std::optional<std::string> label;
        std::string id;
    };
    // Menu buttons, document settings and AutoSum get a node with an automation id. No node is
    // given for New, Formulas, a menu value outside the named ones (7), or a button with neither
    // command nor menu.
    const std::vector<Case> cases{
        {{"File", {1, 2, 3, 4}, std::nullopt, ToolbarMenu::file}, "File menu", "zellix.toolbar.file"},
        {{"Format", {}, std::nullopt, ToolbarMenu::format}, "Format menu", "zellix.toolbar.format"},
        {{"More", {}, std::nullopt, ToolbarMenu::more}, "More sheet actions", "zellix.toolbar.more"},
        {{"Doc settings", {}, menu_command::DocumentSettings{}, std::nullopt}, "Document settings",
         "zellix.toolbar.settings"},
        {{"Σ Sum", {}, menu_command::AutoSum{}, std::nullopt}, "AutoSum", "zellix.toolbar.autosum"},
        {{"New", {}, menu_command::NewSheet{}, std::nullopt}, std::nullopt, ""},
        {{"Formulas", {}, menu_command::ToggleFormulas{}, std::nullopt}, std::nullopt, ""},
        {{"Odd", {}, std::nullopt, static_cast<ToolbarMenu>(7)}, std::nullopt, ""},
        {{"Plain", {}, std::nullopt, std::nullopt}, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button.label);
        const std::optional<AccessNode> node = toolbar_access_item(c.button);
        ASSERT_EQ(node.has_value(), c.label.has_value());
        if (!node) {
            continue;
        }
        EXPECT_EQ(node->role, Role::button);
        EXPECT_EQ(node->label, *c.label);
        EXPECT_EQ(node->automation_id, c.id);
        EXPECT_EQ(node->bounds, c.button.rect);
        EXPECT_TRUE(node->flags.focusable);
        EXPECT_TRUE(node->description.has_value());
    }
    // cases[2] is the More button; its description lists the actions its menu holds.
    EXPECT_EQ(toolbar_access_item(cases[2].button)->description,
              "Open AutoSum, document settings, and formula-view actions");
}

TEST(AccessTree, ActionsGroupEndsWithTheFourControls)
{
    Window w;
    // The toolbar's described buttons in order, then the four fixed controls.
    const auto fixed_controls = [&]() {
        const AccessNode root = w.tree();
        const AccessNode& group = actions(root);
        std::vector<std::string> described;
        for (const ToolbarButton& button : w.app.chrome.toolbar_buttons) {
            if (const auto item = toolbar_access_item(button)) {
                described.push_back(item->automation_id);
            }
        }
        EXPECT_EQ(group.children.size(), described.size() + 4);
        for (std::size_t i = 0; i < described.size() && i < group.children.size(); ++i) {
            EXPECT_EQ(group.children[i].automation_id, described[i]);
        }
        return std::vector<AccessNode>(group.children.end() - std::min<std::size_t>(4, group.children.size()),
                                       group.children.end());
    };

    std::vector<AccessNode> controls = fixed_controls();
    ASSERT_EQ(controls.size(), 4u);
    struct Expected {
        Role role;
        const char* label;
        std::optional<std::string> description;
        std::optional<std::string> value;
        const char* id;
    };
    const std::vector<Expected> expected{
        {Role::button, "Show formulas", "Toggle calculated values and raw formulas; shortcut Control+Shift+F",
         std::nullopt, "zellix.toolbar.formula-view"},
        {Role::text_input, "Name box", "Go to a cell or range; shortcut Control+G", "E2", "zellix.name-box"},
        {Role::text_input, "Formula bar", "Edit the active cell's value or formula", "=SUM(B2:D2)",
         "zellix.formula-bar"},
        {Role::button, "Add sheet", std::nullopt, std::nullopt, "zellix.new-sheet"},
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].id);
        EXPECT_EQ(controls[i].role, expected[i].role);
        EXPECT_EQ(controls[i].label, expected[i].label);
        EXPECT_EQ(controls[i].description, expected[i].description);
        EXPECT_EQ(controls[i].value, expected[i].value);
        EXPECT_EQ(controls[i].automation_id, expected[i].id);
        EXPECT_TRUE(controls[i].flags.focusable);
        EXPECT_FALSE(controls[i].flags.focused);
    }
    EXPECT_EQ(controls[1].bounds, w.app.chrome.name_box_rect);
    EXPECT_EQ(controls[2].bounds, w.app.chrome.formula_bar_rect);
    EXPECT_EQ(controls[3].bounds, w.app.chrome.new_sheet_button_rect);

    // The formula view relabels its toggle; the open editor focuses the
    // formula bar and shows its text; a range names itself in the name box.
    w.app.grid.formula_view = true;
    select_range(w.app.grid, 1, 1, 2, 3);
    begin_cell_edit(w.app.grid, "=1+");
    controls = fixed_controls();
    EXPECT_EQ(controls[0].label, "Show calculated results");
    EXPECT_EQ(controls[1].value, "B2:C4");
    EXPECT_EQ(controls[2].value, "=1+");
    EXPECT_TRUE(controls[2].flags.focused);
}

TEST(AccessTree, CellsAnnounceShownTextAndInput)
{
    Window w;
    w.app.grid.formula_view = false;
    struct Case {
        const char* cell;
        std::optional<std::string> value;
        std::optional<std::string> in_formula_view;
    };
    const std::vector<Case> cases{
        {"A2", "Rent", "Rent"},
        {"E2", "$3,600.00 (input: =SUM(B2:D2))", "=SUM(B2:D2)"},
        {"B2", "$1,200.00 (input: 1200)", "1200"},
        {"B10", "OK (input: =IF(B7>B9,\"OVER\",\"OK\"))", "=IF(B7>B9,\"OVER\",\"OK\")"},
        {"G3", std::nullopt, std::nullopt},
    };
    // Outside formula view, a cell whose input differs from its shown text adds "(input: ...)"
    // after it, while A2's input equals its text and adds nothing. In formula view only the input
    // is given. An empty cell such as G3 has no value in either view.
    for (const bool formulas : {false, true}) {
        w.app.grid.formula_view = formulas;
        const AccessNode root = w.tree();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.cell) + (formulas ? " formula view" : ""));
            const AccessNode* node = cell_node(root, c.cell);
            ASSERT_NE(node, nullptr);
            EXPECT_EQ(node->role, Role::cell);
            EXPECT_EQ(node->value, formulas ? c.in_formula_view : c.value);
        }
    }
    const AccessNode root = w.tree();
    const AccessNode* e2 = cell_node(root, "E2");
    ASSERT_NE(e2, nullptr);
    EXPECT_EQ(e2->description, "Column E, row 2");
    EXPECT_TRUE(e2->flags.focused);
    EXPECT_TRUE(e2->flags.selected);
    // position_in_set counts columns from one, so E is 5. set_size is the sheet's column extent,
    // not the visible count. The bounds come from cell_rect with zero-based column 4 and row 1.
    EXPECT_EQ(e2->position_in_set, 5u);
    EXPECT_EQ(e2->set_size, w.app.grid.extent_cols);
    EXPECT_EQ(e2->bounds, cell_rect(w.app.grid, 4, 1));
    EXPECT_FALSE(cell_node(root, "E3")->flags.focused);

    const AccessNode& g = grid(root);
    EXPECT_EQ(g.value, "Active cell E2");
    EXPECT_EQ(g.description, "Worksheet; selected range E2; " + std::to_string(w.app.grid.extent_cols)
                                 + " columns by " + std::to_string(w.app.grid.extent_rows)
                                 + " rows; only the visible grid window is announced");
    EXPECT_EQ(g.bounds, w.app.grid.grid_rect);
    EXPECT_FALSE(g.flags.busy);
    // Headers first, then the rows on screen with their own rectangles.
    const AccessNode& headers = child(g, 0);
    EXPECT_EQ(headers.label, "Column headers");
    EXPECT_EQ(child(headers, 0).label, "Column A");
    EXPECT_EQ(child(headers, 0).value, "A");
    // With the view at the top, child 0 is the header row and child 2 is Row 2. That is the active
    // cell's row, and it alone is marked selected.
    const AccessNode& row2 = child(g, 2);
    EXPECT_EQ(row2.role, Role::row);
    EXPECT_EQ(row2.label, "Row 2");
    EXPECT_EQ(row2.position_in_set, 2u);
    EXPECT_TRUE(row2.flags.selected);
    EXPECT_FALSE(child(g, 3).flags.selected);
    EXPECT_EQ(row2.bounds.x0, w.app.grid.grid_rect.x0);
    EXPECT_EQ(row2.bounds.x1, w.app.grid.grid_rect.x1);
    EXPECT_EQ(row2.bounds.y0, e2->bounds.y0);
    EXPECT_EQ(headers.children.size(), visible_columns(w.app.grid).size());
    // One row node per visible row, plus the header row.
    EXPECT_EQ(g.children.size(), visible_rows(w.app.grid).size() + 1);
}

TEST(AccessTree, VisibleWindowClampsToTheExtent)
{
    using Indices = std::vector<std::uint32_t>;
    // A window of 8 starts 4 before the centre and is shifted to fit. Centre 20 gives 16..23.
    // Centre 3 would start below zero, so it gives 0..7. Centre 47 of 48 gives 40..47. An extent
    // smaller than the window gives every index.
    EXPECT_EQ(visible_window(3, 48, 8), (Indices{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(visible_window(47, 48, 8), (Indices{40, 41, 42, 43, 44, 45, 46, 47}));
    EXPECT_EQ(visible_window(20, 48, 8), (Indices{16, 17, 18, 19, 20, 21, 22, 23}));
    EXPECT_EQ(visible_window(900, 48, 8).front(), 40u); // a centre past the end
    EXPECT_EQ(visible_window(2, 3, 8), (Indices{0, 1, 2}));
    EXPECT_EQ(visible_window(0, 0, 8), Indices{});
}

TEST(AccessTree, BeforeTheFirstLayoutTheWindowSurroundsTheActiveCell)
{
    // Without a frame the grid has no room, so the tree announces a window of 24 rows by 8 columns
    // around the active cell: 25 children counting the header row. Here it is clamped to A1..H24.
    Window w(false);
    ASSERT_FALSE(grid_has_room(w.app.grid));
    AccessNode root = w.tree();
    const AccessNode& g = grid(root);
    ASSERT_EQ(g.children.size(), 25u);
    EXPECT_EQ(child(g, 0).children.size(), 8u);
    EXPECT_EQ(child(g, 1).label, "Row 1");
    EXPECT_EQ(child(child(g, 1), 0).label, "A1");
    EXPECT_EQ(child(child(g, 24), 7).label, "H24");

    // Column 30 and row 150, from zero, centre the window. Columns 26..33 are AA..AH, and rows
    // 138..161 are labelled 139..162.
    select_cell(w.app.grid, 30, 150);
    root = w.tree();
    EXPECT_EQ(child(child(grid(root), 1), 0).label, "AA139");
    EXPECT_EQ(child(child(grid(root), 24), 7).label, "AH162");
}

TEST(AccessTree, AMillionRowSheetAnnouncesABoundedWindow)
{
    Window w;
    // Writes column 3, zero-based row 1048575 (cell D1048576); after the refresh, the row extent
    // is 1048576.
    ASSERT_TRUE(dispatch_action(w.app.dispatch_state, w.doc,
                                make_set_cell_action(0, sheet_id_at(w.app.view, 0), 3, 1048575, "last", std::nullopt)));
    refresh_after_change(w.app, w.doc);
    select_cell(w.app.grid, 3, 1048575);
    ASSERT_EQ(w.app.grid.extent_rows, 1048576u);
    // Checked both with a laid-out grid and with grid_rect cleared, which takes the no-room path.
    // Either way fewer than 1000 cells are announced, yet the focused last cell is included. The
    // last row node's position is its one-based row number.
    for (const bool laid_out : {false, true}) {
        SCOPED_TRACE(laid_out);
        if (laid_out) {
            w.frame();
        } else {
            w.app.grid.grid_rect = {};
        }
        const AccessNode root = w.tree();
        std::size_t cells = 0;
        visit(grid(root), [&](const AccessNode& node) { cells += node.role == Role::cell ? 1 : 0; });
        EXPECT_LT(cells, 1000u);
        EXPECT_NE(grid(root).description->find("by 1048576 rows"), std::string::npos);
        const AccessNode* last = cell_node(root, "D1048576");
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(last->value, "last");
        EXPECT_TRUE(last->flags.focused);
        EXPECT_EQ(child(grid(root), grid(root).children.size() - 1).position_in_set, 1048576u);
    }
}

TEST(AccessTree, SheetTabsArePositionedAndOnlyTheActiveIsSelected)
{
    Window w;
    ASSERT_TRUE(dispatch_action(w.app.dispatch_state, w.doc, make_add_sheet_action("Sheet3")));
    // Index 1 is the second sheet, Sales. Tabs follow sheet_snapshots order, and only the active
    // tab is selected.
    w.app.view.active_sheet = 1;
    refresh_after_change(w.app, w.doc);
    w.frame();
    const AccessNode root = w.tree();
    const AccessNode& tabs = sheets(root);
    ASSERT_EQ(tabs.children.size(), 3u);
    const std::vector<std::string> names{"Budget", "Sales", "Sheet3"};
    for (std::uint64_t i = 0; i < 3; ++i) {
        const AccessNode& tab = tabs.children[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(tab.role, Role::tab);
        EXPECT_EQ(tab.label, names[i]);
        EXPECT_EQ(tab.position_in_set, i + 1);
        EXPECT_EQ(tab.set_size, 3u);
        EXPECT_EQ(tab.flags.selected, i == 1);
        EXPECT_EQ(tab.automation_id, "zellix.tab:" + w.app.view.sheet_snapshots[i].sheet_id);
        EXPECT_FALSE(w.app.view.sheet_snapshots[i].sheet_id.empty());
        // Bounds are compared only for tabs that have a laid-out rectangle.
        for (const SheetTabRect& laid : w.app.chrome.tab_rects) {
            if (laid.index == i) {
                EXPECT_EQ(tab.bounds, laid.rect);
            }
        }
    }
    EXPECT_EQ(grid(w.tree()).label, "Sales");
}

TEST(AccessTree, ChartsAndAResolvedCommentThread)
{
    Window w;
    // Adds two charts and one resolved comment thread with one reply to the sample.
    add_sample_annotations(w.app.view, w.app.status, w.changes);
    refresh_after_change(w.app, w.doc);
    const AccessNode root = w.tree();
    const AccessNode& cards = annotations(root);
    ASSERT_EQ(cards.children.size(), 3u);
    std::vector<std::string> chart_labels;
    // Chart nodes follow view.charts order. Their labels are sorted before comparing, so the test
    // does not depend on which chart view.charts holds first.
    for (std::size_t i = 0; i < 2; ++i) {
        const AccessNode& chart = cards.children[i];
        const Chart& source = w.app.view.charts[i];
        chart_labels.push_back(chart.label);
        EXPECT_EQ(chart.role, Role::article);
        EXPECT_EQ(chart.automation_id, "zellix.annotation:chart:" + source.id);
        ASSERT_EQ(chart.children.size(), 3u);
        EXPECT_EQ(chart.children[0].label, "Open chart range");
        EXPECT_EQ(chart.children[0].automation_id, chart.automation_id + ":open");
        EXPECT_EQ(chart.children[1].automation_id, chart.automation_id + ":edit");
        EXPECT_EQ(chart.children[2].label, "Delete chart");
        EXPECT_EQ(chart.children[2].automation_id, chart.automation_id + ":delete");
        if (source.title == "Quarterly spend") {
            EXPECT_EQ(chart.description, "B2:E7; open, edit, or delete from the chart card");
            EXPECT_EQ(chart.children[1].description, "Current value: Quarterly spend | column | B2:E7");
        } else {
            EXPECT_EQ(chart.children[1].description, "Current value: Monthly trend | line | B2:D7");
        }
    }
    std::sort(chart_labels.begin(), chart_labels.end());
    EXPECT_EQ(chart_labels, (std::vector<std::string>{"Monthly trend chart", "Quarterly spend chart"}));

    // The thread's buttons are compared by label plus the id suffix after the thread's id. The
    // toggle reads Reopen because the thread is resolved, and the edit button carries the comment
    // text as its value.
    const AccessNode& thread = cards.children[2];
    EXPECT_EQ(thread.role, Role::article);
    EXPECT_EQ(thread.label, "Comment by Ilvo");
    EXPECT_EQ(thread.description, "Check the rent increase before sending this budget.; 1 replies; resolved");
    EXPECT_EQ(thread.automation_id, "zellix.annotation:comment:" + w.app.view.comments[0].id);
    std::vector<std::string> labels;
    for (const AccessNode& button : thread.children) {
        EXPECT_EQ(button.role, Role::button);
        EXPECT_TRUE(button.flags.focusable);
        labels.push_back(button.label + " " + button.automation_id.substr(thread.automation_id.size()));
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"Reply to comment :reply", "Edit comment :edit",
                                                "Open comment anchor :open", "Delete comment :delete",
                                                "Reopen comment :toggle"}));
    EXPECT_EQ(thread.children[1].value, "Check the rent increase before sending this budget.");
}

TEST(AccessTree, TheGridIsBusyWhileTheWorkbookOpensOrLoadingShows)
{
    // Showing the loading indicator marks the grid busy even in screenshot mode.
    Window shot;
    shot.app.status.loading_shown = true;
    EXPECT_TRUE(grid(shot.tree()).flags.busy);

    // A fresh app that has only started loading labels the grid Worksheet and marks it busy;
    // setting screenshot mode clears busy.
    ZellixApp opening;
    opening.persistence.load_started = true;
    EXPECT_TRUE(grid(opening.build_access_tree()).flags.busy);
    EXPECT_EQ(grid(opening.build_access_tree()).label, "Worksheet");
    opening.persistence.screenshot_mode = true;
    EXPECT_FALSE(grid(opening.build_access_tree()).flags.busy);
}

// Automation presses each control the tree names (the cards themselves only
// hold their buttons); each press is tried on a fresh window.
TEST(AccessTree, EveryAnnouncedIdActivates)
{
    // Ids are collected once, from a laid-out window with the sample annotations; only focusable
    // nodes with an id count.
    std::vector<std::string> ids;
    {
        Window w;
        add_sample_annotations(w.app.view, w.app.status, w.changes);
        refresh_after_change(w.app, w.doc);
        w.frame();
        visit(w.tree(), [&](const AccessNode& node) {
            if (!node.automation_id.empty() && node.flags.focusable) {
                ids.push_back(node.automation_id);
            }
        });
    }
    // The four fixed controls, two tabs, three buttons per chart, five for the thread.
    ASSERT_GE(ids.size(), 4u + 2 + 2 * 3 + 5);
    for (const std::string& id : ids) {
        SCOPED_TRACE(id);
        // Each id is pressed on its own new window, so one activation, such as a delete, cannot
        // change what the next press finds.
        Window w;
        add_sample_annotations(w.app.view, w.app.status, w.changes);
        refresh_after_change(w.app, w.doc);
        w.frame();
        // The same ids again: charts and comments keep theirs only within one
        // window, so match them by position in the fresh tree.
        std::vector<std::string> fresh;
        visit(w.tree(), [&](const AccessNode& node) {
            if (!node.automation_id.empty() && node.flags.focusable) {
                fresh.push_back(node.automation_id);
            }
        });
        ASSERT_EQ(fresh.size(), ids.size());
        // The id's position in the first list selects the matching id in the fresh tree. std::find
        // returns the first match, so a repeated id is pressed at its first position.
        const std::size_t at = std::find(ids.begin(), ids.end(), id) - ids.begin();
        // activate_control must report that it handled each id when invoked.
        EXPECT_TRUE(w.app.activate_control(w.doc, fresh[at], varo_ui::app::ActivationKind::invoke));
    }
}

} // namespace
} // namespace zellix
