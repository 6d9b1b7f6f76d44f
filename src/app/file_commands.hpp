#pragma once
// The File menu's import and export commands.

#include "app/hit_boxes.hpp"
#include "app/operation_requests.hpp"
#include "app/workbook_view.hpp"

#include <string>

namespace zellix {

// Opens the file chooser for an import or export command of the File menu
// (its job is applied as soon as its result arrives). False for any other
// command, which is left to the caller.
bool run_file_menu_command(OperationRequests& operations, std::string& status_message, const WorkbookView& view,
                           const MenuCommand& command);

} // namespace zellix
