// The command palette of the application: what it lists, the argument
// prompt of an edit action, the pop-ups it closes, and its chosen entries
// carried out by the platform's host.
#include "app/palette_commands.hpp"

#include "actions/fresh_uuid.hpp"
#include "actions/action_builders.hpp"
#include "base/a1.hpp"
#include "app/entry.hpp"
#include "app/resource_listing.hpp"
#include "app/sheet_selection.hpp"
#include "app_test_support.hpp"
#include "doc/charts.hpp"
#include "doc/comments.hpp"
#include "doc/sheet_cells.hpp"
#include "doc/sheet_list.hpp"
#include "grid/grid_selection.hpp"
#include "varo_ui/app_runtime.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <string>
#include <vector>

namespace zellix {
namespace {

using namespace app_test;
using varo_ui::widget::command_palette::ArgumentInput;
using varo_ui::widget::command_palette::CommandEntry;

// An open application over two sheets, "Budget" (a chart and a comment
// thread) and "Notes".
struct Workbook {
    ZellixApp app;
    automerge::Document doc;
    std::string budget = fresh_uuid();
    std::string notes = fresh_uuid();
    std::string chart = fresh_uuid();
    std::string thread = fresh_uuid();

    Workbook()
    {
        edit(doc, [&](automerge::Transaction& tx) {
            written(doc_add_sheet(tx, "Budget", budget));
            written(doc_add_sheet(tx, "Notes", notes));
            written(set_cell_by_a1(tx, 0, "A1", "12"));
            written(doc_put_chart(tx, 0, Chart{chart, "Spend", ChartKind::Column, 0, 0, 1, 2}));
            written(doc_put_comment(tx, 0, CommentThread{thread, "Ann", "Check", 1, 2, 1, 2, false, {}}));
        });
        app.persistence.workbook_open = true;
        refresh_after_change(app, doc);
    }

    std::string chart_id() const { return "zellix.chart:" + budget + ":" + chart; }

