/*
 * Turns pointer presses, moves, releases and keys into changes of a GridView: selection, fill
 * drags, point mode and the cell editor, with scrollbar and header-resize presses handed on. A
 * press picks one gesture and stores it in view.gesture. Moves are dispatched on that gesture, and
 * the release resets it to none, leaving a finished fill in pending_fill. Point mode records in
 * point_ref_start where the inserted reference begins, so a later press or drag cuts the text
 * there and writes the new reference in its place. Leaving the editor for a selection or move
 * commits it first, and a refused commit stops that action; cell edits go onto the caller's
 * pending list.
 */
#include "grid/grid_input.hpp"

#include "base/a1.hpp"
#include "base/unicode_text.hpp"
#include "doc/action_limits.hpp"
#include "grid/cell_editor.hpp"
#include "grid/grid_selection.hpp"
#include "varo_ui/overloaded.hpp"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace zellix {

using namespace grid_metrics;
using varo_ui::Rect;
using varo_ui::events::KeyEvent;
using varo_ui::events::Modifiers;
using varo_ui::events::NamedKey;

// ---------------------------------------------------------------- point mode

bool point_mode_wanted(const GridView& view)
{
    // Point mode needs an open editor on a formula.
    if (!editing_formula(view)) {
        return false;
    }
    // Once a reference has been inserted, further presses keep replacing it, whatever the caret
    // follows.
    if (view.point_ref_start) {
        return true;
    }
    const CellEditor& editor = *view.editor;
    // The caret is clamped so the look-back below stays inside the text. A caret at 0 has nothing
    // before it.
    const std::size_t caret = std::min(editor.core.caret, editor.text.size());
    if (caret == 0) {
        return false;
    }
    // The caret sits on a character boundary, so the byte before it ends a
    // character; every trigger is ASCII.
    constexpr std::string_view triggers = "%&(*+,-/:<=>^";
    return triggers.find(editor.text[caret - 1]) != std::string_view::npos;
}

namespace {

// Cuts the editor text at character `start` (its end when shorter) and puts
// the caret there.
void cut_at_char(CellEditor& editor, std::uint64_t start)
{
    // `start` counts characters, so it becomes a byte offset first. Everything after it goes,
    // including any text past the caret, and setting anchor equal to caret collapses any
    // selection.
    const std::size_t byte = byte_of_char(editor.text, start);
    editor.text.resize(byte);
    editor.core.anchor = byte;
    editor.core.caret = byte;
    editor.core.caret_moved = false;
    editor.core.clamp_to(editor.text);
}

void insert_reference(GridView& view, std::uint32_t col, std::uint32_t row, bool drag)
{
    if (!view.editor) {
        return;
    }
    CellEditor& editor = *view.editor;
    // With a reference already pointed at, it and all text after it are cut and the new name goes
    // at its start. Otherwise the new name goes at the caret, whose character index is kept as the
    // start for the next press or drag.
    std::uint64_t start = 0;
    if (view.point_ref_start) {
        start = *view.point_ref_start;
        cut_at_char(editor, start);
    } else {
        start = char_of_byte(editor.text, editor.core.caret);
    }
    apply_editor_edit(editor, editor.core.insert(editor.text, format_a1(col, row)));
    view.point_ref_start = start;
    // A drag press enters Pointing, so moves widen the reference to a range. The no-drag form ends
    // a Pointing gesture if one is running.
    if (drag) {
        view.gesture = gesture::Pointing{col, row};
    } else {
        end_gesture_if<gesture::Pointing>(view.gesture);
    }
    view.needs_redraw = true;
}

} // namespace

void point_insert_reference(GridView& view, std::uint32_t col, std::uint32_t row)
{
    insert_reference(view, col, row, true);
}

void point_insert_reference_no_drag(GridView& view, std::uint32_t col, std::uint32_t row)
{
    insert_reference(view, col, row, false);
}

// ---------------------------------------------------------------- fill drag

