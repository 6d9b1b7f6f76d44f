// A press of the primary button goes to the first of these that takes it:
// the open command palette, the open tab menu, the open settings panel, the
// open toolbar menu, the toolbar, the name box, the formula bar, the tab
// strip, the chart and comment cards, and the grid.

#include "app/input_routing.hpp"

#include "app/annotation_commands.hpp"
#include "app/cell_commands.hpp"
#include "app/menu_commands.hpp"
#include "app/sheet_selection.hpp"
#include "app/sheet_tabs.hpp"
#include "base/unicode_text.hpp"
#include "grid/cell_editor.hpp"
#include "grid/grid_input.hpp"
#include "varo_ui/overloaded.hpp"

#include <algorithm>
#include <variant>

namespace zellix {

namespace {

using varo_ui::events::Modifiers;

template <typename Hit>
const Hit* first_hit(const std::vector<Hit>& hits, varo_ui::Point at)
{
    const auto found = std::find_if(hits.begin(), hits.end(), [&](const Hit& hit) { return hit.rect.contains(at); });
    return found != hits.end() ? &*found : nullptr;
}

// A row of the open palette runs; a press outside it closes it.
void palette_press(Chrome& chrome, varo_ui::Point at)
{
    if (const std::optional<std::size_t> row = chrome.palette.row_at(at)) {
        chrome.palette.set_cursor(*row);
        chrome.palette.activate_selected();
    } else if (!chrome.palette.rect().contains(at)) {
        chrome.palette.close();
    }
}

bool tab_menu_press(ZellixApp& app, automerge::Document& document)
{
    const TabMenuHit* hit = first_hit(app.chrome.tab_menu_items, app.pointer);
    if (hit == nullptr) {
        hit = first_hit(app.chrome.tab_menu_swatches, app.pointer);
    }
    if (hit != nullptr) {
        const TabMenuHit chosen = *hit; // the command lays the menu out again
        const std::uint64_t index = app.chrome.tab_menu()->index;
        app.chrome.close_panel<TabMenuPanel>();
        DocumentChanges changes{app, document};
        sheet_tab_command(app.chrome, app.grid, app.view, changes, index, chosen.command, chosen.value);
    } else if (const std::optional<varo_ui::Rect> panel = tab_menu_panel(app.chrome); !panel || !panel->contains(app.pointer)) {
        app.chrome.close_panel<TabMenuPanel>();
    }
    return true;
}

bool settings_panel_press(ZellixApp& app, automerge::Document& document)
{
    if (const SettingHit* hit = first_hit(app.chrome.doc_settings_items, app.pointer)) {
        DocumentChanges changes{app, document};
        press_setting_chip(app.view, changes, SettingHit(*hit));
    } else if (!app.chrome.doc_settings_panel_rect.contains(app.pointer)) {
        app.chrome.close_panel<SettingsPanel>();
    }
    return true;
}

// An item of the open toolbar menu runs; a press elsewhere closes the menu,
// except on its panel and on the toolbar, and goes on to what lies beneath.
bool toolbar_menu_press(ZellixApp& app, automerge::Document& document)
{
    if (const MenuHit* hit = first_hit(app.chrome.menu_items, app.pointer)) {
        const MenuCommand command = hit->row.command;
        app.chrome.close_panel<ToolbarMenu>();
        layout_menus(app.chrome, effective_locale(app.view));
        run_menu_command(app, document, command);
        return true;
    }
    if (!app.chrome.menu_panel_rect.contains(app.pointer) && !app.chrome.toolbar_rect.contains(app.pointer)) {
        app.chrome.close_panel<ToolbarMenu>();
        layout_menus(app.chrome, effective_locale(app.view));
        app.redraw = true;
    }
    return false;
}

// A button with a menu toggles it, one with a command runs it; the
// toolbar's background takes nothing.
bool toolbar_press(ZellixApp& app, automerge::Document& document)
{
    const ToolbarButton* button = first_hit(app.chrome.toolbar_buttons, app.pointer);
    if (button == nullptr) {
        return false;
    }
    if (button->menu) {
        toggle_toolbar_menu(app.chrome, *button->menu, effective_locale(app.view));
    } else if (button->command) {
        const MenuCommand command = *button->command;
        run_menu_command(app, document, command);
    }
    return true;
}

// "fx" starts a formula in the active cell; a press in the text puts the
// caret under the pointer and starts a drag selection.
void fx_press(GridView& grid, std::string& status_message)
{
    begin_edit_if_closed(grid);
    if (!formula_bar_text(grid).starts_with('=')) {
        set_editor_caret(grid, 0, false);
        editor_insert_text(grid, "=");
    }
    set_editor_caret(grid, text::scalar_count(formula_bar_text(grid)), false);
    status_message = "Editing formula";
}

void formula_text_press(GridView& grid, const Chrome& chrome, varo_ui::Point at, const Modifiers& modifiers)
{
    begin_edit_if_closed(grid);
    // The stops are the last frame's; they describe the text the editor
    // now holds unless the cell changed since (then the caret stays).
    if (chrome.formula_caret_stops.size() == text::scalar_count(formula_bar_text(grid)) + 1) {
        set_editor_caret(grid, nearest_stop_index(chrome, at.x), modifiers.shift);
    }
    grid.gesture = gesture::CaretDrag{};
}

bool tab_strip_press(ZellixApp& app, automerge::Document& document)
{
    DocumentChanges changes{app, document};
    if (app.chrome.new_sheet_button_rect.contains(app.pointer)) {
        add_sheet(app.grid, app.view, changes);
    } else if (const SheetTabRect* tab = first_hit(app.chrome.tab_rects, app.pointer)) {
        select_sheet(app.grid, app.view, changes, tab->index);
    } else {
        return false;
    }
    return true;
}

// A double click on a cell opens its editor; any other press is the grid's.
bool grid_press(ZellixApp& app, automerge::Document& document, const Modifiers& modifiers,
                std::chrono::steady_clock::time_point now)
{
    const GridHit hit = app.chrome.grid_area_rect.contains(app.pointer) ? hit_test_cell(app.grid, app.pointer.x, app.pointer.y)
                                                                 : GridHit{};
    bool double_click = false;
    if (hit.found != 0 && !editing_formula(app.grid) && app.last_click && app.last_click->col == hit.col
        && app.last_click->row == hit.row) {
        const auto elapsed = now > app.last_click->time ? now - app.last_click->time
                                                        : std::chrono::steady_clock::duration::zero();
        // Whole milliseconds: 349.9 still counts, 350 does not.
        double_click = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed) < double_click_time;
    }
    DocumentChanges changes{app, document};
    with_pending_edits(app.grid, app.view, changes, [&](std::vector<PendingCellEdit>& pending) {
        if (double_click) {
            // The editor of the first press, if any, is committed first.
            if (!commit_cell_edit(app.grid, pending)) {
                return true;
            }
            select_cell_at(app.grid, app.pointer.x, app.pointer.y);
            app.last_click.reset();
            return true;
        }
        if (grid_pointer_down(app.grid, modifiers.shift, modifiers.shortcut(), pending, app.pointer.x,
                              app.pointer.y)) {
            app.last_click =
                hit.found != 0 ? std::optional<LastClick>(LastClick{now, hit.col, hit.row}) : std::nullopt;
        }
        return true;
    });
    return true;
}

// The parts of the window outside the open overlays, in the order they
// take a press.
namespace press_area {
struct Toolbar {};
struct NameBox {};
struct FxBox {};
struct FormulaText {};
struct TabStrip {};
struct Card {
    const CardHit* hit;
};
struct Grid {};
} // namespace press_area

using PressArea = std::variant<press_area::Toolbar, press_area::NameBox, press_area::FxBox, press_area::FormulaText,
                               press_area::TabStrip, press_area::Card, press_area::Grid>;

PressArea press_area_at(const Chrome& chrome, varo_ui::Point at)
{
    if (chrome.toolbar_rect.contains(at)) {
        return press_area::Toolbar{};
    }
    if (chrome.name_box_rect.contains(at)) {
        return press_area::NameBox{};
    }
    if (chrome.fx_box_rect.contains(at)) {
        return press_area::FxBox{};
    }
    if (chrome.formula_text_rect.contains(at)) {
        return press_area::FormulaText{};
    }
    if (chrome.tab_strip_rect.contains(at)) {
        return press_area::TabStrip{};
    }
    if (const CardHit* card = first_hit(chrome.card_hits, at)) {
        return press_area::Card{card};
    }
    return press_area::Grid{};
}

// The open palette takes every press, as do a tab menu and the settings
// panel; a toolbar menu passes on a press outside its items.
bool overlay_press(ZellixApp& app, automerge::Document& document)
{
    if (app.chrome.palette.is_open()) {
        palette_press(app.chrome, app.pointer);
        return true;
    }
    return std::visit(varo_ui::Overloaded{
                          [](std::monostate) { return false; },
                          [&](ToolbarMenu) { return toolbar_menu_press(app, document); },
                          [&](SettingsPanel) { return settings_panel_press(app, document); },
                          [&](TabMenuPanel) { return tab_menu_press(app, document); },
                      },
                      app.chrome.open_panel);
}

// The part of the window under the pointer takes the press; false when
// it takes nothing.
bool area_press(ZellixApp& app, automerge::Document& document, const Modifiers& modifiers,
                std::chrono::steady_clock::time_point now)
{
    return std::visit(varo_ui::Overloaded{
                          [&](press_area::Toolbar) { return toolbar_press(app, document); },
                          [&](press_area::NameBox) {
                              open_name_box(app.chrome, app.grid);
                              return true;
                          },
                          [&](press_area::FxBox) {
                              fx_press(app.grid, app.persistence.status_message);
                              return true;
                          },
                          [&](press_area::FormulaText) {
                              formula_text_press(app.grid, app.chrome, app.pointer, modifiers);
                              return true;
                          },
                          [&](press_area::TabStrip) { return tab_strip_press(app, document); },
                          [&](press_area::Card card) {
                              DocumentChanges changes{app, document};
                              handle_annotation_action(app.grid, app.view, app.chrome, changes, card.hit->action);
                              return true;
                          },
                          [&](press_area::Grid) { return grid_press(app, document, modifiers, now); },
                      },
                      press_area_at(app.chrome, app.pointer));
}

} // namespace

bool primary_press(ZellixApp& app, automerge::Document& document, const Modifiers& modifiers,
                   std::chrono::steady_clock::time_point now)
{
    const bool taken = overlay_press(app, document) || area_press(app, document, modifiers, now);
    // What took the press changed what the window shows.
    if (taken) {
        app.redraw = true;
    }
    return taken;
}

} // namespace zellix
