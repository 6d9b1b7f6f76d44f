#pragma once
// The steps of the per-frame update (ZellixApp::poll runs them in order).

#include "app/zellix_app.hpp"

#include <string_view>

namespace zellix {

// The one-time start of the load worker (in screenshot mode the sample
// workbook opens at once). A failure to start opens an empty workbook, its
// text held on the status line.
void start_workbook_load(PersistenceState& persistence, WorkbookView& view, GridView& grid,
                         automerge::Document& document);

// Carries out the reveal an operation left: the sheet, then the cell.
void take_pending_reveal(ZellixApp& app, automerge::Document& document);

// Notes the active cell's format and composes the status line from it and
// the status message; a changed, non-empty line pokes the bubble.
void update_status_line(WorkbookView& view, const GridView& grid, std::string_view status_message,
                        StatusDisplay& status);

} // namespace zellix
