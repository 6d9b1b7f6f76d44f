#pragma once
// The commands of the window's chrome: toolbar buttons and menu rows, the
// formula view, and the layout of the open menus and panels.

#include "app/hit_boxes.hpp"
#include "app/zellix_app.hpp"

namespace zellix {

// Carries out one toolbar or menu command; always asks for a redraw.
void run_menu_command(ZellixApp& app, automerge::Document& document, const MenuCommand& command);
// Shows formulas instead of results, or results again.
void toggle_formula_view(ZellixApp& app);
// Lays out the open toolbar menu, the document-settings panel and the tab menu.
void layout_menus(ZellixApp& app);

} // namespace zellix
