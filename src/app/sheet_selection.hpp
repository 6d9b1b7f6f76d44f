#pragma once
// Switching the active sheet.

#include "app/zellix_app.hpp"

#include <cstdint>

namespace zellix {

// Makes the sheet at `index` (clamped to the document's sheets) active,
// selects A1, refreshes and says so: "Sheet: {name}".
void select_sheet(ZellixApp& app, automerge::Document& document, std::uint64_t index);

} // namespace zellix
