#pragma once
// The File menu's import and export commands.

#include "app/hit_boxes.hpp"
#include "app/zellix_app.hpp"

namespace zellix {

// Opens the file chooser for an import or export command of the File menu
// (its job is applied as soon as its result arrives). False for any other
// command, which is left to the caller.
bool run_file_menu_command(ZellixApp& app, const MenuCommand& command);

} // namespace zellix
