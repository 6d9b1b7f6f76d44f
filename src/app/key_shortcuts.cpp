// Keys: the open command palette takes every key; then the application's
// shortcuts (Control or Super: G the name box, Shift+F the formula view, K
// the palette), Escape closing the open menus, the clipboard, fill and
// select-all shortcuts (the editor's own clipboard while a cell is being
// edited), and the grid's keys.

#include "app/input_routing.hpp"

#include "app/cell_commands.hpp"
#include "app/clipboard_commands.hpp"
#include "app/menu_commands.hpp"
#include "app/palette_commands.hpp"
#include "app/sheet_tabs.hpp"
#include "grid/cell_editor.hpp"
#include "grid/grid_input.hpp"
#include "grid/grid_selection.hpp"
#include "varo_clipboard/clipboard.hpp"

#include <optional>

namespace zellix {

namespace {

using varo_ui::events::KeyEvent;
using varo_ui::events::Modifiers;
using varo_ui::events::NamedKey;

// The ASCII letter a character key types with the shortcut modifier held
// (lower case); none for any other key, with the input method composing, or
// without the modifier.
std::optional<char> shortcut_letter(const KeyEvent& event, const Modifiers& modifiers)
{
    const std::string* character = event.key.character();
    if (!modifiers.shortcut() || event.composing || character == nullptr || character->size() != 1) {
        return std::nullopt;
    }
    const char c = (*character)[0];
    if (c >= 'A' && c <= 'Z') {
        return static_cast<char>(c - 'A' + 'a');
    }
    return c;
}

// Control+G, Control+Shift+F and Control+K while no cell is being edited.
bool application_shortcut(ZellixApp& app, automerge::Document& document, char letter, const Modifiers& modifiers)
{
    if (app.grid.editor) {
        return false;
    }
    switch (letter) {
    case 'g':
        open_name_box(app.chrome, app.grid);
        return true;
    case 'f':
        if (!modifiers.shift) {
            return false;
        }
        toggle_formula_view(app.grid, app.persistence.status_message);
        return true;
    case 'k':
        open_command_palette(app.chrome, app.view, app.grid, document);
        return true;
    default:
        return false;
    }
}

// Escape closes the open toolbar menu, settings panel or tab menu.
bool close_menus(Chrome& chrome, const WorkbookView& view)
{
    if (!chrome.any_panel_open()) {
        return false;
    }
    chrome.close_panels();
    layout_menus(chrome, effective_locale(view));
    return true;
}

// The editor's own shortcuts: select all, and its selected text to and from
// the system clipboard.
bool editor_shortcut(GridView& grid, char letter)
{
    switch (letter) {
    case 'a':
        editor_select_all(grid);
        break;
    case 'c':
        if (const std::optional<std::string> text = editor_selected_text(grid)) {
            varo_ui::text_selection::clipboard_copy(*text);
        }
        break;
    case 'x':
        if (const std::optional<std::string> text = editor_cut(grid)) {
            varo_ui::text_selection::clipboard_copy(*text);
        }
        break;
    case 'v':
        if (const std::optional<std::string> text = varo_ui::text_selection::clipboard_paste()) {
            editor_paste(grid, *text);
        }
        break;
    default:
        return false;
    }
    return true;
}

// Copy, cut, paste, select all, fill down and fill right on the selection.
bool selection_shortcut(ZellixApp& app, automerge::Document& document, char letter)
{
    DocumentChanges changes{app, document};
    switch (letter) {
    case 'c':
    case 'x':
        copy_selection(app.grid, app.clipboard, app.persistence.status_message, letter == 'x');
        break;
    case 'v':
        paste_clipboard(app.grid, app.view, app.clipboard, changes);
        break;
    case 'a':
        select_all(app.grid);
        break;
    case 'd':
        fill_down(app.grid, app.view, changes);
        break;
    case 'r':
        fill_right(app.grid, app.view, changes);
        break;
    default:
        return false;
    }
    return true;
}

// The shortcuts in their order: the application's, Escape closing the
// menus, then the open editor's or else the selection's.
bool shortcut_key(ZellixApp& app, automerge::Document& document, const KeyEvent& event, const Modifiers& modifiers)
{
    const std::optional<char> letter = shortcut_letter(event, modifiers);
    if (letter && application_shortcut(app, document, *letter, modifiers)) {
        return true;
    }
    if (event.key.is(NamedKey::escape) && !event.composing && close_menus(app.chrome, app.view)) {
        return true;
    }
    if (!letter) {
        return false;
    }
    return app.grid.editor ? editor_shortcut(app.grid, *letter) : selection_shortcut(app, document, *letter);
}

} // namespace

bool key_input(ZellixApp& app, automerge::Document& document, const KeyEvent& event, const Modifiers& modifiers,
               double window_scale)
{
    if (app.chrome.palette.is_open()) {
        app.chrome.palette.handle_event(event, modifiers, window_scale);
        app.redraw = true;
        return true;
    }
    // Releases reach only the palette and the open widgets.
    if (event.state_code() > 1) {
        return false;
    }
    if (shortcut_key(app, document, event, modifiers)) {
        app.redraw = true;
        return true;
    }
    DocumentChanges changes{app, document};
    const bool handled = with_pending_edits(app.grid, app.view, changes, [&](std::vector<PendingCellEdit>& pending) {
        return grid_key_input(app.grid, event, modifiers, pending);
    });
    app.redraw = true;
    return handled;
}

} // namespace zellix
