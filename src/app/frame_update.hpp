#pragma once
// The steps of the per-frame update (ZellixApp::poll runs them in order).

#include "app/document_changes.hpp"
#include "app/operation_requests.hpp"
#include "app/status_display.hpp"
#include "app/workbook_view.hpp"
#include "doc/persistence_state.hpp"
#include "grid/grid_view.hpp"

#include <string_view>

namespace zellix {

// The one-time start of the load worker (in screenshot mode the sample
// workbook opens at once). A failure to start opens an empty workbook, its
// text held on the status line.
void start_workbook_load(PersistenceState& persistence, WorkbookView& view, GridView& grid,
                         automerge::Document& document);

// Carries out the reveal an operation left: the sheet (as `select_sheet`
// switches to it), then the cell, and says where it went; a sheet the
// document no longer holds is said instead.
void take_pending_reveal(OperationRequests& operations, GridView& grid, WorkbookView& view, DocumentChanges& changes);

// Notes the active cell's format and composes the status line from it and
// the status message; a changed, non-empty line pokes the bubble.
void update_status_line(WorkbookView& view, const GridView& grid, std::string_view status_message,
                        StatusDisplay& status);

} // namespace zellix
