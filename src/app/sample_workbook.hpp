#pragma once
// The sample workbook of the screenshot scenes: a budget and a sales sheet
// with formulas and formats, and their sample charts and comment thread.

#include "app/document_changes.hpp"
#include "app/status_display.hpp"
#include "app/workbook_view.hpp"

namespace zellix {

// Writes the sheets "Budget" (first) and "Sales" straight into an empty
// document, without actions. Stops at a write the store refuses and returns
// its error (the caller rolls the transaction back).
automerge::Status write_sample_workbook(automerge::Transaction& tx);

// Dispatches two charts and a resolved comment thread with a reply on the
// view's active sheet, refreshes to read them into the caches and says so
// in the status pill.
void add_sample_annotations(const WorkbookView& view, StatusDisplay& status, DocumentChanges& changes);

} // namespace zellix
