#pragma once
// Changes to cell contents made in the grid: the commit of edited cells as
// one SetCells action with typed input, and the three fill commands (the
// fill handle, Fill down, Fill right). Each reads the grid and the workbook
// view it is given, has the document take one action for the active sheet
// through `DocumentChanges` and refreshes at once; a refused one shows the
// refusal and changes nothing else. A command whose cells would exceed what
// one action holds is refused with a status text before anything is built.

#include "app/document_changes.hpp"
#include "app/workbook_view.hpp"
#include "fill/fill_series.hpp"
#include "grid/grid_records.hpp"
#include "grid/grid_view.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace zellix {

// Each edit typed as keyboard input with the view's effective currency (an
// empty text clears the cell), written to the view's active sheet; nothing
// is dispatched when the list is empty.
// Returns false when the document refused them (the refusal is shown).
bool commit_cell_writes(const WorkbookView& view, DocumentChanges& changes,
                        const std::vector<PendingCellEdit>& pending);
// Commits the grid's open cell editor, as a command that leaves the cell
// must first: true when it is closed now (or none was open); when the
// commit is refused the editor stays open with its text and the refusal is
// shown.
bool commit_open_editor(GridView& grid, const WorkbookView& view, DocumentChanges& changes);
// Carries out the fill-handle drag that just ended, if any: a series down
// or right from the source over the target, which is then selected with
// the source; status "Filled {range}".
void fill_selection(GridView& grid, const WorkbookView& view, DocumentChanges& changes);
// Copies the top row of the selection into the rows below it (the left
// column into the columns right of it), moving relative references.
void fill_down(GridView& grid, const WorkbookView& view, DocumentChanges& changes);
void fill_right(GridView& grid, const WorkbookView& view, DocumentChanges& changes);
// A cell of the grid's caches as a source of a series.
FillSource cell_snapshot(const GridView& grid, std::uint32_t col, std::uint32_t row);
// Puts the status text the grid left (a refused edit) on the status line,
// when it left one.
void say_grid_status_note(GridView& grid, DocumentChanges& changes);

} // namespace zellix