    const CommandEntry* entry(const std::string& resource_id, const std::string& verb) const
    {
        const auto& entries = app.chrome.palette.entries();
        const auto found = std::find_if(entries.begin(), entries.end(), [&](const CommandEntry& candidate) {
            return candidate.resource_id == resource_id && candidate.verb == verb;
        });
        return found == entries.end() ? nullptr : &*found;
    }
};

TEST(CommandPalette, ListsGoToCellFirstWithTheActiveCellAndNeverItself)
{
    Workbook w;
    select_cell(w.app.grid, 2, 6);
    open_command_palette(w.app.chrome, w.app.view, w.app.grid, w.doc);
    ASSERT_TRUE(w.app.chrome.palette.is_open());
    EXPECT_TRUE(w.app.redraw);

    const auto& entries = w.app.chrome.palette.entries();
    ASSERT_GE(entries.size(), 2u);
    EXPECT_EQ(entries[0].resource_id, "zellix.workbook");
    EXPECT_EQ(entries[0].verb, "go-to-cell");
    ASSERT_TRUE(entries[0].argument);
    EXPECT_EQ(entries[0].argument->value, "C7");
    // Every go-to-cell comes before the rest, which keep the tree's order.
    const auto others = std::find_if(entries.begin(), entries.end(),
                                     [](const CommandEntry& entry) { return entry.verb != "go-to-cell"; });
    EXPECT_TRUE(std::none_of(others, entries.end(),
                             [](const CommandEntry& entry) { return entry.verb == "go-to-cell"; }));
    EXPECT_EQ(others->resource_id, "zellix.workbook");
    EXPECT_TRUE(std::none_of(entries.begin(), entries.end(),
                             [](const CommandEntry& entry) { return entry.verb == "commands"; }));

    // Every resource of the moment: sheets, the chart and the comment thread.
    EXPECT_TRUE(w.entry("zellix.sheet:" + w.notes, "open"));
    EXPECT_TRUE(w.entry("zellix.sheet:" + w.budget, "insert-row"));
    EXPECT_TRUE(w.entry(w.chart_id(), "edit"));
    EXPECT_TRUE(w.entry("zellix.comment:" + w.budget + ":" + w.thread, "reply"));
    EXPECT_TRUE(w.entry("zellix.workbook", "import-xlsx"));

    // Opened again after a change, it lists the workbook of that moment.
    edit(w.doc, [&](automerge::Transaction& tx) { written(doc_delete_chart(tx, 0, w.chart)); });
    refresh_after_change(w.app, w.doc);
    select_cell(w.app.grid, 0, 0);
    open_command_palette(w.app.chrome, w.app.view, w.app.grid, w.doc);
    EXPECT_FALSE(w.entry(w.chart_id(), "edit"));
    EXPECT_EQ(w.app.chrome.palette.entries()[0].argument->value, "A1");
}

// What the palette lists, made the long way: the whole resource tree
// flattened, every go-to-cell first with the active cell filled in, then
// the rest in the tree's order, without the action that opens the palette.
std::vector<CommandEntry> entries_from_tree(const ZellixApp& app, const automerge::Document& doc)
{
    const SelectionRange& selection = app.grid.current_range;
    const std::vector<varo_actions::resource::FlatAction> actions =
        varo_actions::resource::flatten(collect_resources(app.view, app.grid, doc));
    std::vector<CommandEntry> entries;
    for (const bool go_to_cell : {true, false}) {
        for (const varo_actions::resource::FlatAction& action : actions) {
            if ((action.verb == "go-to-cell") != go_to_cell || action.verb == "commands") {
                continue;
            }
            CommandEntry entry = CommandEntry::from_flat_action(action);
            if (go_to_cell) {
                entry = command_entry_with_argument_value(std::move(entry),
                                                          format_a1(selection.active_col, selection.active_row));
            }
            entries.push_back(std::move(entry));
        }
    }
    return entries;
}

TEST(CommandPalette, ListsExactlyTheResourceTreesActionsInItsOrder)
{
    // Several sheets with charts and threads (resolved and open, with
    // replies), stored out of id order, and a sheet without any; the active
    // sheet, which carries the range, in the middle; a selection with an
    // AutoSum run above it.
    ZellixApp app;
    automerge::Document doc;
    edit(doc, [&](automerge::Transaction& tx) {
        for (std::uint64_t s = 0; s < 5; ++s) {
            written(doc_add_sheet(tx, "Sheet " + std::to_string(s), fresh_uuid()));
        }
        written(set_cell_by_a1(tx, 2, "C1", "4"));
        written(set_cell_by_a1(tx, 2, "C2", "=C1*2"));
        for (std::uint32_t n = 0; n < 12; ++n) {
            const ChartKind kind = n % 2 ? ChartKind::Line : ChartKind::Column;
            written(doc_put_chart(tx, n % 4, Chart{fresh_uuid(), "Chart " + std::to_string(n), kind, n, 0, n + 2, 3}));
            const std::vector<CommentReply> replies{{fresh_uuid(), "Bo", "Yes"}};
            written(doc_put_comment(tx, (n + 1) % 4,
                                    CommentThread{fresh_uuid(), "Ann", "Note", n, n, n, n + 1, n % 3 == 0,
                                                  n % 2 ? replies : std::vector<CommentReply>{}}));
        }
    });
    app.persistence.workbook_open = true;
    refresh_after_change(app, doc);
    DocumentChanges changes{app, doc};
    ASSERT_TRUE(select_sheet(app.grid, app.view, changes, 2));
    select_range(app.grid, 2, 2, 3, 2);

    open_command_palette(app.chrome, app.view, app.grid, doc);
    const std::vector<CommandEntry> expected = entries_from_tree(app, doc);
    // Three actions per chart and five per thread, besides the rest.
    EXPECT_GT(expected.size(), 12u * 3 + 12u * 5);
    EXPECT_EQ(app.chrome.palette.entries(), expected);

    // Opened again on another sheet, in place of the old entries.
    ASSERT_TRUE(select_sheet(app.grid, app.view, changes, 4));
    open_command_palette(app.chrome, app.view, app.grid, doc);
    EXPECT_EQ(app.chrome.palette.entries(), entries_from_tree(app, doc));
}

// Each opening lists the workbook as it is then: edits of the charts,
// threads or sheets show at the next opening, whether it comes before the
// refresh that reads them or after it. A cell edit lists the same.
TEST(CommandPalette, ReopenedAfterEditsListsTheWorkbookAsEdited)
{
    using Edit = std::function<void(automerge::Transaction&, const Workbook&)>;
    const std::vector<std::pair<std::string, Edit>> rows{
        {"chart added",
         [](auto& tx, const Workbook&) {
             written(doc_put_chart(tx, 1, Chart{fresh_uuid(), "Added", ChartKind::Line, 2, 2, 3, 3}));
         }},
        {"chart retitled",
         [](auto& tx, const Workbook& w) {
             written(doc_put_chart(tx, 0, Chart{w.chart, "Retitled", ChartKind::Column, 0, 0, 1, 2}));
         }},
        {"chart deleted", [](auto& tx, const Workbook& w) { written(doc_delete_chart(tx, 0, w.chart)); }},
        {"thread added",
         [](auto& tx, const Workbook&) {
             written(doc_put_comment(tx, 1, CommentThread{fresh_uuid(), "Bo", "New", 4, 4, 4, 4, false, {}}));
         }},
        {"thread resolved",
         [](auto& tx, const Workbook& w) { written(doc_set_comment_resolved(tx, 0, w.thread, true)); }},
        {"thread deleted", [](auto& tx, const Workbook& w) { written(doc_delete_comment(tx, 0, w.thread)); }},
        {"sheet added", [](auto& tx, const Workbook&) { written(doc_add_sheet(tx, "Added", fresh_uuid())); }},
        {"sheet renamed blank", [](auto& tx, const Workbook&) { written(doc_rename_sheet(tx, 0, "   ")); }},
        {"sheet moved", [](auto& tx, const Workbook&) { written(doc_move_sheet(tx, 0, 1)); }},
        {"sheet deleted", [](auto& tx, const Workbook&) { written(doc_delete_sheet(tx, 0)); }},
        {"cell edited", [](auto& tx, const Workbook&) { written(set_cell_by_a1(tx, 0, "B7", "5")); }},
    };
    for (const bool open_before_refresh : {false, true}) {
        for (const auto& [name, change] : rows) {
            SCOPED_TRACE(name + (open_before_refresh ? ", opened before the refresh" : ""));
            Workbook w;
            const auto open_and_check = [&](const char* when) {
                SCOPED_TRACE(when);
                open_command_palette(w.app.chrome, w.app.view, w.app.grid, w.doc);
                EXPECT_EQ(w.app.chrome.palette.entries(), entries_from_tree(w.app, w.doc));
            };
            open_and_check("before the edit");
            const std::vector<CommandEntry> before = w.app.chrome.palette.entries();
            edit(w.doc, [&](automerge::Transaction& tx) { change(tx, w); });
            if (open_before_refresh) {
                open_and_check("edited, not yet refreshed");
            }
            refresh_after_change(w.app, w.doc);
            open_and_check("refreshed");
            EXPECT_EQ(w.app.chrome.palette.entries() == before, name == "cell edited");
        }
    }
}

TEST(CommandPalette, OpeningClosesTheOtherPopUpsWithoutCommitting)
{
    Workbook w;
    w.app.chrome.tab_rename = TabRename{varo_ui::widget::EditableLabel("Renamed"), 0, {}};
    w.app.chrome.name_box = varo_ui::widget::TextInput::local();
    w.app.chrome.name_box->set_text("Z99");
    w.app.chrome.open_panel = ToolbarMenu::format;
    const Heads before = w.doc.heads();

    open_command_palette(w.app.chrome, w.app.view, w.app.grid, w.doc);
    EXPECT_FALSE(w.app.chrome.tab_rename);
    EXPECT_FALSE(w.app.chrome.name_box);
    EXPECT_EQ(w.app.chrome.tab_menu(), nullptr);
    EXPECT_EQ(w.app.chrome.open_menu(), std::nullopt);
    EXPECT_FALSE(w.app.chrome.settings_open());
    EXPECT_EQ(w.doc.heads(), before);
    EXPECT_EQ(w.app.view.sheet_names[0], "Budget");
    EXPECT_EQ(w.app.grid.current_range, SelectionRange::cell(0, 0));
}

TEST(CommandPalette, ActionArgumentOpensTheEditPromptOfAResourceThatStillHasOne)
{
    Workbook w;
    w.app.chrome.name_box = varo_ui::widget::TextInput::local();
    ASSERT_TRUE(open_action_argument(w.app.chrome, w.app.view, w.app.grid, w.doc, w.chart_id(), "Spend | line | A1:B3"));
    EXPECT_TRUE(w.app.chrome.palette.is_open());
    ASSERT_TRUE(w.app.chrome.palette.is_prompting());
    EXPECT_EQ(w.app.chrome.palette.prompt_entry()->resource_id, w.chart_id());
    EXPECT_EQ(w.app.chrome.palette.prompt_entry()->verb, "edit");
    // Not a fresh palette: the other pop-ups stay as they were.
    EXPECT_TRUE(w.app.chrome.name_box);
    w.app.chrome.palette.close();

    // The chart deleted meanwhile, or a resource without an edit action.
    edit(w.doc, [&](automerge::Transaction& tx) { written(doc_delete_chart(tx, 0, w.chart)); });
    refresh_after_change(w.app, w.doc);
    for (const std::string& id : {w.chart_id(), "zellix.sheet:" + w.budget, std::string("zellix.nothing")}) {
        SCOPED_TRACE(id);
        w.app.redraw = false;
        EXPECT_FALSE(open_action_argument(w.app.chrome, w.app.view, w.app.grid, w.doc, id, "text"));
        EXPECT_FALSE(w.app.chrome.palette.is_open());
        EXPECT_FALSE(w.app.redraw);
    }
}

TEST(CommandEntryWithArgumentValue, SetsTheValueAndAddsAnInputWhenThereIsNone)
{
    CommandEntry with_input;
    with_input.argument = ArgumentInput{"value", "Cell", "A1 reference", "old", true};
    const CommandEntry set = command_entry_with_argument_value(with_input, "B2");
    EXPECT_EQ(set.argument, (ArgumentInput{"value", "Cell", "A1 reference", "B2", true}));

    const CommandEntry added = command_entry_with_argument_value(CommandEntry{}, "B2");
    ASSERT_TRUE(added.argument);
    EXPECT_EQ(added.argument->label, "");
    EXPECT_EQ(added.argument->hint, "");
    EXPECT_EQ(added.argument->value, "B2");
}

// The palette's chosen entries inside the running platform: an action goes
// to the registry's decoder, an operation to the application's entries.
class PaletteRequests : public PrivateFolders {
protected:
    void SetUp() override
    {
        PrivateFolders::SetUp();
        running_.install(new_app());
        register_app_actions(running_);
        app_ = static_cast<ZellixApp*>(running_.application());
        ASSERT_TRUE(poll_until([&] { return app_->persistence.workbook_open; }));
    }

