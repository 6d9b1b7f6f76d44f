#pragma once
// The steps of the per-frame update (ZellixApp::poll runs them in order).

#include "app/zellix_app.hpp"

namespace zellix {

// The one-time start of the load worker (in screenshot mode the sample
// workbook opens at once). A failure to start opens an empty workbook.
void start_workbook_load(ZellixApp& app, automerge::Document& document);

// Carries out the reveal an operation left: the sheet, then the cell.
void take_pending_reveal(ZellixApp& app, automerge::Document& document);

// Composes the status line; a changed, non-empty line pokes the bubble.
void update_status_line(ZellixApp& app);

} // namespace zellix
