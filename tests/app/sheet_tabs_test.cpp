// The tab strip's commands on a real document: adding, the tab menu's eight
// commands with their refusals, the rename label, the menu's layout, the
// neighbours that anchor inserted and moved sheets, and the name box.

#include "event_window.hpp"

#include "app/overlay_drawing.hpp"
#include "app/sheet_tabs.hpp"
#include "grid/cell_editor.hpp"
#include "grid/grid_selection.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zellix {
namespace {

using namespace varo_ui::events;
using Window = app_test::EventWindow;
using Names = std::vector<std::string>;

// The sample's two sheets and a third, with the second active.
void three_sheets_second_active(Window& w)
{
    // add_sheet appends Sheet3 and makes it active. The helper then points active_sheet back at
    // index 1 by hand and refreshes, so the rest of the app state follows the new active sheet.
    add_sheet(w.app.grid, w.app.view, w.changes);
    w.app.view.active_sheet = 1;
    refresh_after_change(w.app, w.doc);
}

TEST(SheetTabs, AddSheetAppendsTheNextNumberAndMakesItActive)
{
    Window w;
    ASSERT_EQ(w.names(), (Names{"Budget", "Sales"}));
    // The selection is moved off A1 first, so the later check shows that the new sheet starts on
    // A1 rather than keeping the old selection.
    select_cell(w.app.grid, 4, 4);
    add_sheet(w.app.grid, w.app.view, w.changes);
    // The new name is the sheet count plus one: two sheets give Sheet3.
    EXPECT_EQ(w.names(), (Names{"Budget", "Sales", "Sheet3"}));
    // The view's name list must mirror the document as soon as the command returns.
    EXPECT_EQ(w.app.view.sheet_names, w.names());
    EXPECT_EQ(w.app.view.active_sheet, 2u);
    EXPECT_EQ(active_cell(w.app.grid), (CellAddress{0, 0}));
    EXPECT_EQ(w.app.persistence.status_message, "Added sheet");
}

TEST(SheetTabs, DeletingKeepsTheActiveSheetWhereTheUserExpectsIt)
{
    // One row per deletion: the index deleted, the names that remain, and the active index
    // expected afterwards.
    struct Case {
        std::uint64_t deleted;
        Names left;
        std::uint64_t active;
    };
    // Second of three active: deleting the first keeps the same sheet, the
    // third keeps the second, the second itself leaves position 1.
    for (const Case& c : {Case{0, {"Sales", "Sheet3"}, 0}, Case{2, {"Budget", "Sales"}, 1},
                          Case{1, {"Budget", "Sheet3"}, 1}}) {
        SCOPED_TRACE(c.deleted);
        Window w;
        three_sheets_second_active(w);
        // The deletion goes through the tab menu's command with the deleted tab's index, which
        // need not be the active sheet.
        w.tab_command(c.deleted, TabCommand::remove, 0);
        EXPECT_EQ(w.names(), c.left);
        EXPECT_EQ(w.app.view.active_sheet, c.active);
        EXPECT_EQ(w.app.persistence.status_message, "Deleted sheet");
    }
}

TEST(SheetTabs, TheLastSheetIsNeverDeleted)
{
    Window w;
    // The first deletion leaves one sheet, so the second attempt meets the last-sheet rule.
    w.tab_command(1, TabCommand::remove, 0);
    ASSERT_EQ(w.names(), (Names{"Budget"}));
    // heads() stands for the document's current state, so equal heads after the refused command
    // show nothing was recorded.
    const auto heads = w.doc.heads();
    // redraw is cleared here so the check below shows that the refusal itself asks for a redraw to
    // show its message.
    w.app.redraw = false;
    w.tab_command(0, TabCommand::remove, 0);
    EXPECT_EQ(w.names(), (Names{"Budget"}));
    EXPECT_EQ(w.doc.heads(), heads);
    EXPECT_EQ(w.app.persistence.status_message, "A workbook keeps at least one sheet");
    EXPECT_TRUE(w.app.redraw);
}

TEST(SheetTabs, MovesInsertsAndDuplicatesPlaceTheSheetAndActivateIt)
{
    Window w;
    three_sheets_second_active(w); // Budget, Sales, Sheet3

    // Past either end: no action, no message.
    w.app.persistence.status_message = "Ready";
    const auto heads = w.doc.heads();
    // Moving the first sheet left, the last right, and an index past the end are all ignored.
    w.tab_command(0, TabCommand::move_left, 0);
    w.tab_command(2, TabCommand::move_right, 0);
    w.tab_command(7, TabCommand::move_right, 0);
    EXPECT_EQ(w.doc.heads(), heads);
    EXPECT_EQ(w.app.persistence.status_message, "Ready");

    // Budget at 0 swaps with Sales and stays active at its new index 1.
    w.tab_command(0, TabCommand::move_right, 0);
    EXPECT_EQ(w.names(), (Names{"Sales", "Budget", "Sheet3"}));
    EXPECT_EQ(w.app.view.active_sheet, 1u);
    EXPECT_EQ(w.app.persistence.status_message, "Moved sheet right");
    // Sheet3 at 2 moves left past Budget and becomes active at 1.
    w.tab_command(2, TabCommand::move_left, 0);
    EXPECT_EQ(w.names(), (Names{"Sales", "Sheet3", "Budget"}));
    EXPECT_EQ(w.app.view.active_sheet, 1u);
    EXPECT_EQ(w.app.persistence.status_message, "Moved sheet left");

    // Inserting from the last tab appends "Sheet{n+1}".
    w.tab_command(2, TabCommand::insert_after, 0);
    EXPECT_EQ(w.names(), (Names{"Sales", "Sheet3", "Budget", "Sheet4"}));
    EXPECT_EQ(w.app.view.active_sheet, 3u);
    EXPECT_EQ(w.app.persistence.status_message, "Inserted sheet");
    // Inserting after index 0 places the new sheet at 1. Four sheets give Sheet5, even though
    // Sheet4 already lies further right.
    w.tab_command(0, TabCommand::insert_after, 0);
    EXPECT_EQ(w.names(), (Names{"Sales", "Sheet5", "Sheet3", "Budget", "Sheet4"}));
    EXPECT_EQ(w.app.view.active_sheet, 1u);

    // The copy is named with " copy" and placed right after its source, Budget at 3, so it lands
    // at 4 and becomes active.
    w.tab_command(3, TabCommand::duplicate, 0);
    EXPECT_EQ(w.names(), (Names{"Sales", "Sheet5", "Sheet3", "Budget", "Budget copy", "Sheet4"}));
    // The same cell on the source at 3 holds something, and the copy at 4 holds the same text, so
    // contents were copied.
    EXPECT_NE(w.stored(1, 2, 3), "");
    EXPECT_EQ(w.stored(1, 2, 4), w.stored(1, 2, 3));
    EXPECT_EQ(w.app.view.active_sheet, 4u);
    EXPECT_EQ(w.app.persistence.status_message, "Duplicated sheet");
}

TEST(SheetTabs, MovingAnotherSheetCommitsTheEditorToTheSheetItWasOpenedOn)
{
    Window w;
    three_sheets_second_active(w);
    // The editor opens on Sales, the active sheet at index 1, with typed text that is not yet
    // stored.
    begin_cell_edit(w.app.grid, std::string("typed on Sales"));
    // Sheet3 at 2 swaps with Sales. The open editor is committed to Sales, now at 2, and closed,
    // not written to Sheet3, which now sits at index 1.
    w.tab_command(2, TabCommand::move_left, 0); // Sheet3 becomes active
    EXPECT_EQ(w.app.view.active_sheet, 1u);
    EXPECT_FALSE(w.app.grid.editor.has_value());
    EXPECT_EQ(w.names(), (Names{"Budget", "Sheet3", "Sales"}));
    EXPECT_EQ(w.stored(0, 0, 2), "typed on Sales");
    EXPECT_EQ(w.stored(0, 0, 1), "");

    // Moving the active sheet itself keeps its editor: it stays on that sheet.
    select_cell(w.app.grid, 0, 0);
    // This time the editor opens on A1 of Sheet3, the active sheet.
    begin_cell_edit(w.app.grid, std::string("42"));
    // Sheet3 moves from 1 to 2 with its editor still open, and Enter writes to Sheet3 at its new
    // index.
    w.tab_command(1, TabCommand::move_right, 0);
    EXPECT_EQ(w.app.view.active_sheet, 2u);
    w.named(NamedKey::enter);
    EXPECT_EQ(w.names()[2], "Sheet3");
    EXPECT_EQ(w.stored(0, 0, 2), "42");
}

TEST(SheetTabs, TabColoursAreSetAndClearedAndARefusedOneSaysWhy)
{
    Window w;
    // The third argument carries the colour value. sheet_colors holds one optional per sheet, with
    // nullopt meaning no colour.
    w.tab_command(1, TabCommand::set_colour, 4);
    EXPECT_EQ(w.app.view.sheet_colors, (std::vector<std::optional<std::uint32_t>>{std::nullopt, 4u}));
    EXPECT_EQ(w.app.persistence.status_message, "Set tab colour");
    w.tab_command(1, TabCommand::clear_colour, 0);
    EXPECT_EQ(w.app.view.sheet_colors, (std::vector<std::optional<std::uint32_t>>{std::nullopt, std::nullopt}));
    EXPECT_EQ(w.app.persistence.status_message, "Cleared tab colour");

    // The heads are taken so the refused colour can be shown to record nothing.
    const auto heads = w.doc.heads();
    w.tab_command(0, TabCommand::set_colour, 9); // no such colour: refused
    EXPECT_EQ(w.doc.heads(), heads);
    EXPECT_EQ(w.app.persistence.status_message, "sheet color is invalid");
}

TEST(SheetTabs, RenameEditsTheTabInPlaceAndCommitsOnEnter)
{
    Window w;
    // Two laid-out tabs: a narrow one at x 8–80 and a 270-wide one at 1000–1270.
    w.app.chrome.tab_rects = {{{8, 764, 80, 798}, 0}, {{1000, 764, 1270, 798}, 1}};
    // The tab menu is open first, so the checks show that rename closes it.
    w.app.chrome.open_panel = TabMenuPanel{0};
    w.tab_command(0, TabCommand::rename, 0);
    ASSERT_TRUE(w.app.chrome.tab_rename.has_value());
    EXPECT_EQ(w.app.chrome.tab_menu(), nullptr);
    EXPECT_EQ(w.app.chrome.tab_rename->label.id(), "sheet_tab_rename");
    EXPECT_EQ(w.app.chrome.tab_rename->label.text(), "Budget");
    EXPECT_TRUE(w.app.chrome.tab_rename->label.editing());
    // Widened to 150 from the tab's left edge; a wide tab keeps its width,
    // and nothing passes the window's right edge - 8.
    EXPECT_EQ(w.app.chrome.tab_rename->rect, (varo_ui::Rect{8, 764, 158, 798}));

    // The label opens on "Budget", and typing " Plan " leaves "Plan", so the old text is replaced
    // and the surrounding spaces are trimmed on commit.
    w.type(" Plan ");
    EXPECT_TRUE(w.named(NamedKey::enter));
    EXPECT_FALSE(w.app.chrome.tab_rename.has_value());
    EXPECT_EQ(w.names(), (Names{"Plan", "Sales"}));
    EXPECT_EQ(w.app.persistence.status_message, "Renamed sheet to Plan");

    // The wide tab already exceeds 150, so the label keeps the tab's own rect.
    w.tab_command(1, TabCommand::rename, 0);
    EXPECT_EQ(w.app.chrome.tab_rename->rect, (varo_ui::Rect{1000, 764, 1270, 798}));
    // In an 1100-wide window the right limit is 1092, which lies left of the tab's right edge at
    // 1270; the tab's width wins.
    w.app.chrome.window_rect = {0, 0, 1100, 800};
    w.tab_command(1, TabCommand::rename, 0);
    EXPECT_EQ(w.app.chrome.tab_rename->rect.x1, 1270); // never narrower than the tab
    // With the tab narrowed to 1000–1040, widening to 150 would reach 1150, so the label is
    // clamped to 1100 - 8 = 1092.
    w.app.chrome.tab_rects[1].rect = {1000, 764, 1040, 798};
    w.tab_command(1, TabCommand::rename, 0);
    EXPECT_EQ(w.app.chrome.tab_rename->rect.x1, 1092);
}

TEST(SheetTabs, RenameThatChangesNothingOrIsRefused)
{
    Window w;
    const auto heads = w.doc.heads();
    w.app.persistence.status_message = "Ready";
    // Cancelled, empty and unchanged names dispatch nothing.
    for (const std::string typed : {"", "   ", "Sales"}) {
        w.tab_command(1, TabCommand::rename, 0);
        w.named(NamedKey::backspace);
        w.type(typed);
        w.named(NamedKey::enter);
        EXPECT_FALSE(w.app.chrome.tab_rename.has_value());
    }
    w.tab_command(1, TabCommand::rename, 0);
    w.type("Other");
    // Escape drops the typed "Other" without committing it.
    w.named(NamedKey::escape);
    EXPECT_FALSE(w.app.chrome.tab_rename.has_value());
    EXPECT_EQ(w.doc.heads(), heads);
    EXPECT_EQ(w.app.persistence.status_message, "Ready");

    // The document refuses a name over 100 characters, and says why.
    w.tab_command(1, TabCommand::rename, 0);
    // 101 characters passes through the label unchanged; the refusal and its wording come from the
    // document.
    const std::string long_name(101, 'n');
    w.type(long_name);
    w.named(NamedKey::enter);
    EXPECT_EQ(w.names(), (Names{"Budget", "Sales"}));
    EXPECT_EQ(w.app.persistence.status_message, "sheet name is empty, too long, or contains control characters");

    // Two sheets may share a name.
    w.tab_command(1, TabCommand::rename, 0);
    // Renaming Sales to Budget is accepted, so duplicate names are allowed.
    w.type("Budget");
    w.named(NamedKey::enter);
    EXPECT_EQ(w.names(), (Names{"Budget", "Budget"}));
}

TEST(SheetTabs, TheMenuOpensAboveItsTabInsideTheWindow)
{
    Window w;
    // A 300-wide window, tabs at 8–80 and 250–296, and the settings panel open, to show that the
    // tab menu replaces it.
    w.app.chrome.window_rect = {0, 0, 300, 800};
    w.app.chrome.tab_rects = {{{8, 764, 80, 798}, 0}, {{250, 764, 296, 798}, 1}};
    w.app.chrome.new_sheet_button_rect = {40, 764, 70, 798};
    w.app.chrome.open_panel = SettingsPanel{};

    open_tab_menu(w.app.chrome, 0);
    ASSERT_NE(w.app.chrome.tab_menu(), nullptr);
    EXPECT_EQ(w.app.chrome.open_menu(), std::nullopt);
    EXPECT_FALSE(w.app.chrome.settings_open());
    // The panel is 188 wide, 8 to 196, starts at its tab's left edge, and ends 6 above the tab's
    // top of 764, so its bottom is at 758.
    EXPECT_EQ(tab_menu_panel(w.app.chrome), (varo_ui::Rect{8, 496, 196, 758}));
    ASSERT_EQ(w.app.chrome.tab_menu_items.size(), 6u);
    const TabCommand order[] = {TabCommand::rename,    TabCommand::duplicate,  TabCommand::insert_after,
                                TabCommand::move_left, TabCommand::move_right, TabCommand::remove};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(w.app.chrome.tab_menu_items[i].command, order[i]);
        // Each item spans x 14–190, 6 inside the panel, and is 32 tall on a 34 step that starts at
        // 502, which is the panel top plus 6.
        EXPECT_EQ(w.app.chrome.tab_menu_items[i].rect, (varo_ui::Rect{14, 502 + 34.0 * i, 190, 534 + 34.0 * i}));
    }
    ASSERT_EQ(w.app.chrome.tab_menu_swatches.size(), 7u);
    // Seven 20-pixel swatches sit on one row at y 724–744 from x 14 to 190. The first clears the
    // colour and the last sets value 5.
    EXPECT_EQ(w.app.chrome.tab_menu_swatches[0].rect, (varo_ui::Rect{14, 724, 34, 744}));
    EXPECT_EQ(w.app.chrome.tab_menu_swatches[0].command, TabCommand::clear_colour);
    EXPECT_EQ(w.app.chrome.tab_menu_swatches[6].rect, (varo_ui::Rect{170, 724, 190, 744}));
    EXPECT_EQ(w.app.chrome.tab_menu_swatches[6].command, TabCommand::set_colour);
    EXPECT_EQ(w.app.chrome.tab_menu_swatches[6].value, 5u);

