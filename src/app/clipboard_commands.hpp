#pragma once
// Copy, cut and paste of the active sheet's selected cells: the system
// clipboard carries the values as tab-separated text, the application keeps
// the cells themselves (CellClipboard) for a paste that moves references
// and keeps formats.

#include "app/document_changes.hpp"
#include "app/workbook_view.hpp"
#include "grid/grid_view.hpp"
#include "interchange/cell_clipboard.hpp"

#include <optional>
#include <string>

namespace zellix {

// Copies (or cuts) the selection's bounding block into `clipboard` and the
// system clipboard, and says so in the status message. A cut changes
// nothing until the paste moves the cells.
void copy_selection(const GridView& grid, std::optional<CellClipboard>& clipboard, std::string& status_message,
                    bool cut);

// Pastes at the grid's selection with one SetCells action for the view's
// active sheet, then refreshes: the internal `clipboard` (emptied after a
// cut is pasted) when the system clipboard holds nothing or still holds its
// text, else the system clipboard's text typed with the view's currency.
// A refusal or an empty clipboard is said on the status line.
void paste_clipboard(GridView& grid, const WorkbookView& view, std::optional<CellClipboard>& clipboard,
                     DocumentChanges& changes);

} // namespace zellix