std::optional<CellRange> fill_drag_target(const CellRange& source, std::uint32_t col, std::uint32_t row)
{
    // Offsets from the source's far corner are computed in 64 bits, so a cell left of or above it
    // gives a negative value instead of wrapping.
    const std::int64_t dx = std::int64_t{col} - source.c1;
    const std::int64_t dy = std::int64_t{row} - source.r1;
    if (dx <= 0 && dy <= 0) {
        return std::nullopt;
    }
    // Down wins ties. For source A1:B2 (columns and rows 0..1), column 2, row 3 gives dx 1, dy 2
    // and fills rows 2..3 of columns 0..1. Column 3, row 2 gives dx 2, dy 1 and fills columns 2..3
    // of rows 0..1.
    if (dy >= 1 && dy >= dx) {
        return CellRange{source.c0, source.r1 + 1, source.c1, row};
    }
    // This also covers a cell right of the far corner but not below it; the fill goes right over
    // the source's rows.
    return CellRange{source.c1 + 1, source.r0, col, source.r1};
}

void fill_to_cell(GridView& view, std::uint32_t col, std::uint32_t row)
{
    // The target is computed by the release, so this path shares it with a real drag.
    view.gesture = gesture::FillDrag{normalized_range(view.current_range), col, row};
    end_pointer_drag(view);
}

// ---------------------------------------------------------------- pointer

namespace {

// Where a press on a header or a cell puts the anchor: with add-range the
// current range is kept as a saved one; without add-range and extend the
// saved ranges go; with extend alone the anchor stays.
enum class AnchorRule { add, replace, keep };

AnchorRule anchor_rule(bool extend, bool add_range)
{
    // Add-range wins over extend when both are held.
    if (add_range) {
        return AnchorRule::add;
    }
    return extend ? AnchorRule::keep : AnchorRule::replace;
}

void apply_anchor_rule(GridView& view, AnchorRule rule)
{
    switch (rule) {
    case AnchorRule::add:
        view.saved_ranges.push_back(view.current_range);
        break;
    case AnchorRule::replace:
        view.saved_ranges.clear();
        break;
    case AnchorRule::keep:
        break;
    }
}

std::uint32_t last_of(std::uint32_t extent) { return extent == 0 ? 0 : extent - 1; }

// Half-open on the far sides; `reach` widens every side alike.
bool near_rect(const Rect& r, double x, double y, double reach)
{
    return x >= r.x0 - reach && x < r.x1 + reach && y >= r.y0 - reach && y < r.y1 + reach;
}

// What a press on a column header, a row header or a cell selects: the
// range a plain press makes, and whether extend keeps the anchor's column
// and row (the far end of a whole column or row is set whatever the rule).
struct SelectPress {
    SelectionRange range;
    bool keep_anchor_col = true;
    bool keep_anchor_row = true;
};

std::optional<SelectPress> select_press_at(const GridView& view, double x, double y)
{
    const Rect& g = view.grid_rect;
    const double header_x = g.x0 + header_width * view.scale;
    const double header_y = g.y0 + header_height * view.scale;
    // This is the column header band right of the row headers. The column is found by testing one
    // pixel below the header line, so the horizontal scroll applies. With extend, the anchor keeps
    // its column and only its row moves, so the range covers every row from the anchor's column to
    // the pressed one.
    if (y >= g.y0 && y < header_y && x >= header_x) {
        const GridHit hit = hit_test_cell(view, x, header_y + 1);
        if (hit.found == 0) {
            return std::nullopt;
        }
        return SelectPress{{hit.col, last_of(view.extent_rows), hit.col, 0}, true, false};
    }
    // This is the row header band below the column headers, mirroring the column case with rows
    // and columns swapped.
    if (x >= g.x0 && x < header_x && y >= header_y) {
        const GridHit hit = hit_test_cell(view, header_x + 1, y);
        if (hit.found == 0) {
            return std::nullopt;
        }
        return SelectPress{{last_of(view.extent_cols), hit.row, 0, hit.row}, false, true};
    }
    // Anything else, including the corner where both headers meet, is tested as a cell; a point
    // outside the cell area finds none.
    const GridHit hit = hit_test_cell(view, x, y);
    if (hit.found == 0) {
        return std::nullopt;
    }
    return SelectPress{SelectionRange::cell(hit.col, hit.row)};
}

// Commits the editor (a refused commit ends the press there), then places
// the range's corners by the rule and starts selecting.
void start_selecting(GridView& view, const SelectPress& press, AnchorRule rule, std::vector<PendingCellEdit>& pending)
{
    // A refused commit leaves the selection, the saved ranges and the gesture as they were.
    if (!commit_cell_edit(view, pending)) {
        return;
    }
    apply_anchor_rule(view, rule);
    const bool keep = rule == AnchorRule::keep;
    // Under keep, the anchor moves only on the axes the press does not keep.
    if (!keep || !press.keep_anchor_col) {
        view.current_range.anchor_col = press.range.anchor_col;
    }
    if (!keep || !press.keep_anchor_row) {
        view.current_range.anchor_row = press.range.anchor_row;
    }
    view.current_range.active_col = press.range.active_col;
    view.current_range.active_row = press.range.active_row;
    view.gesture = gesture::Selecting{};
    view.needs_redraw = true;
}

} // namespace

