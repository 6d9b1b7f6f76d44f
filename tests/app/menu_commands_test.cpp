// The chrome's commands on a real document: what each menu command
// dispatches (the encoded action the dispatch kept) and leaves in the
// workbook, AutoSum's runs, the settings chips, and every control id.

#include "actions/action_builders.hpp"
#include "actions/action_encoding.hpp"
#include "app/menu_commands.hpp"
#include "chrome_test_support.hpp"
#include "doc/doc_settings.hpp"
#include "grid/cell_editor.hpp"
#include "grid/grid_selection.hpp"
#include "tests/doc/persistence_test_support.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <string>
#include <vector>

namespace zellix {
namespace {

using chrome_test::OpenWindow;

// The resource id of sheet 0, which is Budget in an OpenWindow document. It is dereferenced
// without a check, so that sheet must exist.
std::string budget_id(const OpenWindow& o) { return *doc_sheet_resource_id(o.doc, 0); }

// The encoded form of the last action the application dispatched.
std::optional<EncodedAction> last_action(const OpenWindow& o) { return last_encoded_action(o.app.dispatch_state); }

// Each case runs in a fresh window on J1:K2 (columns 9 to 10, rows 0 to 1). redraw is cleared
// first, so the later check shows the command set it.
TEST(RunMenuCommand, FormatCommandsWriteTheSelectionAndSaySo)
{
    const struct {
        const char* name;
        MenuCommand command;
        NumberFormat stored;
        const char* status;
    } cases[] = {
        {"number", menu_command::ApplyFormat{NumberFormat::number()}, NumberFormat::number(), "Applied Number to J1:K2"},
        {"euro", menu_command::ApplyFormat{NumberFormat::currency(Currency::EUR)},
         NumberFormat::currency(Currency::EUR), "Applied Currency (EUR) to J1:K2"},
        {"long date", menu_command::ApplyFormat{NumberFormat::date(DateFormat::Long)},
         NumberFormat::date(DateFormat::Long), "Applied Date to J1:K2"},
        {"clear", menu_command::ClearFormat{}, NumberFormat::general(), "Cleared format on J1:K2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenWindow o;
        o.put({{"J1", "5"}});
        select_range(o.app.grid, 9, 0, 10, 1);
        o.app.redraw = false;
        run_menu_command(o.app, o.doc, c.command);
        std::vector<FormatTarget> targets;
        // All four cells get the format, including the three empty ones. The expected action lists
        // them in row-major order: J1, K1, J2, K2.
        for (const auto& a1 : {"J1", "K1", "J2", "K2"}) {
            // A general format reads back as no format.
            EXPECT_EQ(o.format(a1).value_or(NumberFormat::general()), c.stored) << a1;
            targets.push_back({parse_a1(a1)->col, parse_a1(a1)->row, c.stored});
        }
        // The whole selection is written by one set-formats action on sheet 0.
        EXPECT_EQ(last_action(o), encode_zellix_action(make_set_formats_action(0, budget_id(o), targets)));
        EXPECT_EQ(o.app.persistence.status_message, c.status);
        EXPECT_TRUE(o.app.redraw);
        // The caches follow at once.
        EXPECT_EQ(cell_format_at(o.app.grid, 9, 0), c.stored);
    }
}

// Applying a format first commits the open editor, so "42" lands in J5 and the editor closes.
// Clearing a format leaves the editor and its text "7" open, yet still clears J5's stored format.
TEST(RunMenuCommand, ApplyingAFormatCommitsTheEditorFirstClearingDoesNot)
{
    OpenWindow o;
    // J5: column 9, row 4.
    select_cell(o.app.grid, 9, 4);
    begin_cell_edit(o.app.grid, "42");
    run_menu_command(o.app, o.doc, menu_command::ApplyFormat{NumberFormat::percent()});
    EXPECT_FALSE(o.app.grid.editor);
    EXPECT_EQ(o.raw("J5"), "42");
    EXPECT_EQ(o.format("J5"), NumberFormat::percent());

    begin_cell_edit(o.app.grid, "7");
    run_menu_command(o.app, o.doc, menu_command::ClearFormat{});
    ASSERT_TRUE(o.app.grid.editor);
    EXPECT_EQ(formula_bar_text(o.app.grid), "7");
    EXPECT_EQ(o.raw("J5"), "42");
    EXPECT_EQ(o.format("J5").value_or(NumberFormat::general()), NumberFormat::general());
}

TEST(RunMenuCommand, AFormatOverMoreCellsThanOneEditHoldsWritesNothing)
{
    OpenWindow o;
    // Whole columns count only the laid-out rows: 2 × 200 = 400 cells, under the limit, so J200
    // gets the format.
    select_columns(o.app.grid, 9, 10); // 2 x 200 laid-out rows fit
    run_menu_command(o.app, o.doc, menu_command::ApplyFormat{NumberFormat::text()});
    EXPECT_EQ(o.format("J200"), NumberFormat::text());

    const Heads before = o.doc.heads();
    // A1 to the cell at column and row index 200 is 201 × 201 = 40401 cells, above 16384. Nothing
    // is written, and the unchanged heads show it.
    select_range(o.app.grid, 0, 0, 200, 200);
    run_menu_command(o.app, o.doc, menu_command::ClearFormat{});
    EXPECT_EQ(o.doc.heads(), before);
    EXPECT_EQ(o.app.persistence.status_message, "Selection too large to format: 40401 cells (one edit holds at most 16384)");
}

TEST(RunMenuCommand, NewSheetFromTheMenuAndThePlusButtonAppendsASheet)
{
    OpenWindow o;
    // Both commands append a sheet. After Budget and Sales, the new ones are named Sheet3 and
    // Sheet4 and the last one becomes active (index 3). The check reads only the payload of the
    // last action.
    run_menu_command(o.app, o.doc, menu_command::NewSheet{});
    run_menu_command(o.app, o.doc, menu_command::AddSheetButton{});
    EXPECT_EQ(o.app.view.sheet_names, (std::vector<std::string>{"Budget", "Sales", "Sheet3", "Sheet4"}));
    EXPECT_EQ(o.app.view.active_sheet, 3u);
    EXPECT_EQ(o.app.persistence.status_message, "Added sheet");
    const std::optional<EncodedAction> added = last_action(o);
    ASSERT_TRUE(added);
    const std::string_view json = payload_text(*added);
    EXPECT_NE(json.find("AddSheet"), std::string_view::npos) << json;
}

TEST(RunMenuCommand, CommandsThatOpenSomethingWriteNothing)
{
    // The file chooser fails at once: no session bus answers.
    persistence_test::ScopedEnv no_bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/zellix-test-bus");
    const struct {
        MenuCommand command;
        PickKind kind;
        SpreadsheetFormat format;
    } pickers[] = {
        {menu_command::ImportCsv{}, PickKind::Import, SpreadsheetFormat::Csv},
        {menu_command::ExportCsv{}, PickKind::Export, SpreadsheetFormat::Csv},
        {menu_command::ImportXlsx{}, PickKind::Import, SpreadsheetFormat::Xlsx},
        {menu_command::ExportXlsx{}, PickKind::Export, SpreadsheetFormat::Xlsx},
        {menu_command::ImportOds{}, PickKind::Import, SpreadsheetFormat::Ods},
        {menu_command::ExportOds{}, PickKind::Export, SpreadsheetFormat::Ods},
    };
    for (const auto& c : pickers) {
        // Each chooser command records a pending pick of the right kind and format and writes
        // nothing to the document.
        SCOPED_TRACE(static_cast<int>(menu_command_tag(c.command)));
        OpenWindow o;
        const Heads before = o.doc.heads();
        run_menu_command(o.app, o.doc, c.command);
        ASSERT_TRUE(o.app.operations.pending_pick);
        EXPECT_EQ(o.app.operations.pending_pick->kind, c.kind);
        EXPECT_EQ(o.app.operations.pending_pick->format, c.format);
        EXPECT_EQ(o.doc.heads(), before);
        // The failed chooser's reply is taken before the application goes.
        for (int i = 0; i < 5000 && o.app.operations.pending_pick; ++i) {
            o.app.poll(o.doc);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    OpenWindow o;
    const Heads before = o.doc.heads();
    // With the More panel open, the settings command closes the menu and opens the settings panel
    // instead.
    o.app.chrome.open_panel = ToolbarMenu::more;
    run_menu_command(o.app, o.doc, menu_command::DocumentSettings{});
    EXPECT_EQ(o.app.chrome.open_menu(), std::nullopt);
    EXPECT_TRUE(o.app.chrome.settings_open());
    EXPECT_EQ(o.app.chrome.doc_settings_items.size(), 10u + 5u + 3u);

    run_menu_command(o.app, o.doc, menu_command::ToggleFormulas{});
    EXPECT_TRUE(o.app.grid.formula_view);
    EXPECT_TRUE(o.app.grid.needs_redraw);
    EXPECT_EQ(o.app.persistence.status_message, "Showing formulas");
    // toggle_formula_view, called directly, flips the view back and sets its own status. Neither
    // the settings panel nor the view toggle changes the document's heads.
    toggle_formula_view(o.app.grid, o.app.persistence.status_message);
    EXPECT_FALSE(o.app.grid.formula_view);
    EXPECT_EQ(o.app.persistence.status_message, "Showing results");
    EXPECT_EQ(o.doc.heads(), before);
}

// AutoSum walks up from the cell above the active one and collects consecutive numbers and
// formulas. The run stops at an empty cell, a word, or row 1. Cases: J3 "word" stops the run at
// J4:J5. " 1.5 " with spaces and "-2e3" count as numbers. "nan" right above J6 leaves no run at
// all. "-INF" above J3 keeps the run to J3:J3.
TEST(RunMenuCommand, AutoSumSumsTheRunOfNumbersAndFormulasAbove)
{
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> cells;
        const char* active;
        const char* formula; // empty: nothing written
        const char* status;
    } cases[] = {
        {"numbers and a formula", {{"J2", "1"}, {"J3", "=J2*2"}, {"J4", "3"}, {"J5", "4"}}, "J6", "=SUM(J2:J5)",
         "Inserted =SUM(J2:J5)"},
        {"a word stops the run", {{"J2", "1"}, {"J3", "word"}, {"J4", "3"}, {"J5", "4"}}, "J6", "=SUM(J4:J5)",
         "Inserted =SUM(J4:J5)"},
        {"the run reaches row 1", {{"J1", " 1.5 "}, {"J2", "-2e3"}, {"J3", "=1"}}, "J4", "=SUM(J1:J3)",
         "Inserted =SUM(J1:J3)"},
        {"first row", {}, "J1", "", "Nothing above to sum"},
        {"an empty cell above", {{"J2", "1"}}, "J4", "", "No numeric run above"},
        {"a word above", {{"J3", "total"}}, "J4", "", "No numeric run above"},
        // The words formulas read as texts stop the run like any word.
        {"inf and nan are words", {{"J2", "1"}, {"J3", "inf"}, {"J4", "2"}, {"J5", "nan"}}, "J6", "",
         "No numeric run above"},
        {"inf above a number", {{"J2", "-INF"}, {"J3", "2"}}, "J4", "=SUM(J3:J3)", "Inserted =SUM(J3:J3)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenWindow o;
        o.put(c.cells);
        const auto active = parse_a1(c.active);
        select_cell(o.app.grid, active->col, active->row);
        const Heads before = o.doc.heads();
        run_menu_command(o.app, o.doc, menu_command::AutoSum{});
        EXPECT_EQ(o.app.persistence.status_message, c.status);
        // An empty expected formula marks the cases that must write nothing.
        if (*c.formula == '\0') {
            EXPECT_EQ(o.doc.heads(), before);
            continue;
        }
        EXPECT_EQ(o.raw(c.active), c.formula);
        // The sum is written as one set-cell action with no format.
        EXPECT_EQ(last_action(o), encode_zellix_action(make_set_cell_action(0, budget_id(o), active->col, active->row,
                                                                            c.formula, std::nullopt)));
    }
}

TEST(PressSettingChip, DispatchesTheThreeSettingsAndKeepsThePanelOpen)
{
    OpenWindow o;
    run_menu_command(o.app, o.doc, menu_command::DocumentSettings{});
    // Finds the settings panel's chip for a setting and value. If none exists, it records a
    // failure and returns a default hit, so the test continues.
    const auto chip = [&](DocSetting setting, std::uint8_t value) {
        for (const SettingHit& hit : o.app.chrome.doc_settings_items) {
            if (hit.setting == setting && hit.value == value) {
                return hit;
            }
        }
        ADD_FAILURE() << "no chip " << int(setting) << " " << int(value);
        return SettingHit{};
    };
    // Reads the stored settings in a transaction of its own, committed before returning, so the
    // check sees what the dispatches wrote.
    const auto stored = [&] {
        auto tx = *o.doc.transaction();
        const DocSettings settings = doc_read_settings(tx);
        tx.commit();
        return settings;
    };

    press_setting_chip(o.app.view, o.changes, chip(DocSetting::currency, 1));
    // The dispatch carries only the currency. The next expectation shows that later presses carry
    // the earlier choices too: currency EUR stays next to the new date and time.
    EXPECT_EQ(last_action(o), encode_zellix_action(ZellixAction{ZellixAction::SetDocSettings{Currency::EUR, {}, {}}}));
    press_setting_chip(o.app.view, o.changes, chip(DocSetting::time_format, 1));
    press_setting_chip(o.app.view, o.changes, chip(DocSetting::date_format, 3));
    EXPECT_EQ(last_action(o), encode_zellix_action(ZellixAction{
                                  ZellixAction::SetDocSettings{Currency::EUR, DateFormat::Long, TimeFormat::H12}}));
    EXPECT_EQ(stored(), make_doc_settings(Currency::EUR, DateFormat::Long, TimeFormat::H12));
    EXPECT_EQ(o.app.view.doc_settings, stored());
    EXPECT_EQ(effective_currency(o.app.view.locale, o.app.view.doc_settings), Currency::EUR);

    // The unset values clear currency and time, and date stays Long. The settings panel stays open
    // through all presses.
    press_setting_chip(o.app.view, o.changes, chip(DocSetting::currency, currency_unset));
    press_setting_chip(o.app.view, o.changes, chip(DocSetting::time_format, time_format_unset));
    EXPECT_EQ(stored(), make_doc_settings(std::nullopt, DateFormat::Long, std::nullopt));
    EXPECT_EQ(o.app.view.doc_settings, stored());
    EXPECT_TRUE(o.app.chrome.settings_open());
}

TEST(PressSettingChip, ARefusedDispatchLeavesTheCachedSettingsAsTheyWere)
{
    OpenWindow o;
    run_menu_command(o.app, o.doc, menu_command::DocumentSettings{});
    const DocSettings before = o.app.view.doc_settings;
    {
        // The document is busy: the dispatch cannot open its transaction.
        auto held = o.doc.transaction();
        ASSERT_TRUE(held);
        // The chip press cannot open its transaction while `held` is alive. The cached settings
        // stay as they were, and they still match after the refresh below.
        press_setting_chip(o.app.view, o.changes, SettingHit{{}, DocSetting::currency, 2});
        EXPECT_EQ(o.app.view.doc_settings, before);
    }
    refresh_after_change(o.app, o.doc);
    EXPECT_EQ(o.app.view.doc_settings, before);
    // With no document currency, the effective currency falls back to the locale's, which is USD
    // here.
    EXPECT_EQ(effective_currency(o.app.view.locale, o.app.view.doc_settings), Currency::USD);
}

TEST(ActivateControl, EveryControlIdDoesWhatItsControlDoes)
{
    using Kind = varo_ui::app::ActivationKind;
    OpenWindow o;
    ZellixApp& app = o.app;
    const auto press = [&](std::string_view id, Kind kind = Kind::invoke) {
        return app.activate_control(o.doc, id, kind);
    };

    app.chrome.open_panel = TabMenuPanel{};
    // Opening a toolbar menu replaces the open tab menu panel and leaves settings closed. Each
    // menu fills menu_items with its own entries: 7 for File, 9 for Format, 3 for More.
    EXPECT_TRUE(press("zellix.toolbar.file"));
    EXPECT_EQ(app.chrome.open_menu(), ToolbarMenu::file);
    EXPECT_FALSE(app.chrome.settings_open());
    EXPECT_EQ(app.chrome.tab_menu(), nullptr);
    EXPECT_EQ(app.chrome.menu_items.size(), 7u);
    EXPECT_TRUE(press("zellix.toolbar.format", Kind::toggle));
    EXPECT_EQ(app.chrome.open_menu(), ToolbarMenu::format);
    EXPECT_EQ(app.chrome.menu_items.size(), 9u);
    EXPECT_TRUE(press("zellix.toolbar.more"));
    EXPECT_EQ(app.chrome.open_menu(), ToolbarMenu::more);
    EXPECT_EQ(app.chrome.menu_items.size(), 3u);
    // Pressing More again closes it and empties menu_items.
    EXPECT_TRUE(press("zellix.toolbar.more"));
    EXPECT_EQ(app.chrome.open_menu(), std::nullopt);
    EXPECT_TRUE(app.chrome.menu_items.empty());

    EXPECT_TRUE(press("zellix.toolbar.settings"));
    EXPECT_TRUE(app.chrome.settings_open());
    EXPECT_TRUE(press("zellix.toolbar.formula-view"));
    EXPECT_TRUE(app.grid.formula_view);

    o.put({{"J1", "2"}, {"J2", "3"}});
    select_cell(app.grid, 9, 2);
    // With J3 active (column 9, row 2) and numbers in J1 and J2, the AutoSum control writes the
    // sum of that run.
    EXPECT_TRUE(press("zellix.toolbar.autosum"));
    EXPECT_EQ(o.raw("J3"), "=SUM(J1:J2)");

    EXPECT_TRUE(press("zellix.formula-bar"));
    EXPECT_TRUE(app.grid.editor);
    cancel_cell_edit(app.grid);
    // The name box opens showing the active cell.
    EXPECT_TRUE(press("zellix.name-box"));
    ASSERT_TRUE(app.chrome.name_box);
    EXPECT_EQ(app.chrome.name_box->text(), "J3");
    EXPECT_TRUE(press("zellix.new-sheet"));
    EXPECT_EQ(app.view.sheet_names.size(), 3u);
    EXPECT_EQ(app.view.active_sheet, 2u);

    const std::string sales = *doc_sheet_resource_id(o.doc, 1);
    // A tab id names a sheet by its resource id, not its index. An unknown id returns false and
    // leaves the active sheet unchanged.
    EXPECT_TRUE(press("zellix.tab:" + sales));
    EXPECT_EQ(app.view.active_sheet, 1u);
    EXPECT_EQ(app.persistence.status_message, "Sheet: Sales");
    EXPECT_FALSE(press("zellix.tab:no-such-sheet"));
    EXPECT_EQ(app.view.active_sheet, 1u);

    // Only invoke, and toggle for menus, are handled. Focus and expand return false, as do a bare
    // prefix and unknown ids.
    EXPECT_FALSE(press("zellix.toolbar.file", Kind::focus));
    EXPECT_FALSE(press("zellix.toolbar.file", Kind::expand));
    EXPECT_FALSE(press("zellix.toolbar"));
    EXPECT_FALSE(press("zellix.unknown"));
}

// Annotation ids take the form zellix.annotation:KIND:ID:VERB. Charts accept open, edit and
// delete; comment threads accept open, reply, edit, toggle and delete. Any other kind, a kind that
// does not match its id, a missing or extra segment, or an activation other than invoke returns
// false.
TEST(ActivateControl, AnnotationIdsNameAnExistingChartOrThreadAndAVerbOfIt)
{
    using Kind = varo_ui::app::ActivationKind;
    OpenWindow o;
    const std::string sheet_id = budget_id(o);
    ZellixAction chart = make_put_chart_action(0, sheet_id, "Spend", false, 1, 1, 3, 5);
    const std::string chart_id = std::get<ZellixAction::PutChart>(chart.value).chart_id;
    ZellixAction thread = make_put_comment_action(0, sheet_id, 2, 3, 2, 3, "Ann", "Check");
    const std::string thread_id = std::get<ZellixAction::PutComment>(thread.value).comment_id;
    // The chart and the comment thread are dispatched, then the view is refreshed, so both exist
    // in the view before the ids are checked.
    ASSERT_TRUE(dispatch_action(o.app.dispatch_state, o.doc, std::move(chart)));
    ASSERT_TRUE(dispatch_action(o.app.dispatch_state, o.doc, std::move(thread)));
    refresh_after_change(o.app, o.doc);
    ASSERT_EQ(o.app.view.charts.size(), 1u);
    ASSERT_EQ(o.app.view.comments.size(), 1u);

    const struct {
        std::string id;
        Kind kind;
        bool handled;
    } cases[] = {
        {"zellix.annotation:chart:" + chart_id + ":open", Kind::invoke, true},
        {"zellix.annotation:chart:" + chart_id + ":edit", Kind::invoke, true},
        {"zellix.annotation:chart:" + chart_id + ":delete", Kind::invoke, true},
        {"zellix.annotation:comment:" + thread_id + ":open", Kind::invoke, true},
        {"zellix.annotation:comment:" + thread_id + ":reply", Kind::invoke, true},
        {"zellix.annotation:comment:" + thread_id + ":edit", Kind::invoke, true},
        {"zellix.annotation:comment:" + thread_id + ":toggle", Kind::invoke, true},
        // Deleting last: the cards' commands may really delete.
        {"zellix.annotation:comment:" + thread_id + ":delete", Kind::invoke, true},
        // Only the first activation kind reaches the cards.
        {"zellix.annotation:chart:" + chart_id + ":open", Kind::toggle, false},
        {"zellix.annotation:chart:" + chart_id + ":toggle", Kind::invoke, false},
        {"zellix.annotation:comment:" + chart_id + ":open", Kind::invoke, false},
        {"zellix.annotation:chart:" + thread_id + ":open", Kind::invoke, false},
        {"zellix.annotation:table:" + chart_id + ":open", Kind::invoke, false},
        {"zellix.annotation:chart:" + chart_id, Kind::invoke, false},
        {"zellix.annotation:chart:" + chart_id + ":open:now", Kind::invoke, false},
        {"zellix.annotation:", Kind::invoke, false},
    };
    // All cases run in order on the same window.
    for (const auto& c : cases) {
        EXPECT_EQ(o.app.activate_control(o.doc, c.id, c.kind), c.handled) << c.id;
    }
}

} // namespace
} // namespace zellix
