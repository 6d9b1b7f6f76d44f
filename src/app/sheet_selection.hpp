#pragma once
// Switching the active sheet.

#include "app/document_changes.hpp"
#include "app/workbook_view.hpp"
#include "grid/grid_view.hpp"

#include <cstdint>

namespace zellix {

// Commits the grid's open cell editor, then makes the sheet at `index`
// (clamped to the document's sheets) the view's active one, selects A1,
// refreshes and says so: "Sheet: {name}". False, with nothing switched,
// when the editor's commit was refused (the editor stays open with the
// refusal shown).
bool select_sheet(GridView& grid, WorkbookView& view, DocumentChanges& changes, std::uint64_t index);

} // namespace zellix