bool grid_pointer_down(GridView& view, bool extend, bool add_range, std::vector<PendingCellEdit>& pending, double x,
                       double y)
{
    if (!view.grid_rect.contains({x, y})) {
        return false;
    }
    // Scrollbars come first, then point mode, so a press on another cell while typing a formula
    // inserts its name instead of selecting. A press on the edited cell itself falls through and
    // commits like any other press.
    if (scrollbar_press(view, x, y)) {
        return true;
    }
    if (point_mode_wanted(view)) {
        const GridHit hit = hit_test_cell(view, x, y);
        if (hit.found != 0 && !(hit.col == view.editor->col && hit.row == view.editor->row)) {
            point_insert_reference(view, hit.col, hit.row);
            return true;
        }
    }
    if (header_resize_press(view, x, y)) {
        return true;
    }
    if (!extend && !add_range) {
        // The fill handle takes presses within 3 of its square, and only without Shift or the
        // shortcut modifier. A refused commit still consumes the press. The drag starts at the
        // source's own corner, which has no target until the pointer leaves it.
        if (const auto handle = fill_handle_rect(view); handle && near_rect(*handle, x, y, 3)) {
            if (!commit_cell_edit(view, pending)) {
                return true;
            }
            const CellRange source = normalized_range(view.current_range);
            view.gesture = gesture::FillDrag{source, source.c1, source.r1};
            view.needs_redraw = true;
            return true;
        }
    }
    const std::optional<SelectPress> press = select_press_at(view, x, y);
    if (!press) {
        return false;
    }
    start_selecting(view, *press, anchor_rule(extend, add_range), pending);
    return true;
}

namespace {

// Puts the reference from the cell pressed to the cell under the pointer in
// place of the one pointed at before.
void point_drag(GridView& view, const gesture::Pointing& pointing, double x, double y)
{
    const GridHit hit = hit_test_cell(view, x, y);
    // Text changes only when a cell is hit and both the reference start and the editor still
    // exist; a redraw is requested either way.
    if (hit.found != 0 && view.point_ref_start && view.editor) {
        const std::uint32_t c0 = std::min(pointing.start_col, hit.col);
        const std::uint32_t r0 = std::min(pointing.start_row, hit.row);
        const std::uint32_t c1 = std::max(pointing.start_col, hit.col);
        const std::uint32_t r1 = std::max(pointing.start_row, hit.row);
        const bool start_cell = hit.col == pointing.start_col && hit.row == pointing.start_row;
        // The pressed cell and the current one become a range with its top-left first, whichever
        // way the drag goes. Pressing C3 and dragging to A1 writes A1:C3.
        const std::string reference =
            start_cell ? format_a1(hit.col, hit.row) : format_a1(c0, r0) + ":" + format_a1(c1, r1);
        CellEditor& editor = *view.editor;
        cut_at_char(editor, *view.point_ref_start);
        apply_editor_edit(editor, editor.core.insert(editor.text, reference));
    }
    view.needs_redraw = true;
}

void fill_drag(GridView& view, gesture::FillDrag& fill, double x, double y)
{
    const GridHit hit = hit_test_cell(view, x, y);
    // A redraw is requested only when the target cell changes.
    if (hit.found != 0 && (hit.col != fill.col || hit.row != fill.row)) {
        fill.col = hit.col;
        fill.row = hit.row;
        view.needs_redraw = true;
    }
}

void select_drag(GridView& view, double x, double y)
{
    const GridHit hit = hit_test_cell(view, x, y);
    // Only the active corner follows the pointer; the anchor set by the press stays.
    if (hit.found != 0 && (hit.col != view.current_range.active_col || hit.row != view.current_range.active_row)) {
        view.current_range.active_col = hit.col;
        view.current_range.active_row = hit.row;
    }
    view.needs_redraw = true;
}

} // namespace