    // Near the right edge: pushed left to end 8 inside; in a window too
    // narrow for it, never left of x0 + 4.
    open_tab_menu(w.app.chrome, 1);
    // Anchored at tab 1's x0 of 250 the panel would end at 438, so it is pushed left to end at 300
    // - 8, giving x0 104.
    EXPECT_EQ(tab_menu_panel(w.app.chrome)->x0, 300 - 8 - 188);
    w.app.chrome.window_rect = {10, 0, 150, 800};
    open_tab_menu(w.app.chrome, 1);
    // In a window from 10 to 150, 150 - 8 - 188 = -46, so x0 is clamped to 10 + 4 = 14.
    EXPECT_EQ(tab_menu_panel(w.app.chrome)->x0, 14);
    // A tab that is not laid out anchors at the "+" button.
    open_tab_menu(w.app.chrome, 9);
    // The "+" button's top is also 764, so the bottom stays at 758.
    EXPECT_EQ(tab_menu_panel(w.app.chrome)->y1, 758);

    w.app.chrome.close_panel<TabMenuPanel>();
    // With the menu closed, layout empties both hit lists and there is no panel rect.
    layout_tab_menu(w.app.chrome);
    EXPECT_TRUE(w.app.chrome.tab_menu_items.empty());
    EXPECT_TRUE(w.app.chrome.tab_menu_swatches.empty());
    EXPECT_FALSE(tab_menu_panel(w.app.chrome).has_value());
}

