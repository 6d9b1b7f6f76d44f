// The window's input: every event first goes to an open rename label or
// name box; otherwise pointer moves drag the formula bar's selection or go
// to the grid, the wheel scrolls, the primary button's release ends drags
// and fills, the secondary button opens a tab's menu, and presses and keys
// go through their own routes (pointer_press.cpp, key_shortcuts.cpp).

#include "app/cell_commands.hpp"
#include "app/input_routing.hpp"
#include "app/sheet_tabs.hpp"
#include "app/zellix_app.hpp"

#include "actions/action_builders.hpp"
#include "base/a1.hpp"
#include "base/unicode_text.hpp"
#include "doc/sheet_cells.hpp"
#include "doc/workbook_schema.hpp"
#include "grid/cell_editor.hpp"
#include "grid/grid_input.hpp"
#include "grid/grid_selection.hpp"
#include "varo_ui/overloaded.hpp"

#include <chrono>
#include <cmath>
#include <optional>
#include <variant>

namespace zellix {

namespace {

using varo_ui::events::KeyEvent;
using varo_ui::events::Modifiers;
using varo_ui::events::NamedKey;
using varo_ui::events::PointerButton;
using varo_ui::events::PointerButtonEvent;

double safe_scale(double scale) { return std::isfinite(scale) && scale > 0 ? scale : 1.0; }

// A key or button pressed: what ends a held status message.
bool user_action(const varo_ui::events::Event& event)
{
    if (const auto* key = std::get_if<KeyEvent>(&event)) {
        return key->state_code() <= 1;
    }
    const auto* button = std::get_if<PointerButtonEvent>(&event);
    return button != nullptr && button->pressed;
}

// A cell reference inside the sheet's grid.
std::optional<A1Address> grid_cell(std::string_view text)
{
    const std::optional<A1Address> cell = parse_a1(text::trim_white_space(text));
    if (!cell || cell->col >= grid_column_count || cell->row >= grid_row_count) {
        return std::nullopt;
    }
    return cell;
}

// Selects what the name box names: "B2", or a range "B2:C5" from its first
// cell (the anchor) to its second.
void go_to_reference(GridView& grid, std::string& status_message, std::string_view submitted)
{
    const std::string_view typed = text::trim_white_space(submitted);
    if (typed.empty()) {
        return;
    }
    const std::size_t colon = typed.find(':');
    const std::optional<A1Address> first = grid_cell(typed.substr(0, colon));
    const std::optional<A1Address> second =
        colon == std::string_view::npos ? first : grid_cell(typed.substr(colon + 1));
    if (!first || !second) {
        status_message = "Invalid cell reference: " + std::string(typed);
        return;
    }
    if (*first == *second) {
        select_cell(grid, first->col, first->row);
    } else {
        select_range(grid, first->col, first->row, second->col, second->row);
    }
    status_message = "Went to " + selection_label(grid);
}

// The rename label of the chrome takes every event while it is open; a
// committed new name renames the sheet.
void rename_label_event(Chrome& chrome, const WorkbookView& view, DocumentChanges& changes,
                        const varo_ui::events::Event& event, const Modifiers& modifiers, double scale)
{
    TabRename& rename = *chrome.tab_rename;
    rename.label.handle_event(event, modifiers, scale);
    const varo_ui::widget::LabelOutcome outcome = rename.label.take_outcome();
    if (std::holds_alternative<varo_ui::widget::Cancelled>(outcome)) {
        chrome.tab_rename.reset();
        return;
    }
    const auto* committed = std::get_if<varo_ui::widget::Committed>(&outcome);
    if (committed == nullptr) {
        return;
    }
    const std::uint64_t index = rename.index;
    chrome.tab_rename.reset();
    const std::string name(text::trim_white_space(committed->text));
    if (name.empty() || (index < view.sheet_names.size() && view.sheet_names[index] == name)) {
        return;
    }
    const std::string sheet_id = doc_sheet_resource_id(changes.document(), index).value_or("");
    if (!changes.apply_and_refresh(make_rename_sheet_action(index, sheet_id, name))) {
        return;
    }
    changes.say("Renamed sheet to " + name);
}

// The name box of the chrome takes every event while it is open, but a
// press outside it (at `pointer`) or Escape closes it; Enter goes to the
// reference typed.
void name_box_event(Chrome& chrome, GridView& grid, std::string& status_message, varo_ui::Point pointer,
                    const varo_ui::events::Event& event, const Modifiers& modifiers, double scale)
{
    const auto* button = std::get_if<PointerButtonEvent>(&event);
    const auto* key = std::get_if<KeyEvent>(&event);
    if ((button != nullptr && button->button == PointerButton::primary && button->pressed
         && !chrome.name_box_rect.contains(pointer))
        || (key != nullptr && key->key.is(NamedKey::escape) && !key->composing && key->state_code() <= 1)) {
        chrome.name_box.reset();
        return;
    }
    chrome.name_box->move_panel_rect(name_box_input_rect(chrome));
    chrome.name_box->handle_event(event, modifiers, scale);
    if (const std::optional<std::string> submitted = chrome.name_box->take_submission()) {
        chrome.name_box.reset();
        go_to_reference(grid, status_message, *submitted);
    }
}

// The open rename label or name box takes every event.
bool open_label_event(ZellixApp& app, automerge::Document& document, const varo_ui::events::Event& event,
                      const Modifiers& modifiers, double scale)
{
    if (app.chrome.tab_rename) {
        DocumentChanges changes{app, document};
        rename_label_event(app.chrome, app.view, changes, event, modifiers, scale);
    } else if (app.chrome.name_box) {
        name_box_event(app.chrome, app.grid, app.persistence.status_message, app.pointer, event, modifiers, scale);
    } else {
        return false;
    }
    app.redraw = true;
    return true;
}

// A secondary press on a tab opens its menu.
bool secondary_press(Chrome& chrome, varo_ui::Point pointer)
{
    if (!chrome.tab_strip_rect.contains(pointer)) {
        return false;
    }
    for (const SheetTabRect& tab : chrome.tab_rects) {
        if (tab.rect.contains(pointer)) {
            open_tab_menu(chrome, tab.index);
            return true;
        }
    }
    return false;
}

} // namespace

std::optional<EditorBeforeHandler> editor_before_handler(const GridView& view)
{
    if (!view.editor) {
        return std::nullopt;
    }
    return EditorBeforeHandler{*view.editor, view.current_range, view.saved_ranges};
}

void commit_pending_edits(GridView& grid, const WorkbookView& view, DocumentChanges& changes,
                          const std::vector<PendingCellEdit>& pending, std::optional<EditorBeforeHandler> before)
{
    say_grid_status_note(grid, changes);
    if (commit_cell_writes(view, changes, pending) || !before) {
        return;
    }
    const bool editor_ended =
        !grid.editor || grid.editor->col != before->editor.col || grid.editor->row != before->editor.row;
    if (!editor_ended) {
        return;
    }
    grid.editor = std::move(before->editor);
    grid.current_range = before->range;
    grid.saved_ranges = std::move(before->saved_ranges);
    end_gesture_if<gesture::Selecting>(grid.gesture);
    grid.needs_redraw = true;
}

namespace {

// A move goes to the gesture the primary button holds. Open menus and the
// panel show hover feedback unless the caret follows the pointer.
bool pointer_move(ZellixApp& app)
{
    if (std::holds_alternative<gesture::CaretDrag>(app.grid.gesture)) {
        set_editor_caret(app.grid, nearest_stop_index(app.chrome, app.pointer.x), true);
        app.redraw = true;
        return true;
    }
    if (app.chrome.any_panel_open()) {
        app.redraw = true;
    }
    if (grid_pointer_move(app.grid, app.pointer.x, app.pointer.y)) {
        app.redraw = true;
        return true;
    }
    return false;
}

// The release ends the gesture; a fill drag that found a target fills it.
void primary_release(ZellixApp& app, automerge::Document& document)
{
    end_pointer_drag(app.grid);
    DocumentChanges changes{app, document};
    fill_selection(app.grid, app.view, changes);
    app.redraw = true;
}

// Where a pointer event happened, in logical units; none for other events.
// Presses carry their own position too: it is the one they act at.
std::optional<varo_ui::Point> pointer_position(const varo_ui::events::Event& event, double scale)
{
    if (const auto* move = std::get_if<varo_ui::events::PointerMove>(&event)) {
        return varo_ui::Point{move->position.x / scale, move->position.y / scale};
    }
    if (const auto* button = std::get_if<PointerButtonEvent>(&event)) {
        return varo_ui::Point{button->position.x / scale, button->position.y / scale};
    }
    return std::nullopt;
}

// The wheel scrolls the grid: pixel deltas as they come, a line 48 units.
void wheel_scroll(GridView& grid, const varo_ui::events::WheelEvent& wheel, double scale)
{
    std::visit(varo_ui::Overloaded{
                   [&](const varo_ui::events::PixelDelta& d) { scroll_by(grid, -d.dx / scale, -d.dy / scale); },
                   [&](const varo_ui::events::LineDelta& d) {
                       scroll_by(grid, double{d.dx} * -48, double{d.dy} * -48);
                   },
               },
               wheel.delta);
}

// A press of the secondary button, or a press or release of the primary.
bool pointer_button(ZellixApp& app, automerge::Document& document, const PointerButtonEvent& button,
                    const Modifiers& modifiers)
{
    if (button.button == PointerButton::secondary) {
        if (!button.pressed || !secondary_press(app.chrome, app.pointer)) {
            return false;
        }
        app.redraw = true;
        return true;
    }
    if (button.button != PointerButton::primary) {
        return false;
    }
    if (button.pressed) {
        return primary_press(app, document, modifiers, std::chrono::steady_clock::now());
    }
    primary_release(app, document);
    return true;
}

} // namespace

bool ZellixApp::handle_event(automerge::Document& document, const varo_ui::events::Event& event,
                             const Modifiers& modifiers, double window_scale)
{
    const double scale = safe_scale(window_scale);
    if (user_action(event)) {
        persistence.status_message_held = false;
    }
    if (const std::optional<varo_ui::Point> position = pointer_position(event, scale)) {
        pointer = *position;
    }
    if (open_label_event(*this, document, event, modifiers, scale)) {
        return true;
    }
    return std::visit(
        varo_ui::Overloaded{
            [&](const varo_ui::events::PointerMove&) { return pointer_move(*this); },
            [&](const varo_ui::events::WheelEvent& wheel) {
                wheel_scroll(grid, wheel, scale);
                redraw = true;
                return true;
            },
            [&](const PointerButtonEvent& button) { return pointer_button(*this, document, button, modifiers); },
            [&](const KeyEvent& key) { return key_input(*this, document, key, modifiers, scale); },
            [&](const varo_ui::events::CompositionEvent&) {
                if (!chrome.palette.is_open()) {
                    return false;
                }
                chrome.palette.handle_event(event, modifiers, scale);
                redraw = true;
                return true;
            },
            [](const auto&) { return false; },
        },
        event);
}

} // namespace zellix
