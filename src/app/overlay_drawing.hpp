#pragma once
// What floats above the grid and the cards: "Opening workbook…", the
// status pill, the open toolbar menu, the document-settings panel, the tab
// menu, the tab being renamed and the command palette, in that order.

#include "app/zellix_app.hpp"

namespace zellix {

// Draws them from the status, the workbook view, the grid's formula view,
// the pointer and the chrome; the pill's hover and the widgets' rectangles
// follow what was drawn.
void draw_overlays(ZellixApp& app, varo_ui::app::DrawContext& context);

} // namespace zellix