TEST(SheetTabs, NeighboursAnchorThePlaceOfAnInsertedOrMovedSheet)
{
    ZellixApp app;
    for (const char* id : {"a", "b", "c"}) {
        // Each snapshot uses the letter for both of its first two fields.
        app.view.sheet_snapshots.push_back(SheetSnapshot{id, id, {}});
    }
    using Pair = std::pair<std::optional<std::string>, std::optional<std::string>>;
    // The pair is (the sheet that will follow, the sheet that will precede) at the target index.
    // With no sheet being moved, index 1 gives ("b", "a"), index 3 gives only "c" before it, and
    // index 9 is past the end and gives neither.
    EXPECT_EQ(sheet_neighbours(app.view, 0, std::nullopt), (Pair{"a", std::nullopt}));
    EXPECT_EQ(sheet_neighbours(app.view, 1, std::nullopt), (Pair{"b", "a"}));
    EXPECT_EQ(sheet_neighbours(app.view, 3, std::nullopt), (Pair{std::nullopt, "c"}));
    EXPECT_EQ(sheet_neighbours(app.view, 9, std::nullopt), (Pair{std::nullopt, std::nullopt}));
    // A moved sheet is first taken out of the list. Moving 0 to 1 leaves b, c, so c follows and b
    // precedes; moving 1 to 2 leaves a, c, so only c precedes.
    EXPECT_EQ(sheet_neighbours(app.view, 1, 0), (Pair{"c", "b"}));
    EXPECT_EQ(sheet_neighbours(app.view, 2, 1), (Pair{std::nullopt, "c"}));
}

