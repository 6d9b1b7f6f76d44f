#pragma once
// Copy, cut and paste of the active sheet's selected cells: the system
// clipboard carries the values as tab-separated text, the application keeps
// the cells themselves (CellClipboard) for a paste that moves references
// and keeps formats.

#include "app/zellix_app.hpp"

#include <optional>
#include <string>

namespace zellix {

// Copies (or cuts) the selection's bounding block into `clipboard` and the
// system clipboard, and says so in the status message. A cut changes
// nothing until the paste moves the cells.
void copy_selection(const GridView& grid, std::optional<CellClipboard>& clipboard, std::string& status_message,
                    bool cut);

// Pastes at the selection with one SetCells action: the internal clipboard
// when the system clipboard holds nothing or still holds its text, else the
// system clipboard's text.
void paste_clipboard(ZellixApp& app, automerge::Document& document);

} // namespace zellix