bool grid_pointer_move(GridView& view, double x, double y)
{
    // Returns whether the move belonged to a gesture. It returns false with no gesture, and for a
    // caret drag.
    return std::visit(varo_ui::Overloaded{
                          [](const gesture::None&) { return false; },
                          [&](const gesture::ThumbDrag& drag) {
                              scrollbar_drag(view, drag, x, y);
                              return true;
                          },
                          [&](gesture::FillDrag& fill) {
                              fill_drag(view, fill, x, y);
                              return true;
                          },
                          [&](const gesture::Pointing& pointing) {
                              point_drag(view, pointing, x, y);
                              return true;
                          },
                          [&](const gesture::Resizing& resize) {
                              resize_drag(view, resize, x, y);
                              return true;
                          },
                          [&](const gesture::Selecting&) {
                              select_drag(view, x, y);
                              return true;
                          },
                          // The caret follows the pointer in the formula bar, which the view does not lay out.
                          [](const gesture::CaretDrag&) { return false; },
                      },
                      view.gesture);
}

void end_pointer_drag(GridView& view)
{
    // The gesture is reset before anything else, so any release ends whatever gesture ran; only a
    // fill drag leaves work behind.
    const PointerGesture ended = std::exchange(view.gesture, gesture::None{});
    const auto* fill = std::get_if<gesture::FillDrag>(&ended);
    if (fill == nullptr) {
        return;
    }
    if (const auto target = fill_drag_target(fill->source, fill->col, fill->row)) {
        view.pending_fill = PendingFill{fill->source, *target};
        // Selects from the source's top-left to the target's far corner. This covers both, since
        // fills go only down or right.
        view.current_range = {fill->source.c0, fill->source.r0, target->c1, target->r1};
        view.needs_redraw = true;
    }
}

bool select_cell_at(GridView& view, double x, double y)
{
    const GridHit hit = hit_test_cell(view, x, y);
    if (hit.found == 0) {
        return false;
    }
    select_cell(view, hit.col, hit.row);
    // The editor is opened after selecting, so it opens on the hit cell.
    begin_cell_edit(view);
    return true;
}

// ---------------------------------------------------------------- keys