TEST(SheetTabs, NearestCaretStop)
{
    ZellixApp app;
    // With no stops the index is 0.
    EXPECT_EQ(nearest_stop_index(app.chrome, 5), 0u);
    app.chrome.formula_caret_stops = {0, 10, 20};
    for (const auto& [x, index] : std::vector<std::pair<double, std::uint64_t>>{
             {5, 0}, {15, 1}, {14.9, 1}, {-40, 0}, {99, 2}}) {
        EXPECT_EQ(nearest_stop_index(app.chrome, x), index) << x;
    }
}

TEST(SheetTabs, TheNameBoxOpensOnTheActiveCellSelected)
{
    Window w;
    select_cell(w.app.grid, 2, 6);
    // The File menu is open first, to show that opening the name box closes it.
    w.app.chrome.open_panel = ToolbarMenu::file;
    open_name_box(w.app.chrome, w.app.grid);
    ASSERT_TRUE(w.app.chrome.name_box.has_value());
    EXPECT_EQ(w.app.chrome.tab_menu(), nullptr);
    EXPECT_EQ(w.app.chrome.open_menu(), std::nullopt);
    EXPECT_EQ(w.app.chrome.name_box->id(), "sheet_name_box");
    // Column 2 and row 6 count from zero, so the box shows C7.
    EXPECT_EQ(w.app.chrome.name_box->text(), "C7");
    // The whole name, bytes 0–2, is selected, so typing replaces it.
    EXPECT_EQ(w.app.chrome.name_box->edit_core().range(), (varo_ui::text_edit::ByteRange{0, 2}));

    // Opened again, it is a fresh box on the active cell.
    w.type("D");
    // The typed "D" is discarded: reopening the box starts fresh on the new active cell, A10.
    select_cell(w.app.grid, 0, 9);
    open_name_box(w.app.chrome, w.app.grid);
    EXPECT_EQ(w.app.chrome.name_box->text(), "A10");
    // Spaces and controls cannot be typed; "$", ":" and "!" can.
    for (const char* typed : {" ", "\t", "\x7f", "$", ":", "!", "b"}) {
        w.type(typed);
    }
    EXPECT_EQ(w.app.chrome.name_box->text(), "$:!b");
}

} // namespace
} // namespace zellix
