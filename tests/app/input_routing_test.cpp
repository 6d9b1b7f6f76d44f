// The window's input routing: every shortcut with what it does, Escape and
// the open menus, the name box's references, where presses go while menus,
// panels and widgets are open, double clicks by the clock, and the wheel.

#include "event_window.hpp"

#include "app/input_routing.hpp"
#include "app/overlay_drawing.hpp"
#include "app/sheet_tabs.hpp"
#include "grid/cell_editor.hpp"
#include "grid/grid_selection.hpp"
#include "varo_clipboard/clipboard.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace zellix {
namespace {

using namespace varo_ui::events;
using namespace std::chrono_literals;
using Window = app_test::EventWindow;

// One row of the shortcut table. It holds the character key, whether Shift is held, whether a cell
// editor is open, a check run after the key, and the expected return of key().
struct Shortcut {
    const char* name;
    std::string key; // the character key
    bool shift = false;
    bool editing = false; // a cell editor is open (on "hello", all of it selected)
    std::function<void(Window&)> expect;
    // False means the key is not taken as a shortcut and key() returns false.
    bool handled = true;
};

TEST(InputRouting, EveryShortcutWithControlOrSuper)
{
    const std::vector<Shortcut> shortcuts = {
        {"copy", "c", false, false,
         [](Window& w) {
             ASSERT_TRUE(w.app.clipboard.has_value());
             EXPECT_EQ(w.app.persistence.status_message.rfind("Copied", 0), 0u) << w.app.persistence.status_message;
         }},
        {"copy, upper case", "C", false, false, [](Window& w) { EXPECT_TRUE(w.app.clipboard.has_value()); }},
        {"cut", "x", false, false, [](Window& w) { EXPECT_TRUE(w.app.clipboard.has_value()); }},
        {"paste", "v", false, false,
         [](Window& w) {
             // The paste row copies B2 first and then selects B3.
             EXPECT_EQ(w.stored(1, 2), "1200"); // B2 copied, pasted into B3
         }},
        {"select all", "a", false, false,
         [](Window& w) { EXPECT_EQ(selection_label(w.app.grid), "A1:G12"); }},
        {"fill down", "d", false, false, [](Window& w) { EXPECT_EQ(w.stored(1, 2), "1200"); }},
        {"fill right", "R", false, false, [](Window& w) { EXPECT_EQ(w.stored(2, 1), "1200"); }},
        {"name box", "g", false, false,
         [](Window& w) {
             ASSERT_TRUE(w.app.chrome.name_box.has_value());
             EXPECT_EQ(w.app.chrome.name_box->text(), "B3"); // the active cell
         }},
        {"name box, with Shift", "G", true, false, [](Window& w) { EXPECT_TRUE(w.app.chrome.name_box.has_value()); }},
        {"formula view", "F", true, false,
         [](Window& w) {
             EXPECT_TRUE(w.app.grid.formula_view);
             EXPECT_EQ(w.app.persistence.status_message, "Showing formulas");
         }},
        {"F without Shift falls through", "f", false, false,
         [](Window& w) { EXPECT_FALSE(w.app.grid.formula_view); }, false},
        {"palette", "k", false, false, [](Window& w) { EXPECT_TRUE(w.app.chrome.palette.is_open()); }},
        {"no palette while editing", "k", false, true, [](Window& w) { EXPECT_FALSE(w.app.chrome.palette.is_open()); }},
        {"unknown letter falls through", "q", false, false,
         [](Window& w) { EXPECT_FALSE(w.app.grid.editor.has_value()); }, false},
        // With the editor open: its own clipboard and select all; G is not
        // a shortcut and reaches the editor.
        {"editor select all", "a", false, true,
         [](Window& w) {
             EXPECT_EQ(editor_selection(w.app.grid), (std::optional<CharRange>{CharRange{0, 5}}));
         }},
        {"editor copy", "c", false, true,
         [](Window& w) {
             EXPECT_EQ(varo_ui::text_selection::clipboard_paste(), std::optional<std::string>("hello"));
             EXPECT_EQ(w.app.grid.editor->text, "hello");
             EXPECT_FALSE(w.app.clipboard.has_value());
         }},
        {"editor cut", "x", false, true,
         [](Window& w) {
             EXPECT_EQ(varo_ui::text_selection::clipboard_paste(), std::optional<std::string>("hello"));
             EXPECT_EQ(w.app.grid.editor->text, "");
         }},
        {"editor paste", "v", false, true, [](Window& w) { EXPECT_EQ(w.app.grid.editor->text, "pasted"); }},
        {"no name box while editing", "g", false, true,
         [](Window& w) {
             EXPECT_FALSE(w.app.chrome.name_box.has_value());
             EXPECT_TRUE(w.app.grid.editor.has_value());
         }},
        {"no fill while editing", "d", false, true,
         [](Window& w) {
             EXPECT_EQ(w.stored(1, 2), "420");
             EXPECT_TRUE(w.app.grid.editor.has_value());
         }},
    };
    // Every row runs twice, once with Control and once with Super, so both must act as the
    // shortcut modifier.
    for (const bool super : {false, true}) {
        for (const Shortcut& s : shortcuts) {
            SCOPED_TRACE(std::string(s.name) + (super ? " (Super)" : " (Control)"));
            // A fresh window for each row, so no row sees another's edits, selection or open
            // widgets.
            Window w;
            // The system clipboard starts with "pasted", which the editor paste row expects.
            varo_ui::text_selection::clipboard_copy("pasted");
            const std::string paste_target = s.name;
            if (paste_target == "paste") {
                select_cell(w.app.grid, 1, 1);
                w.key(Key::character("c"), {}, Modifiers{.control = true});
                select_cell(w.app.grid, 1, 2);
            } else if (paste_target == "fill right") {
                select_range(w.app.grid, 1, 1, 2, 1); // B2:C2
            } else {
                // B2:B3 makes B3 the active cell, which is the name box check, and makes fill down
                // copy B2's "1200" into B3.
                select_range(w.app.grid, 1, 1, 1, 2); // B2:B3
            }
            if (s.editing) {
                begin_cell_edit(w.app.grid, std::string("hello"));
                // With all of "hello" selected, the editor's copy and cut take the whole text:
                // CharRange{0, 5}.
                editor_select_all(w.app.grid);
            }
            // Shift is held only where the row asks for it. Control and Super are never held
            // together.
            const Modifiers modifiers{.shift = s.shift, .control = !super, .super = super};
            EXPECT_EQ(w.key(Key::character(s.key), {}, modifiers), s.handled);
            s.expect(w);
        }
    }
}

TEST(InputRouting, EscapeClosesEveryOpenMenuAtOnceAndOtherwiseReachesTheEditor)
{
    Window w;
    // The editor stays open through each panel's Escape, which shows that Escape goes to an open
    // panel first.
    begin_cell_edit(w.app.grid, std::string("kept"));
    // A toolbar menu, the settings panel and a tab menu, each closed by one Escape.
    for (const OpenPanel& panel : {OpenPanel{ToolbarMenu::format}, OpenPanel{SettingsPanel{}}, OpenPanel{TabMenuPanel{}}}) {
        SCOPED_TRACE(panel.index());
        w.app.chrome.open_panel = panel;
        EXPECT_TRUE(w.named(NamedKey::escape));
        EXPECT_EQ(w.app.chrome.open_menu(), std::nullopt);
        EXPECT_FALSE(w.app.chrome.settings_open());
        EXPECT_EQ(w.app.chrome.tab_menu(), nullptr);
        EXPECT_TRUE(w.app.grid.editor.has_value());
    }
    // With no panel open, Escape reaches the editor and closes it without committing, so A1 keeps
    // "Category".
    EXPECT_TRUE(w.named(NamedKey::escape));
    EXPECT_FALSE(w.app.grid.editor.has_value());
    EXPECT_EQ(w.stored(0, 0), "Category");
}

TEST(InputRouting, TheNameBoxGoesToACellOrARange)
{
    struct Case {
        std::string typed;
        std::optional<SelectionRange> selected; // none: refused
        std::string status;
    };
    const std::vector<Case> cases = {
        {"C5", SelectionRange{2, 4, 2, 4}, "Went to C5"},
        {"c5", SelectionRange{2, 4, 2, 4}, "Went to C5"},
        {"$B$2", SelectionRange{1, 1, 1, 1}, "Went to B2"},
        {" b2 : c5 ", SelectionRange{1, 1, 2, 4}, "Went to B2:C5"},
        {"c5:b2", SelectionRange{2, 4, 1, 1}, "Went to B2:C5"},
        {"b2:B2", SelectionRange{1, 1, 1, 1}, "Went to B2"},
        {"XFD1048576", SelectionRange{16383, 1048575, 16383, 1048575}, "Went to XFD1048576"},
        {"XFE1", std::nullopt, "Invalid cell reference: XFE1"},
        {"A1:A1048577", std::nullopt, "Invalid cell reference: A1:A1048577"},
        {"b2:", std::nullopt, "Invalid cell reference: b2:"},
        {"zz", std::nullopt, "Invalid cell reference: zz"},
        {"1+1!", std::nullopt, "Invalid cell reference: 1+1!"},
        {" Sheet1!A1 ", std::nullopt, "Invalid cell reference: Sheet1!A1"},
        {"   ", std::nullopt, "Ready"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Window w;
        // G7 is where every refused case must leave the selection.
        select_cell(w.app.grid, 6, 6);
        w.app.persistence.status_message = "Ready";
        ASSERT_TRUE(w.key(Key::character("g"), {}, Modifiers{.control = true}));
        w.app.chrome.name_box->set_text(c.typed);
        EXPECT_TRUE(w.named(NamedKey::enter));
        // Enter closes the box whether the reference is accepted or refused.
        EXPECT_FALSE(w.app.chrome.name_box.has_value());
        EXPECT_EQ(w.app.grid.current_range, c.selected.value_or(SelectionRange{6, 6, 6, 6}));
        EXPECT_EQ(w.app.persistence.status_message, c.status);
    }
}

TEST(InputRouting, TheOpenNameBoxTakesEveryEventAndAPressOutsideOnlyClosesIt)
{
    Window w;
    select_cell(w.app.grid, 1, 1);
    // A click on the name box's rect opens it.
    w.click(w.app.chrome.name_box_rect.center());
    ASSERT_TRUE(w.app.chrome.name_box.has_value());
    // Typing goes to the box, not to the grid; a press inside stays in it.
    w.type("d4");
    w.click(w.app.chrome.name_box_rect.center());
    EXPECT_TRUE(w.app.chrome.name_box.has_value());
    EXPECT_EQ(w.app.chrome.name_box->text(), "d4");
    EXPECT_FALSE(w.app.grid.editor.has_value());

    // A press on a cell closes the box; the grid never sees it.
    const varo_ui::Rect e5 = cell_rect(w.app.grid, 4, 4);
    // The press is consumed, but it selects nothing and records no last click, so it cannot start
    // a double click.
    EXPECT_TRUE(w.press(e5.center()));
    EXPECT_FALSE(w.app.chrome.name_box.has_value());
    EXPECT_EQ(active_cell(w.app.grid), (CellAddress{1, 1}));
    EXPECT_FALSE(w.app.last_click.has_value());
    w.release(e5.center());

    // Escape closes it too, leaving the selection.
    w.key(Key::character("g"), {}, Modifiers{.super = true});
    w.type("d4");
    EXPECT_TRUE(w.named(NamedKey::escape));
    EXPECT_FALSE(w.app.chrome.name_box.has_value());
    EXPECT_EQ(active_cell(w.app.grid), (CellAddress{1, 1}));
}

TEST(InputRouting, ADoubleClickIsASecondPressOnTheCellWithin349Milliseconds)
{
    // A fixed time point, so each gap below is exact and not tied to the running clock.
    const auto t0 = std::chrono::steady_clock::time_point{} + 1000h;
    for (const auto& [gap, opens] : std::vector<std::pair<std::chrono::nanoseconds, bool>>{
             {349ms, true}, {349999us, true}, {350ms, false}, {2s, false}}) {
        SCOPED_TRACE(gap.count());
        Window w;
        w.app.pointer = cell_rect(w.app.grid, 1, 2).center(); // B3
        // primary_press takes the time explicitly and acts at app.pointer, unlike send.
        EXPECT_TRUE(primary_press(w.app, w.doc, {}, t0));
        w.release(w.app.pointer);
        EXPECT_FALSE(w.app.grid.editor.has_value());
        EXPECT_TRUE(primary_press(w.app, w.doc, {}, t0 + gap));
        EXPECT_EQ(w.app.grid.editor.has_value(), opens);
        // A double click consumes the stored click. Otherwise the second press is kept as the new
        // last click.
        EXPECT_EQ(w.app.last_click.has_value(), !opens);
    }
    // Another cell is no double click.
    Window w;
    w.app.pointer = cell_rect(w.app.grid, 1, 2).center();
    primary_press(w.app, w.doc, {}, t0);
    w.app.pointer = cell_rect(w.app.grid, 2, 2).center();
    // Within 10 ms, but on C3 instead of B3, so the editor stays closed.
    primary_press(w.app, w.doc, {}, t0 + 10ms);
    EXPECT_FALSE(w.app.grid.editor.has_value());

    // While a formula is being typed, presses point at cells instead.
    select_cell(w.app.grid, 9, 0);
    begin_cell_edit(w.app.grid, std::string("=1+"));
    w.app.pointer = cell_rect(w.app.grid, 1, 2).center();
    primary_press(w.app, w.doc, {}, t0);
    w.release(w.app.pointer);
    // Both presses land on B3 within 10 ms, yet the reference is inserted once and no second
    // editor opens.
    primary_press(w.app, w.doc, {}, t0 + 10ms);
    ASSERT_TRUE(w.app.grid.editor.has_value());
    EXPECT_EQ(w.app.grid.editor->text, "=1+B3");
}

TEST(InputRouting, WheelLinesScroll48UnitsAndPixelsAreDividedByTheScale)
{
    Window w;
    // Row 300 and scroll_y 1000 leave room to move both up and down.
    select_cell(w.app.grid, 0, 300); // room to scroll both ways
    w.app.grid.scroll_y = 1000;
    w.app.grid.scroll_x = 0;
    struct Case {
        WheelEvent wheel;
        double scale;
        double dy;
    };
    const auto lines = [](float dy) { return WheelEvent{LineDelta{0, dy}, {}}; };
    const auto pixels = [](double dy) { return WheelEvent{PixelDelta{0, dy}, {}}; };
    // A negative delta scrolls down. Lines move 48 per line at any scale: -1 gives +48, and 2 at
    // scale 3 gives -96. Pixels are divided by the scale: -100 at scale 2 gives +50, and 30 at
    // scale 1 gives -30.
    for (const Case& c : {Case{lines(-1), 1, 48}, Case{lines(-1), 2, 48}, Case{lines(2), 3, -96},
                          Case{pixels(-100), 2, 50}, Case{pixels(30), 1, -30}}) {
        const double before = w.app.grid.scroll_y;
        // Cleared before each wheel event, so each event must set it again.
        w.app.redraw = false;
        EXPECT_TRUE(w.send(c.wheel, {}, c.scale));
        EXPECT_DOUBLE_EQ(w.app.grid.scroll_y - before, c.dy);
        EXPECT_TRUE(w.app.redraw);
    }
}

TEST(InputRouting, APressInTheFormulaBarPutsTheCaretUnderThePointerAndADragSelects)
{
    Window w;
    select_cell(w.app.grid, 1, 2); // B3, 420
    w.frame();                     // measures the caret stops of "420"
    const varo_ui::Rect bar = w.app.chrome.formula_text_rect;
    const double stop1 = w.app.chrome.formula_caret_stops.at(1);
    const double stop3 = w.app.chrome.formula_caret_stops.at(3);
    // 1 px past stop 1 lands between "4" and "2". The press opens the editor, puts the caret at 1
    // and starts a caret drag.
    EXPECT_TRUE(w.press({stop1 + 1, bar.center().y}));
    ASSERT_TRUE(w.app.grid.editor.has_value());
    EXPECT_EQ(editor_caret(w.app.grid), 1u);
    EXPECT_TRUE(std::holds_alternative<gesture::CaretDrag>(w.app.grid.gesture));
    // Moving past the last stop clamps the selection's end to 3, the end of "420".
    EXPECT_TRUE(w.send(PointerMove{{stop3 + 30, bar.center().y}}));
    EXPECT_EQ(editor_selection(w.app.grid), (std::optional<CharRange>{CharRange{1, 3}}));
    w.release({stop3 + 30, bar.center().y});
    // The release ends the drag.
    EXPECT_FALSE(std::holds_alternative<gesture::CaretDrag>(w.app.grid.gesture));
    // Shift keeps the selection's anchor.
    w.press({w.app.chrome.formula_caret_stops.at(0), bar.center().y}, PointerButton::primary, Modifiers{.shift = true});
    // The anchor stays at 1, so the range becomes {0, 1} and the caret moves to 0.
    EXPECT_EQ(editor_selection(w.app.grid), (std::optional<CharRange>{CharRange{0, 1}}));
    EXPECT_EQ(editor_caret(w.app.grid), 0u);
}

// Hit boxes as the chrome lays them out, for the routing alone.
void lay_out_chrome(Window& w)
{
    // Lays out the File button at x 10 to 66 with no command, and a Sum button at x 150 to 216
    // that runs AutoSum. It adds one "New sheet" item inside the panel, and two tabs plus the add
    // button along y 764 to 798.
    w.app.chrome.toolbar_buttons = {{"File", {10, 6, 66, 38}, std::nullopt, ToolbarMenu::file},
                             {"Sum", {150, 6, 216, 38}, MenuCommand{menu_command::AutoSum{}}, std::nullopt}};
    w.app.chrome.menu_panel_rect = {10, 42, 206, 300};
    w.app.chrome.menu_items = {{{16, 48, 200, 80}, {MenuCommand{menu_command::AddSheetButton{}}, "New sheet"}}};
    w.app.chrome.tab_rects = {{{8, 764, 80, 798}, 0}, {{84, 764, 156, 798}, 1}};
    w.app.chrome.new_sheet_button_rect = {160, 764, 190, 798};
}

TEST(InputRouting, AnOpenToolbarMenuTakesItsItemsAndLetsOtherPressesThrough)
{
    Window w;
    lay_out_chrome(w);
    const varo_ui::Point d5 = cell_rect(w.app.grid, 3, 4).center();

    // (20, 20) lies in the File button, which opens its menu.
    EXPECT_TRUE(w.press({20, 20}));
    EXPECT_EQ(w.app.chrome.open_menu(), ToolbarMenu::file);
    w.app.chrome.menu_items = {{{16, 48, 200, 80}, {MenuCommand{menu_command::AddSheetButton{}}, "New sheet"}}};
    // The toolbar's background and the panel's margin keep the menu open;
    // the toolbar's background takes nothing, the margin's press goes on.
    EXPECT_FALSE(w.press({600, 20}));
    EXPECT_EQ(w.app.chrome.open_menu(), ToolbarMenu::file);
    w.app.chrome.menu_panel_rect = {10, 42, 206, 300};
    // (12, 290) is inside the panel but on no item.
    w.click({12, 290});
    EXPECT_EQ(w.app.chrome.open_menu(), ToolbarMenu::file);
    // An item closes the menu and runs.
    w.app.chrome.menu_items = {{{16, 48, 200, 80}, {MenuCommand{menu_command::AddSheetButton{}}, "New sheet"}}};
    // (100, 60) hits the item, which closes the menu and adds "Sheet3".
    EXPECT_TRUE(w.press({100, 60}));
    EXPECT_EQ(w.app.chrome.open_menu(), std::nullopt);
    EXPECT_EQ(w.names(), (std::vector<std::string>{"Budget", "Sales", "Sheet3"}));
    // A toolbar button with a command runs it.
    select_cell(w.app.grid, 1, 7); // B8 of the new, empty sheet
    // (160, 20) hits the Sum button. On the new, empty sheet, AutoSum at B8 finds no numbers
    // above.
    EXPECT_TRUE(w.press({160, 20}));
    EXPECT_EQ(w.app.persistence.status_message, "No numeric run above");

    // A press elsewhere closes it and acts as usual.
    w.app.chrome.open_panel = ToolbarMenu::file;
    // The press that closes the menu also selects D5.
    w.click(d5);
    EXPECT_EQ(w.app.chrome.open_menu(), std::nullopt);
    EXPECT_EQ(active_cell(w.app.grid), (CellAddress{3, 4}));

    // The File button toggles its menu.
    w.click({20, 20});
    EXPECT_EQ(w.app.chrome.open_menu(), ToolbarMenu::file);
    w.click({20, 20});
    EXPECT_EQ(w.app.chrome.open_menu(), std::nullopt);
}

TEST(InputRouting, TabsTheirMenuAndTheAddButton)
{
    Window w;
    lay_out_chrome(w);
    // Kept to show that the presses which only close the menu change nothing in the document.
    const auto heads = w.doc.heads();

    // A secondary press on a tab opens its menu; elsewhere it is ignored.
    EXPECT_FALSE(w.press({500, 780}, PointerButton::secondary));
    EXPECT_FALSE(w.press({400, 400}, PointerButton::secondary));
    EXPECT_EQ(w.app.chrome.tab_menu(), nullptr);
    // (100, 780) lies in tab 1's rect, x 84 to 156.
    EXPECT_TRUE(w.press({100, 780}, PointerButton::secondary));
    ASSERT_NE(w.app.chrome.tab_menu(), nullptr);
    EXPECT_EQ(w.app.chrome.tab_menu()->index, 1u);
    // The release of the same button is not taken.
    EXPECT_FALSE(w.release({100, 780}, PointerButton::secondary));

    // Hovering over it redraws (its highlight follows the pointer).
    w.app.redraw = false;
    w.send(PointerMove{w.app.chrome.tab_menu_items[1].rect.center()});
    EXPECT_TRUE(w.app.redraw);

    // Its panel's margin does nothing; a press outside closes it and
    // reaches nothing beneath.
    const varo_ui::Rect panel = *tab_menu_panel(w.app.chrome);
    w.click({panel.x0 + 2, panel.y0 + 2});
    ASSERT_NE(w.app.chrome.tab_menu(), nullptr);
    select_cell(w.app.grid, 0, 0);
    // The press closes the menu, leaves A1 selected and writes nothing.
    w.click(cell_rect(w.app.grid, 3, 4).center());
    EXPECT_EQ(w.app.chrome.tab_menu(), nullptr);
    EXPECT_EQ(active_cell(w.app.grid), (CellAddress{0, 0}));
    EXPECT_EQ(w.doc.heads(), heads);

    // Rows and swatches run their command for the menu's tab.
    w.press({100, 780}, PointerButton::secondary);
    // A swatch closes the menu and sets the colour of sheet 1, the tab the menu opened for.
    w.click(w.app.chrome.tab_menu_swatches[3].rect.center());
    EXPECT_EQ(w.app.chrome.tab_menu(), nullptr);
    EXPECT_EQ(w.app.view.sheet_colors[1], std::optional<std::uint32_t>(2));
    // (20, 780) is tab 0, and its menu's first row starts the rename, so typing and Enter rename
    // "Budget".
    w.press({20, 780}, PointerButton::secondary);
    w.click(w.app.chrome.tab_menu_items[0].rect.center());
    ASSERT_TRUE(w.app.chrome.tab_rename.has_value());
    EXPECT_EQ(w.app.chrome.tab_rename->index, 0u);
    w.type("Plan");
    w.named(NamedKey::enter);
    EXPECT_EQ(w.names(), (std::vector<std::string>{"Plan", "Sales"}));

    // "+" adds a sheet, a tab makes its sheet active.
    EXPECT_TRUE(w.press(w.app.chrome.new_sheet_button_rect.center()));
    EXPECT_EQ(w.names().size(), 3u);
    EXPECT_EQ(w.app.view.active_sheet, 2u);
    // A press on tab 1 switches to it and names it in the status.
    EXPECT_TRUE(w.press({100, 780}));
    EXPECT_EQ(w.app.view.active_sheet, 1u);
    EXPECT_EQ(w.app.persistence.status_message, "Sheet: Sales");
}

TEST(InputRouting, SettingsChipsWriteTheDocumentAndThePanelClosesOnPressesOutside)
{
    Window w;
    w.app.chrome.open_panel = SettingsPanel{};
    w.app.chrome.doc_settings_panel_rect = {400, 200, 800, 500};
    // Each chip carries a setting and a value, and a press stores that value for that setting.
    w.app.chrome.doc_settings_items = {{{516, 264, 564, 296}, DocSetting::currency, 1},
                                {{516, 340, 564, 372}, DocSetting::date_format, 3},
                                {{516, 400, 564, 432}, DocSetting::time_format, 1}};
    for (const varo_ui::Point at : {varo_ui::Point{520, 270}, varo_ui::Point{520, 350}, varo_ui::Point{520, 410}}) {
        // The panel stays open after each chip press.
        EXPECT_TRUE(w.press(at));
    }
    EXPECT_EQ(w.app.view.doc_settings, (DocSettings{1, 3, 1}));
    EXPECT_EQ(effective_currency(w.app.view.locale, w.app.view.doc_settings), Currency::EUR);
    EXPECT_TRUE(w.app.chrome.settings_open());
    // Back to unset.
    w.app.chrome.doc_settings_items[0].value = 255;
    w.press({520, 270});
    EXPECT_EQ(w.app.view.doc_settings, (DocSettings{1, 3, 255}));

    // (450, 450) is inside the panel but on no chip, so the panel stays open.
    w.click({450, 450});
    EXPECT_TRUE(w.app.chrome.settings_open());
    select_cell(w.app.grid, 0, 0);
    // A press on a cell only closes the panel, and A1 stays selected.
    w.click(cell_rect(w.app.grid, 1, 2).center());
    EXPECT_FALSE(w.app.chrome.settings_open());
    EXPECT_EQ(active_cell(w.app.grid), (CellAddress{0, 0}));
}

TEST(InputRouting, AnOpenPaletteTakesPressesAndKeys)
{
    Window w;
    w.app.chrome.palette.open();
    select_cell(w.app.grid, 0, 0);
    // The open palette takes Control+G, reports it handled, and opens no name box.
    EXPECT_TRUE(w.key(Key::character("g"), {}, Modifiers{.control = true}));
    EXPECT_FALSE(w.app.chrome.name_box.has_value());
    // Gives the palette a hit box, so presses can be sorted into inside and outside.
    w.app.chrome.palette.move_panel_rect({400, 100, 880, 500});
    w.type("x");
    // Typed keys go to the palette's query, not to a cell editor.
    EXPECT_EQ(w.app.chrome.palette.query(), "x");
    EXPECT_FALSE(w.app.grid.editor.has_value());
    w.click({500, 300}); // inside the panel, on no row
    EXPECT_TRUE(w.app.chrome.palette.is_open());
    // A press outside closes the palette without reaching the grid, so A1 stays active.
    w.click(cell_rect(w.app.grid, 1, 2).center());
    EXPECT_FALSE(w.app.chrome.palette.is_open());
    EXPECT_EQ(active_cell(w.app.grid), (CellAddress{0, 0}));
}

} // namespace
} // namespace zellix