    bool poll_until(const std::function<bool()>& done)
    {
        for (int i = 0; i < 5000; ++i) {
            running_.update();
            if (done()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    // Opens the palette and runs the entry with the argument text typed
    // into its prompt (none for an entry without one).
    void choose(const std::string& resource_id, const std::string& verb, const std::string& argument = {})
    {
        open_command_palette(app_->chrome, app_->view, app_->grid, running_.document());
        auto& palette = app_->chrome.palette;
        const auto& entries = palette.entries();
        const auto found = std::find_if(entries.begin(), entries.end(), [&](const CommandEntry& entry) {
            return entry.resource_id == resource_id && entry.verb == verb;
        });
        ASSERT_NE(found, entries.end()) << resource_id << " " << verb;
        const std::size_t index = static_cast<std::size_t>(found - entries.begin());
        const auto row = std::find(palette.rows().begin(), palette.rows().end(), index);
        palette.set_cursor(static_cast<std::size_t>(row - palette.rows().begin()));
        ASSERT_TRUE(palette.activate_selected());
        if (palette.is_prompting()) {
            varo_ui::events::KeyEvent typed{varo_ui::events::Key::character(argument), argument};
            palette.handle_event(typed, {});
            ASSERT_TRUE(palette.activate_selected());
        }
        // The request runs after the application's update; the next one
        // reads what it changed.
        running_.update();
        running_.update();
    }

    const varo_ui::app::RequestOutcome& last_outcome() const { return running_.request_outcomes().back(); }

    varo_ui::app::App running_{application_id, automerge::Document()};
    ZellixApp* app_ = nullptr;
};

TEST_F(PaletteRequests, ChosenActionsAndOperationsReachTheirEntries)
{
    automerge::Document& doc = running_.document();
    const std::string sheet = sheet_id_at(app_->view, 0);
    ASSERT_TRUE(dispatch_action(app_->dispatch_state, doc, make_set_cells_action(0, sheet, {{"x", 0, 2, std::nullopt}})).ok());
    ASSERT_TRUE(dispatch_action(app_->dispatch_state, doc, make_add_sheet_action("Second")).ok());
    running_.update();
    ASSERT_EQ(app_->view.sheet_names.size(), 2u);

    // An action with its argument: dispatched through the registry.
    choose("zellix.sheet:" + sheet, "insert-row", "2");
    EXPECT_EQ(last_outcome().kind, varo_ui::app::RequestOutcome::Kind::dispatched) << last_outcome().message;
    EXPECT_EQ(shown(*app_, "A3"), "");
    EXPECT_EQ(shown(*app_, "A4"), "x");
    EXPECT_FALSE(app_->chrome.palette.is_open());

    // View operations: applied at once.
    choose("zellix.workbook", "go-to-cell", "b12");
    EXPECT_EQ(last_outcome().kind, varo_ui::app::RequestOutcome::Kind::applied) << last_outcome().message;
    EXPECT_EQ(app_->grid.current_range, SelectionRange::cell(1, 11));
    EXPECT_EQ(app_->persistence.status_message, "Jumped to B12");
    const std::string second = sheet_id_at(app_->view, 1);
    choose("zellix.sheet:" + second, "open");
    EXPECT_EQ(last_outcome().kind, varo_ui::app::RequestOutcome::Kind::applied) << last_outcome().message;
    EXPECT_EQ(app_->view.active_sheet, 1u);

    // An import with a path typed: started under the lifecycle and polled
    // by the platform until it ends.
    const fs::path csv = root_ / "typed.csv";
    std::ofstream(csv) << "1,2\n";
    choose("zellix.workbook", "import-csv", csv.string());
    ASSERT_EQ(last_outcome().kind, varo_ui::app::RequestOutcome::Kind::started) << last_outcome().message;
    const varo_ui::operation::OperationId id = *last_outcome().operation;
    ASSERT_TRUE(poll_until([&] { return running_.running_operations().empty(); }));
    ASSERT_FALSE(running_.finished_operations().empty());
    EXPECT_EQ(running_.finished_operations().back(),
              (varo_ui::operation::OperationOutcome{id, varo_ui::operation::Succeeded{}}));
    EXPECT_EQ(app_->view.sheet_names.back(), "typed");
}

} // namespace
} // namespace zellix
