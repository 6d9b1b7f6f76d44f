#pragma once
// The sheet view under the user's hands: presses, drags and releases of the
// pointer, keys, point mode (clicking cells into a formula being typed) and
// the fill-handle drag. Handlers return whether they handled the event; the
// caller draws again when they did. Edited cells are appended to the list
// the caller hands in, which it commits right after; a finished fill drag
// waits in the view's `pending_fill`.

#include "grid/grid_view.hpp"
#include "varo_ui/events.hpp"

#include <cstdint>
#include <optional>
#include <vector>

namespace zellix {

// A press at (x, y): scrollbars, point mode, header borders, the fill
// handle, column and row headers, then cells. `extend` is Shift,
// `add_range` the shortcut modifier.
bool grid_pointer_down(GridView& view, bool extend, bool add_range, std::vector<PendingCellEdit>& pending, double x,
                       double y);
bool grid_pointer_move(GridView& view, double x, double y);
// The release: ends drags and resizes; a fill drag that found a target
// leaves `pending_fill` and selects source and target together.
void end_pointer_drag(GridView& view);
bool grid_key_input(GridView& view, const varo_ui::events::KeyEvent& event, const varo_ui::events::Modifiers& modifiers,
                    std::vector<PendingCellEdit>& pending);
// A double click: selects the cell under the point and opens the editor on
// it with its raw input; false when no cell lies there.
bool select_cell_at(GridView& view, double x, double y);

// Where a fill drag of `source` to the cell (col, row) goes: down when the
// cell lies at least one row below the source and no further right than
// down, else right; none when the cell lies inside, above or left of the
// source's far corner. There are no fills up or left.
std::optional<CellRange> fill_drag_target(const CellRange& source, std::uint32_t col, std::uint32_t row);
// As if the fill handle of the current range had been dragged to the cell
// and released.
void fill_to_cell(GridView& view, std::uint32_t col, std::uint32_t row);

// Point mode: puts the cell's A1 name into the formula being edited, at the
// caret, or in place of the reference pointed at before (and all after it).
void point_insert_reference(GridView& view, std::uint32_t col, std::uint32_t row);
void point_insert_reference_no_drag(GridView& view, std::uint32_t col, std::uint32_t row);
// Whether a press should point: a formula is being edited and point mode is
// on or the character before the caret is an operator, "(", "," or ":".
bool point_mode_wanted(const GridView& view);

} // namespace zellix
