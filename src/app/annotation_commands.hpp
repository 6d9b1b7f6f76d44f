#pragma once
// What the buttons of the chart and comment cards do.

#include "app/chrome.hpp"
#include "app/document_changes.hpp"
#include "app/hit_boxes.hpp"
#include "app/workbook_view.hpp"
#include "grid/grid_view.hpp"

namespace zellix {

// Reveals (selects its cell in the grid), edits (through the palette's
// prompt in the chrome), deletes, replies to or resolves an annotation of
// the view's active sheet, says what it did, and refreshes.
void handle_annotation_action(GridView& grid, const WorkbookView& view, Chrome& chrome, DocumentChanges& changes,
                              AnnotationAction action);

} // namespace zellix
