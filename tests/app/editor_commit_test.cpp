// Whatever ends an open cell editor commits it as Enter does: a text the
// cell cannot hold stays in the editor with the reason, on the cell and
// sheet it was typed on, and the step that would have ended it does not
// happen. Sheet commands commit the editor before they run.

#include "event_window.hpp"

#include "app/frame_update.hpp"
#include "app/menu_commands.hpp"
#include "app/sheet_selection.hpp"
#include "app/sheet_tabs.hpp"
#include "grid/cell_editor.hpp"
#include "grid/grid_selection.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace zellix {
namespace {

using Window = app_test::EventWindow;
using varo_ui::events::NamedKey;
using Names = std::vector<std::string>;

// Every case compares the status text with EXPECT_EQ, so this must match the app's message
// character for character.
const std::string too_long_message = "Cell text too long: 40000 bytes (a cell holds at most 32768)";

// The name goes into SCOPED_TRACE so a failure says which step it was; run performs the step on a
// window whose editor is already open.
struct EndingStep {
    const char* name;
    std::function<void(Window&)> run;
};

// The ways an editor open on B2 of Budget gets ended.
std::vector<EndingStep> ending_steps()
{
    // Cell centres are computed from the grid layout at the moment a step runs, not when the list
    // is built.
    const auto centre = [](Window& w, std::uint32_t col, std::uint32_t row) {
        return cell_rect(w.app.grid, col, row).center();
    };
    return {
        {"Enter", [](Window& w) { w.named(NamedKey::enter); }},
        {"Tab", [](Window& w) { w.named(NamedKey::tab); }},
        {"click in another cell", [=](Window& w) { w.click(centre(w, 3, 5)); }},
        {"click in a column header",
         [=](Window& w) { w.click({centre(w, 3, 5).x, w.app.grid.grid_rect.y0 + 10}); }},
        {"click in a row header", [=](Window& w) { w.click({w.app.grid.grid_rect.x0 + 10, centre(w, 3, 5).y}); }},
        {"double click on another cell",
         [=](Window& w) {
             // Recording a click on D6 (col 3, row 5) just now makes the next press count as the
             // second click of a double click, without a real first click.
             w.app.last_click = LastClick{std::chrono::steady_clock::now(), 3, 5};
             w.press(centre(w, 3, 5));
         }},
        {"click on another tab", [](Window& w) { w.click(w.app.chrome.tab_rects.at(1).rect.center()); }},
        {"sheet switch", [](Window& w) { select_sheet(w.app.grid, w.app.view, w.changes, 1); }},
        {"going to a cell of another sheet",
         [](Window& w) {
             // Queues a reveal of D4 on the second sheet and takes it at once, the path a go-to
             // uses to switch sheet and select the cell.
             w.app.operations.pending_reveal = PendingReveal{sheet_id_at(w.app.view, 1), CellAddress{3, 3}};
             take_pending_reveal(w.app.operations, w.app.grid, w.app.view, w.changes);
         }},
        {"format command",
         [](Window& w) { run_menu_command(w.app, w.doc, menu_command::ApplyFormat{NumberFormat::percent()}); }},
        {"the + button", [](Window& w) { w.click(w.app.chrome.new_sheet_button_rect.center()); }},
        {"new sheet from the menu", [](Window& w) { run_menu_command(w.app, w.doc, menu_command::NewSheet{}); }},
        {"duplicate", [](Window& w) { w.tab_command(0, TabCommand::duplicate, 0); }},
        {"insert sheet", [](Window& w) { w.tab_command(0, TabCommand::insert_after, 0); }},
        {"delete another sheet", [](Window& w) { w.tab_command(1, TabCommand::remove, 0); }},
        {"move", [](Window& w) { w.tab_command(0, TabCommand::move_right, 0); }},
    };
}

// The text stored at (col, row) of the sheet named `name`; empty without one.
std::string stored_on(const Window& w, const std::string& name, std::uint32_t col, std::uint32_t row)
{
    // The lookup is by name because steps that add, duplicate, delete or move sheets can change
    // Budget's index.
    const Names names = w.names();
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) {
            return w.stored(col, row, i);
        }
    }
    // A missing sheet reads as empty, so the test fails on the text and not on an index.
    return {};
}

