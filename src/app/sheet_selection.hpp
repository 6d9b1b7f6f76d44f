#pragma once
// Switching the active sheet.

#include "app/zellix_app.hpp"

#include <cstdint>

namespace zellix {

// Commits an open cell editor, then makes the sheet at `index` (clamped to
// the document's sheets) active, selects A1, refreshes and says so:
// "Sheet: {name}". False, with nothing switched, when the editor's commit
// was refused (the editor stays open with the refusal shown).
bool select_sheet(ZellixApp& app, automerge::Document& document, std::uint64_t index);

} // namespace zellix
