// The window's input as far as the sheet view takes it: pointer moves,
// wheel scrolling, presses and releases in the grid (double clicks open the
// editor) and on the formula bar, keys with the clipboard, fill and
// select-all shortcuts, and the commit of whatever the grid's handlers edited, in the
// same event.

#include "app/cell_commands.hpp"
#include "app/clipboard_commands.hpp"
#include "app/zellix_app.hpp"

#include "grid/cell_editor.hpp"
#include "grid/grid_input.hpp"
#include "grid/grid_selection.hpp"
#include "formula/unicode_text.hpp"
#include "varo_clipboard/clipboard.hpp"
#include "varo_ui/overloaded.hpp"

#include <chrono>
#include <cmath>

namespace zellix {

namespace {

using varo_ui::events::KeyEvent;
using varo_ui::events::Modifiers;
using varo_ui::events::PointerButton;
using varo_ui::events::PointerButtonEvent;

// A second press on the same cell sooner than this opens the editor.
constexpr std::chrono::milliseconds double_click_time{350};

double safe_scale(double scale) { return std::isfinite(scale) && scale > 0 ? scale : 1.0; }

// Runs a grid handler with a fresh list of edits and commits them after it.
template <typename Handler>
bool with_pending_edits(ZellixApp& app, automerge::Document& document, Handler handler)
{
    std::vector<PendingCellEdit> pending;
    const bool handled = handler(pending);
    commit_cell_writes(app, document, pending);
    take_grid_status_note(app);
    app.redraw = true;
    return handled;
}

// The caret position whose stop lies nearest to x.
std::uint64_t nearest_stop_index(const std::vector<double>& stops, double x)
{
    std::uint64_t best = 0;
    for (std::size_t i = 1; i < stops.size(); ++i) {
        if (std::abs(stops[i] - x) < std::abs(stops[best] - x)) {
            best = i;
        }
    }
    return best;
}

// Presses on the formula bar edit the active cell there: "fx" starts a
// formula, a press in the text puts the caret under the pointer.
bool formula_bar_press(ZellixApp& app, const Modifiers& modifiers)
{
    if (app.fx_box_rect.contains(app.pointer)) {
        begin_edit_if_closed(app.grid);
        if (!formula_bar_text(app.grid).starts_with('=')) {
            set_editor_caret(app.grid, 0, false);
            editor_insert_text(app.grid, "=");
        }
        set_editor_caret(app.grid, text::scalar_count(formula_bar_text(app.grid)), false);
        app.status_message = "Editing formula";
        app.redraw = true;
        return true;
    }
    if (app.formula_text_rect.contains(app.pointer)) {
        const bool was_open = app.grid.editor.has_value();
        begin_edit_if_closed(app.grid);
        // Stops are measured while the editor is open: before that, the
        // press puts the caret at the end, where opening left it.
        if (was_open) {
            set_editor_caret(app.grid, nearest_stop_index(app.formula_caret_stops, app.pointer.x), modifiers.shift);
        }
        app.formula_bar_dragging = true;
        app.redraw = true;
        return true;
    }
    return false;
}

bool primary_press(ZellixApp& app, automerge::Document& document, const Modifiers& modifiers)
{
    if (formula_bar_press(app, modifiers)) {
        return true;
    }
    const auto now = std::chrono::steady_clock::now();
    const GridHit hit = app.grid.grid_rect.contains(app.pointer) ? hit_test_cell(app.grid, app.pointer.x, app.pointer.y)
                                                                 : GridHit{};
    const bool double_click = hit.found != 0 && !editing_formula(app.grid) && app.last_click
        && app.last_click->col == hit.col && app.last_click->row == hit.row
        && now - app.last_click->time < double_click_time;
    return with_pending_edits(app, document, [&](std::vector<PendingCellEdit>& pending) {
        if (double_click) {
            // The editor of the first press, if any, is committed first.
            commit_cell_edit(app.grid, pending);
            select_cell_at(app.grid, app.pointer.x, app.pointer.y);
            app.last_click.reset();
            return true;
        }
        if (grid_pointer_down(app.grid, modifiers.shift, modifiers.shortcut(), pending, app.pointer.x,
                              app.pointer.y)) {
            app.last_click = hit.found != 0 ? std::optional<LastClick>(LastClick{now, hit.col, hit.row}) : std::nullopt;
        }
        return true;
    });
}

// The shortcut modifier with a letter: copy, cut, paste, select all, fill
// down and fill right without an editor; with one, its own select all and
// clipboard.
// The editor's own shortcuts: select all, and its selected text to and from
// the system clipboard.
bool editor_shortcut(ZellixApp& app, char letter)
{
    switch (letter) {
    case 'a':
        editor_select_all(app.grid);
        break;
    case 'c':
        if (const std::optional<std::string> text = editor_selected_text(app.grid)) {
            varo_ui::text_selection::clipboard_copy(*text);
        }
        break;
    case 'x':
        if (const std::optional<std::string> text = editor_cut(app.grid)) {
            varo_ui::text_selection::clipboard_copy(*text);
        }
        break;
    case 'v':
        if (const std::optional<std::string> text = varo_ui::text_selection::clipboard_paste()) {
            editor_paste(app.grid, *text);
        }
        break;
    default:
        return false;
    }
    app.redraw = true;
    return true;
}

bool shortcut_key(ZellixApp& app, automerge::Document& document, const KeyEvent& event, const Modifiers& modifiers)
{
    const std::string* character = event.key.character();
    if (!modifiers.shortcut() || character == nullptr || event.composing || event.state_code() > 1
        || character->size() != 1) {
        return false;
    }
    const char letter = static_cast<char>((*character)[0] | 0x20); // ASCII lower case
    if (app.grid.editor) {
        return editor_shortcut(app, letter);
    }
    switch (letter) {
    case 'c':
    case 'x':
        copy_selection(app, letter == 'x');
        break;
    case 'v':
        paste_clipboard(app, document);
        break;
    case 'a':
        select_all(app.grid);
        break;
    case 'd':
        fill_down(app, document);
        break;
    case 'r':
        fill_right(app, document);
        break;
    default:
        return false;
    }
    app.redraw = true;
    return true;
}

} // namespace

bool ZellixApp::handle_event(automerge::Document& document, const varo_ui::events::Event& event,
                             const Modifiers& modifiers, double window_scale)
{
    const double scale = safe_scale(window_scale);
    return std::visit(
        varo_ui::Overloaded{
            [&](const varo_ui::events::PointerMove& move) {
                pointer = {move.position.x / scale, move.position.y / scale};
                if (formula_bar_dragging) {
                    set_editor_caret(grid, nearest_stop_index(formula_caret_stops, pointer.x), true);
                    redraw = true;
                    return true;
                }
                if (grid_pointer_move(grid, pointer.x, pointer.y)) {
                    redraw = true;
                    return true;
                }
                return false;
            },
            [&](const varo_ui::events::WheelEvent& wheel) {
                std::visit(varo_ui::Overloaded{
                               [&](const varo_ui::events::PixelDelta& d) { scroll_by(grid, -d.dx / scale, -d.dy / scale); },
                               [&](const varo_ui::events::LineDelta& d) {
                                   scroll_by(grid, double{d.dx} * -48, double{d.dy} * -48);
                               },
                           },
                           wheel.delta);
                redraw = true;
                return true;
            },
            [&](const PointerButtonEvent& button) {
                if (button.button != PointerButton::primary) {
                    return false;
                }
                pointer = {button.position.x / scale, button.position.y / scale};
                if (!button.pressed) {
                    end_pointer_drag(grid);
                    fill_selection(*this, document);
                    formula_bar_dragging = false;
                    redraw = true;
                    return true;
                }
                return primary_press(*this, document, modifiers);
            },
            [&](const KeyEvent& key) {
                if (shortcut_key(*this, document, key, modifiers)) {
                    return true;
                }
                return with_pending_edits(*this, document, [&](std::vector<PendingCellEdit>& pending) {
                    return grid_key_input(grid, key, modifiers, pending);
                });
            },
            [](const auto&) { return false; },
        },
        event);
}

} // namespace zellix
