#include "app/menu_commands.hpp"

namespace zellix {

void run_menu_command(ZellixApp& app, automerge::Document&, const MenuCommand&) { app.redraw = true; }

void toggle_formula_view(ZellixApp& app) { app.redraw = true; }

void layout_menus(ZellixApp&) {}

} // namespace zellix
