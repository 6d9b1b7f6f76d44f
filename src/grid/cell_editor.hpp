#pragma once
// The in-cell editor: a text with a caret and a selection kept by the
// platform's editing core, opened on the active cell and shown both in the
// cell and in the formula bar. Positions handed to and from callers are
// character indices (Unicode scalar values); the core keeps byte offsets.
//
// Every operation does nothing when no editor is open unless it says
// otherwise, and every editing step turns point mode off.

#include "grid/grid_view.hpp"
#include "varo_text_edit/edit_core.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zellix {

// The caret motions the grid offers.
enum class EditorMotion { left, right, line_start, line_end };

// A character range of the editor text, start < end.
struct CharRange {
    std::uint64_t start = 0;
    std::uint64_t end = 0;

    friend bool operator==(const CharRange&, const CharRange&) = default;
};

// Applies an edit the core returned for the editor's current text; an edit
// that changes nothing is ignored.
void apply_editor_edit(CellEditor& editor, const varo_ui::text_edit::Edit& edit);

// Opens the editor on the active cell (dropping any open one) with the
// initial text, or else the cell's raw input; caret at the end.
void begin_cell_edit(GridView& view, std::optional<std::string> initial = std::nullopt);
void begin_edit_if_closed(GridView& view);
// Closes the editor and appends its text and cell to `pending`. A text
// longer than a cell may hold stays in the open editor with a status note
// instead, so nothing typed is lost: false then, true otherwise (also when
// no editor is open).
bool commit_cell_edit(GridView& view, std::vector<PendingCellEdit>& pending);
// Closes the editor without committing.
void cancel_cell_edit(GridView& view);

// Inserts at the caret, replacing the selection.
void editor_insert_text(GridView& view, std::string_view text);
// The same with line feeds, carriage returns and tabs read as spaces.
void editor_paste(GridView& view, std::string_view text);
// Removes the selection, or else the character before (after) the caret.
void editor_delete_backward(GridView& view);
void editor_delete_forward(GridView& view);
std::optional<std::string> editor_selected_text(const GridView& view);
// The selected text, which is then removed; none when nothing is selected.
std::optional<std::string> editor_cut(GridView& view);
void editor_select_all(GridView& view);
// The caret to a character index (clamped to the text); without `extend`
// the anchor goes there too.
void set_editor_caret(GridView& view, std::uint64_t index, bool extend);
void editor_motion(GridView& view, EditorMotion motion, bool extend);

std::optional<std::uint64_t> editor_caret(const GridView& view);
std::optional<CharRange> editor_selection(const GridView& view);
// An editor is open and its text begins with "=".
bool editing_formula(const GridView& view);
// The editor text when the editor is open on the active cell, else the
// active cell's raw input.
std::string formula_bar_text(const GridView& view);
// The formula whose references are highlighted, without its "=": the
// editor's text, or without an editor the active cell's raw input.
std::optional<std::string> active_formula_body(const GridView& view);

// Character index <-> byte offset of a text (clamped to its end).
std::size_t byte_of_char(std::string_view text, std::uint64_t index);
std::uint64_t char_of_byte(std::string_view text, std::size_t offset);

} // namespace zellix