namespace {

// Backspace and Delete without an editor: every selected cell cleared, one
// empty edit each, unless the selection holds more cells than one action may.
void clear_selection(GridView& view, std::vector<PendingCellEdit>& pending)
{
    // selected_cells gives nothing when the selection exceeds the limit. A note is then shown and
    // no cell is touched.
    const auto cells = selected_cells(view, action_limits::cells_per_action);
    if (!cells) {
        view.status_note = "Selection too large to clear: " + std::to_string(selected_cell_count(view))
            + " cells (one edit holds at most " + std::to_string(action_limits::cells_per_action) + ")";
        return;
    }
    for (const CellAddress cell : *cells) {
        pending.push_back({std::string(), cell.col, cell.row});
    }
}

// Enter and Tab with an editor: commit, then move; a refused commit keeps
// the editor where it is.
void commit_and_move(GridView& view, std::vector<PendingCellEdit>& pending, int dcol, int drow)
{
    if (commit_cell_edit(view, pending)) {
        // The move after a commit never extends the selection.
        move_active_cell(view, dcol, drow, false);
    }
}

bool insert_event_text(GridView& view, const KeyEvent& event)
{
    // Keys carrying no text are reported as unhandled.
    if (event.text.empty()) {
        return false;
    }
    editor_insert_text(view, event.text);
    return true;
}

bool named_key_with_editor(GridView& view, NamedKey key, const KeyEvent& event, bool shift,
                           std::vector<PendingCellEdit>& pending)
{
    switch (key) {
    case NamedKey::enter:
        commit_and_move(view, pending, 0, 1);
        return true;
    case NamedKey::tab:
        commit_and_move(view, pending, 1, 0);
        return true;
    case NamedKey::space:
        editor_insert_text(view, " ");
        return true;
    case NamedKey::arrow_left:
        editor_motion(view, EditorMotion::left, shift);
        return true;
    case NamedKey::arrow_right:
        editor_motion(view, EditorMotion::right, shift);
        return true;
    case NamedKey::home:
        editor_motion(view, EditorMotion::line_start, shift);
        return true;
    case NamedKey::end:
        editor_motion(view, EditorMotion::line_end, shift);
        return true;
    case NamedKey::backspace:
        editor_delete_backward(view);
        return true;
    case NamedKey::delete_key:
        editor_delete_forward(view);
        return true;
    case NamedKey::escape:
        cancel_cell_edit(view);
        return true;
    // Any other named key types its text, if it has any.
    default:
        return insert_event_text(view, event);
    }
}

bool named_key_without_editor(GridView& view, NamedKey key, const Modifiers& modifiers,
                              std::vector<PendingCellEdit>& pending)
{
    const bool shift = modifiers.shift;
    // The shortcut modifier with an arrow jumps to the edge of the data.
    const bool jump = modifiers.shortcut();
    const auto arrow = [&](int dcol, int drow) {
        if (jump) {
            jump_active_cell(view, dcol, drow, shift);
        } else {
            move_active_cell(view, dcol, drow, shift);
        }
        return true;
    };
    switch (key) {
    case NamedKey::enter:
        // Shift reverses Enter and Tab instead of extending the selection.
        move_active_cell(view, 0, shift ? -1 : 1, false);
        return true;
    case NamedKey::tab:
        move_active_cell(view, shift ? -1 : 1, 0, false);
        return true;
    case NamedKey::arrow_down:
        return arrow(0, 1);
    case NamedKey::arrow_up:
        return arrow(0, -1);
    case NamedKey::arrow_left:
        return arrow(-1, 0);
    case NamedKey::arrow_right:
        return arrow(1, 0);
    case NamedKey::home:
        // Home drops the saved ranges and moves the active cell to column 0. Without Shift, the
        // range collapses onto that cell; with Shift, the anchor stays and the range widens to
        // column 0.
        view.saved_ranges.clear();
        view.current_range.active_col = 0;
        if (!shift) {
            view.current_range.anchor_col = 0;
            view.current_range.anchor_row = view.current_range.active_row;
        }
        ensure_active_visible(view);
        return true;
    case NamedKey::page_down:
        // Paging moves twelve rows, extending the selection with Shift.
        move_active_cell(view, 0, 12, shift);
        return true;
    case NamedKey::page_up:
        move_active_cell(view, 0, -12, shift);
        return true;
    case NamedKey::backspace:
    case NamedKey::delete_key:
        clear_selection(view, pending);
        return true;
    case NamedKey::f2:
        begin_cell_edit(view);
        return true;
    default:
        return false;
    }
}

} // namespace

bool grid_key_input(GridView& view, const KeyEvent& event, const Modifiers& modifiers,
                    std::vector<PendingCellEdit>& pending)
{
    // Events with a state code above 1, and keys arriving during text composition, are not
    // handled.
    if (event.state_code() > 1 || event.composing) {
        return false;
    }
    bool handled = false;
    if (const NamedKey* key = event.key.named_key()) {
        handled = view.editor ? named_key_with_editor(view, *key, event, modifiers.shift, pending)
                              : named_key_without_editor(view, *key, modifiers, pending);
    } else if (const std::string* character = event.key.character()) {
        // The event's text is preferred over the key's character when present.
        const std::string& typed = event.text.empty() ? *character : event.text;
        if (view.editor) {
            editor_insert_text(view, typed);
            handled = true;
        } else if (!modifiers.control && !modifiers.super && !typed.empty()) {
            begin_cell_edit(view, typed);
            handled = true;
        }
    }
    if (handled) {
        view.needs_redraw = true;
    }
    return handled;
}

} // namespace zellix
