/*
 * Every editing step hands the text to the editing core, which returns an edit; apply_editor_edit
 * applies it and clamps the caret, and edited() then ends point mode and asks for a redraw. The
 * core works in byte offsets, so byte_of_char and char_of_byte translate the character indices
 * that callers use. Committing moves the text into the caller's pending list before the editor is
 * closed, and cancelling just drops it.
 */
#include "grid/cell_editor.hpp"

#include "base/unicode_text.hpp"
#include "doc/action_limits.hpp"
#include "grid/grid_selection.hpp"

#include <algorithm>

namespace zellix {

using varo_ui::text_edit::EditCore;
using varo_ui::text_edit::Motion;

// No text has more scalar values than bytes, so clamping the index to the byte size first loses
// nothing, and it keeps a 64-bit index in range for the cast.
std::size_t byte_of_char(std::string_view text, std::uint64_t index)
{
    return text::byte_offset_of_scalar(text, static_cast<std::size_t>(std::min<std::uint64_t>(index, text.size())));
}

// Counts the scalar values in the bytes before the offset; an offset past the end counts the whole
// text. For example, in "aé" (three bytes), offset 3 gives 2.
std::uint64_t char_of_byte(std::string_view text, std::size_t offset)
{
    return text::scalar_count(text.substr(0, std::min(offset, text.size())));
}

void apply_editor_edit(CellEditor& editor, const varo_ui::text_edit::Edit& edit)
{
    if (edit.changes_nothing()) {
        return;
    }
    varo_ui::text_edit::apply_edit(editor.text, edit);
    // The text may have shrunk, so anchor and caret are pulled back within it before anything
    // reads them.
    editor.core.clamp_to(editor.text);
}

namespace {

// An editing step: point mode ends and the view is drawn again.
void edited(GridView& view)
{
    view.point_ref_start.reset();
    view.needs_redraw = true;
}

// Sets both ends of the selection directly, and the clamp keeps them inside the text; anchor equal
// to caret means nothing is selected.
void place_caret(CellEditor& editor, std::size_t anchor, std::size_t caret)
{
    editor.core.anchor = anchor;
    editor.core.caret = caret;
    editor.core.caret_moved = false;
    editor.core.clamp_to(editor.text);
}

} // namespace

void begin_cell_edit(GridView& view, std::optional<std::string> initial)
{
    const CellAddress cell = active_cell(view);
    CellEditor editor;
    editor.text = initial ? std::move(*initial) : cell_raw_at(view, cell.col, cell.row);
    editor.col = cell.col;
    editor.row = cell.row;
    // Both ends go to the last byte, so the editor opens with the caret at the end and no
    // selection.
    place_caret(editor, editor.text.size(), editor.text.size());
    view.editor = std::move(editor);
    view.point_ref_start.reset();
    end_gesture_if<gesture::Pointing>(view.gesture);
    view.needs_redraw = true;
}

void begin_edit_if_closed(GridView& view)
{
    if (!view.editor) {
        begin_cell_edit(view);
    }
}

bool commit_cell_edit(GridView& view, std::vector<PendingCellEdit>& pending)
{
    if (!view.editor) {
        return true;
    }
    // The limit is checked before the text is moved out, so a rejected text stays whole in the
    // open editor.
    if (view.editor->text.size() > action_limits::cell_input_bytes) {
        view.status_note = "Cell text too long: " + std::to_string(view.editor->text.size())
            + " bytes (a cell holds at most " + std::to_string(action_limits::cell_input_bytes) + ")";
        return false;
    }
    // The text is moved into pending before cancel_cell_edit resets the editor, which would
    // otherwise destroy it.
    pending.push_back({std::move(view.editor->text), view.editor->col, view.editor->row});
    cancel_cell_edit(view);
    return true;
}

void cancel_cell_edit(GridView& view)
{
    view.editor.reset();
    view.point_ref_start.reset();
    end_gesture_if<gesture::Pointing>(view.gesture);
    view.needs_redraw = true;
}

void editor_insert_text(GridView& view, std::string_view text)
{
    if (!view.editor) {
        return;
    }
    CellEditor& editor = *view.editor;
    apply_editor_edit(editor, editor.core.insert(editor.text, text));
    edited(view);
}

void editor_paste(GridView& view, std::string_view text)
{
    std::string flat(text);
    // These are single ASCII bytes and never occur inside a multi-byte UTF-8 sequence, so the
    // byte-wise replacement keeps every other character intact.
    std::replace_if(flat.begin(), flat.end(), [](char c) { return c == '\n' || c == '\r' || c == '\t'; }, ' ');
    editor_insert_text(view, flat);
}

void editor_delete_backward(GridView& view)
{
    if (!view.editor) {
        return;
    }
    CellEditor& editor = *view.editor;
    apply_editor_edit(editor, editor.core.delete_backward(editor.text));
    edited(view);
}

void editor_delete_forward(GridView& view)
{
    if (!view.editor) {
        return;
    }
    CellEditor& editor = *view.editor;
    apply_editor_edit(editor, editor.core.delete_forward(editor.text));
    edited(view);
}

std::optional<std::string> editor_selected_text(const GridView& view)
{
    if (!view.editor) {
        return std::nullopt;
    }
    const varo_ui::text_edit::ByteRange range = view.editor->core.range();
    // An empty selection, or one reaching past the text, has no text to give.
    if (range.start >= range.end || range.end > view.editor->text.size()) {
        return std::nullopt;
    }
    return view.editor->text.substr(range.start, range.end - range.start);
}

std::optional<std::string> editor_cut(GridView& view)
{
    std::optional<std::string> selected = editor_selected_text(view);
    if (selected) {
        // Since a selection is known to exist here, deleting backward removes exactly that
        // selection.
        editor_delete_backward(view);
    }
    return selected;
}

void editor_select_all(GridView& view)
{
    if (!view.editor) {
        return;
    }
    place_caret(*view.editor, 0, view.editor->text.size());
    edited(view);
}

void set_editor_caret(GridView& view, std::uint64_t index, bool extend)
{
    if (!view.editor) {
        return;
    }
    CellEditor& editor = *view.editor;
    const std::size_t caret = byte_of_char(editor.text, index);
    // With extend, the old anchor stays put and the selection runs from it to the new caret.
    place_caret(editor, extend ? editor.core.anchor : caret, caret);
    edited(view);
}

void editor_motion(GridView& view, EditorMotion motion, bool extend)
{
    if (!view.editor) {
        return;
    }
    Motion core_motion = Motion::left;
    switch (motion) {
    case EditorMotion::left:
        core_motion = Motion::left;
        break;
    case EditorMotion::right:
        core_motion = Motion::right;
        break;
    case EditorMotion::line_start:
        core_motion = Motion::home;
        break;
    case EditorMotion::line_end:
        core_motion = Motion::end;
        break;
    }
    // A motion changes only the caret and anchor, not the text, so no edit needs to be applied.
    view.editor->core.motion(view.editor->text, core_motion, extend);
    edited(view);
}

std::optional<std::uint64_t> editor_caret(const GridView& view)
{
    if (!view.editor) {
        return std::nullopt;
    }
    return char_of_byte(view.editor->text, view.editor->core.caret);
}

std::optional<CharRange> editor_selection(const GridView& view)
{
    if (!view.editor) {
        return std::nullopt;
    }
    const varo_ui::text_edit::ByteRange range = view.editor->core.range();
    if (range.start >= range.end) {
        return std::nullopt;
    }
    return CharRange{char_of_byte(view.editor->text, range.start), char_of_byte(view.editor->text, range.end)};
}

bool editing_formula(const GridView& view) { return view.editor && view.editor->text.starts_with('='); }

std::string formula_bar_text(const GridView& view)
{
    const CellAddress cell = active_cell(view);
    // If the editor is open on a cell other than the active one, the bar shows the active cell's
    // stored input instead.
    if (view.editor && view.editor->col == cell.col && view.editor->row == cell.row) {
        return view.editor->text;
    }
    return cell_raw_at(view, cell.col, cell.row);
}

std::optional<std::string> active_formula_body(const GridView& view)
{
    std::string text;
    // Unlike formula_bar_text, an open editor wins here even when it sits on a different cell than
    // the active one.
    if (view.editor) {
        text = view.editor->text;
    } else {
        const CellAddress cell = active_cell(view);
        text = cell_raw_at(view, cell.col, cell.row);
    }
    if (!text.starts_with('=')) {
        return std::nullopt;
    }
    return text.substr(1);
}

} // namespace zellix
