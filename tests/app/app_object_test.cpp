/*
 * Unit tests for the application object and its launch entry. The first test checks a fresh
 * ZellixApp's starting state field by field and how the redraw flags combine. Later tests drive it
 * through `poll`, action dispatch and a layout pass, with each test building its own app. The last
 * two check `launch_config` and `render_shot` from the entry header: fixed settings, an app
 * factory, action decoders registered on a bare `App`, and a shot that names no output.
 */
#include "app/entry.hpp"
#include "app/zellix_app.hpp"
#include "actions/action_builders.hpp"
#include "app_test_support.hpp"
#include "doc/sheet_list.hpp"
#include "varo_ui/layout.hpp"

#include <gtest/gtest.h>

namespace zellix {
namespace {

TEST(ZellixAppObject, StartsWithNothingRead)
{
    ZellixApp app;
    EXPECT_EQ(app.type_name(), "ZellixApp");
    // A new app asks for a first redraw; `clear_redraw_flags` below drops that, and setting the
    // grid's own flag brings it back.
    EXPECT_TRUE(app.needs_redraw());
    EXPECT_FALSE(app.pending_flag());
    EXPECT_EQ(app.content_rect(), varo_ui::Rect{});
    EXPECT_FALSE(app.active_sheet_resource());
    EXPECT_EQ(app.operation_kinds(), std::vector<std::string>{"zellix.operation"});
    EXPECT_EQ(app.all_operation_kinds(), std::set<std::string>{"zellix.operation"});
    EXPECT_EQ(app.persistence.status_message, "Ready");
    EXPECT_FALSE(app.persistence.workbook_open);
    EXPECT_FALSE(app.persistence.load_started);
    EXPECT_EQ(app.persistence.persistence_generation, 0u);
    EXPECT_EQ(app.interchange.generation, 0u);
    EXPECT_EQ(app.view.locale, Locale{});
    // Default document settings are compared as a whole value, with parentheses so the macro sees
    // one argument.
    EXPECT_EQ(app.view.doc_settings, (DocSettings{2, 255, 255}));
    EXPECT_EQ(app.chrome.open_menu(), std::nullopt);
    EXPECT_EQ(app.chrome.ui_scale, 1.0);
    EXPECT_FALSE(app.view.evaluation);
    EXPECT_FALSE(app.view.refresh_heads);
    // The status bubble holds for 1,900,000,000 ns, which is 1.9 s.
    EXPECT_EQ(app.status.bubble.hold(), std::chrono::nanoseconds(1'900'000'000));
    EXPECT_FALSE(app.status.bubble.is_visible(varo_ui::status_bubble::Clock::now()));
    EXPECT_FALSE(app.chrome.palette.is_open());
    EXPECT_FALSE(app.take_pending_request());
    EXPECT_TRUE(app.control_action_bindings().empty());

    app.clear_redraw_flags();
    EXPECT_FALSE(app.needs_redraw());
    app.grid.needs_redraw = true;
    EXPECT_TRUE(app.needs_redraw());
}

TEST(ZellixAppObject, AnimatesOnlyWhileTheBubbleDoesAndNeverUnderReducedMotion)
{
    ZellixApp app;
    EXPECT_FALSE(app.needs_animation_frame());
    // Showing the pill makes the bubble animate, so frames are wanted until reduced motion is
    // switched on, which overrides it.
    show_status_pill(app.status);
    EXPECT_TRUE(app.status.pill_shown);
    EXPECT_TRUE(app.needs_animation_frame());
    app.set_reduced_motion(true);
    EXPECT_FALSE(app.needs_animation_frame());
}

TEST(ZellixAppObject, DispatchReportsOnceAndNamesTheActiveSheet)
{
    ZellixApp app;
    // With screenshot mode set, the test expects a single poll on an empty document to leave a
    // workbook open with "Budget" as the active sheet.
    app.persistence.screenshot_mode = true;
    automerge::Document doc;
    app.poll(doc);
    ASSERT_TRUE(app.persistence.workbook_open);
    EXPECT_EQ(app.active_sheet_resource(), varo_ui::value::Value::text("Budget"));
    // No report exists before any action has been dispatched.
    EXPECT_FALSE(app.take_dispatch_report());
    const auto before = doc.heads();
    ASSERT_TRUE(dispatch_action(app.dispatch_state, doc, make_set_cell_action(0, sheet_id_at(app.view, 0), 0, 20, "x", std::nullopt)).ok());
    // The report is the document's heads from before the accepted edit, and it is handed out once;
    // the second take is empty.
    EXPECT_EQ(app.take_dispatch_report(), before);
    EXPECT_FALSE(app.take_dispatch_report());
    // A refused action (an unknown sheet identity) changes nothing.
    const auto after = doc.heads();
    EXPECT_FALSE(dispatch_action(app.dispatch_state, doc, make_set_cell_action(0, "no-such-sheet", 0, 0, "y", std::nullopt)).ok());
    (void)dispatch_action(app.dispatch_state, doc, make_set_cell_action(0, "no-such-sheet", 0, 0, "y", std::nullopt));
    EXPECT_EQ(doc.heads(), after);
    // An index past the open sheets gives an empty sheet identity.
    EXPECT_EQ(sheet_id_at(app.view, 7), "");
}

TEST(ZellixAppObject, ViewTreeTakesThePlatformsScale)
{
    ZellixApp app;
    varo_ui::layout::LayoutTree tree;
    varo_ui::app::ViewState state;
    state.ui_scale = 1.5f;
    // Building the tree copies the platform's scale into the chrome and the grid, and records the
    // app's root node in the view state.
    const varo_ui::layout::NodeId node = app.build_view_tree(tree, state);
    EXPECT_EQ(state.app_view, node);
    EXPECT_EQ(app.chrome.ui_scale, 1.5);
    EXPECT_EQ(app.grid.scale, 1.5);
    ASSERT_TRUE(tree.compute_layout(node, {1280, 800}));
    app.apply_layout(tree.layout(node), {0, 0});
    EXPECT_EQ(app.content_rect(), (varo_ui::Rect{0, 0, 1280, 800}));
    // Worked numbers at scale 1.5: the grid's top is 84 × 1.5 = 126, and its fourth value is 800 −
    // 40 × 1.5 = 740.
    EXPECT_EQ(app.grid.grid_rect, (varo_ui::Rect{0, 84 * 1.5, 1280, 800 - 40 * 1.5}));
}

TEST(Entry, LaunchConfiguration)
{
    const varo_ui::launch::LaunchConfig config = launch_config();
    EXPECT_EQ(config.app_id, "app.zellix.Zellix");
    EXPECT_TRUE(config.args.empty());
    EXPECT_TRUE(config.font_files.empty());
    EXPECT_TRUE(config.icon_files.empty());
    EXPECT_TRUE(config.startup_operations.empty());
    // The shot scenes are compared as an ordered vector, so both their order and their count of 20
    // are part of the check.
    const std::vector<std::string> scenes{"file", "format", "more", "docsettings", "editing", "pointmode",
                                          "summary", "multiselect", "tabmenu", "fbarselect", "commandpalette",
                                          "fillseries", "scrollbars", "pasteformula", "loading", "error",
                                          "conflict", "reducedmotion", "charts", "comments"};
    EXPECT_EQ(config.shot_scenes, scenes);
    EXPECT_EQ(config.default_window_size(), (varo_ui::Size{1280, 800}));
    EXPECT_FALSE(config.start_maximized);
    EXPECT_TRUE(config.high_dpi);
    EXPECT_TRUE(config.resizable);
    const auto made = config.new_app();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->type_name(), "ZellixApp");
    EXPECT_TRUE(config.persist_open(config.app_id).is_empty());

    // A bare `App` with an empty document is enough for `register_actions` to install the
    // "zellix.action" decoder.
    varo_ui::app::App running(config.app_id, automerge::Document());
    config.register_actions(running);
    EXPECT_TRUE(running.action_registry().has_decoder("zellix.action"));
}

TEST(Entry, ShotWithoutAnOutputWritesNothing)
{
    // An empty request, with no output named, gives the `NoOutput` result.
    EXPECT_EQ(render_shot(varo_ui::shot::ShotRequest{}), varo_ui::shot::ShotResult{varo_ui::shot::NoOutput{}});
}

} // namespace
} // namespace zellix
