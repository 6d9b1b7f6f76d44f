#pragma once
// Copy, cut and paste of the active sheet's selected cells: the system
// clipboard carries the values as tab-separated text, the application keeps
// the cells themselves (CellClipboard) for a paste that moves references
// and keeps formats.

#include "app/zellix_app.hpp"

namespace zellix {

// Copies (or cuts) the selection's bounding block. A cut changes nothing
// until the paste moves the cells.
void copy_selection(ZellixApp& app, bool cut);

// Pastes at the selection with one SetCells action: the internal clipboard
// when the system clipboard holds nothing or still holds its text, else the
// system clipboard's text.
void paste_clipboard(ZellixApp& app, automerge::Document& document);

} // namespace zellix