TEST(EndingTheEditor, ATextTooLongForACellStaysInTheEditorWhateverEndsIt)
{
    for (const EndingStep& step : ending_steps()) {
        SCOPED_TRACE(step.name);
        // Each step gets a fresh Window, so no sheet, selection or status from one case leaks into
        // the next.
        Window w;
        select_cell(w.app.grid, 1, 1);
        // 40000 bytes is over the 32768-byte limit, so any commit has to fail.
        begin_cell_edit(w.app.grid, std::string(40000, 'a'));
        // Heads and range are taken before the step, so the checks below can prove that nothing
        // was written and the selection did not move.
        const Heads heads = w.doc.heads();
        const SelectionRange range = w.app.grid.current_range;

        step.run(w);

        // This continues rather than asserting: the checks below would dereference a closed
        // editor, and the other steps should still run.
        if (!w.app.grid.editor) {
            ADD_FAILURE() << "the editor was closed";
            continue;
        }
        EXPECT_EQ(w.app.grid.editor->text.size(), 40000u);
        EXPECT_EQ(w.app.grid.editor->col, 1u);
        EXPECT_EQ(w.app.grid.editor->row, 1u);
        EXPECT_EQ(w.app.persistence.status_message, too_long_message);
        EXPECT_EQ(w.doc.heads(), heads);
        EXPECT_EQ(w.app.view.active_sheet, 0u);
        EXPECT_EQ(w.app.grid.current_range, range);
        EXPECT_EQ(w.names(), (Names{"Budget", "Sales"}));

        // Once short enough, Enter writes it where it was typed.
        w.app.grid.editor->text = "kept";
        // Without clamping, the cursor would still point near byte 40000 of a text that is now 4
        // bytes long.
        w.app.grid.editor->core.clamp_to(w.app.grid.editor->text);
        w.named(NamedKey::enter);
        EXPECT_EQ(w.stored(1, 1), "kept");
    }
}

TEST(EndingTheEditor, TheTypedTextIsWrittenToItsSheetBeforeTheStepRuns)
{
    for (const EndingStep& step : ending_steps()) {
        SCOPED_TRACE(step.name);
        Window w;
        select_cell(w.app.grid, 1, 1);
        // Typed through key events, so the editor opens on B2 with a text short enough to commit.
        w.type("typed");

        step.run(w);

        EXPECT_EQ(stored_on(w, "Budget", 1, 1), "typed");
        EXPECT_NE(w.app.persistence.status_message, too_long_message);
    }
}

TEST(EndingTheEditor, SheetCommandsRunOnceTheEditorIsCommitted)
{
    Window w;
    select_cell(w.app.grid, 1, 1);
    w.type("x");
    // The + click commits "x" into B2 before it adds Sheet3 and makes it active at index 2.
    w.click(w.app.chrome.new_sheet_button_rect.center());
    EXPECT_EQ(w.names(), (Names{"Budget", "Sales", "Sheet3"}));
    EXPECT_EQ(w.app.view.active_sheet, 2u);
    EXPECT_FALSE(w.app.grid.editor.has_value());
    EXPECT_EQ(w.app.persistence.status_message, "Added sheet");

    select_cell(w.app.grid, 0, 0);
    w.type("y");
    // The editor holding "y" on A1 of Sheet3 is committed before the duplicate runs, so the copy
    // at index 3 holds it.
    w.tab_command(2, TabCommand::duplicate, 0);
    EXPECT_EQ(w.names(), (Names{"Budget", "Sales", "Sheet3", "Sheet3 copy"}));
    EXPECT_EQ(w.stored(0, 0, 3), "y"); // the copy carries what was typed
}

} // namespace
} // namespace zellix
