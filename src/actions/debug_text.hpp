#pragma once

#include "actions/action_records.hpp"
#include "actions/zellix_action.hpp"
#include "actions/zellix_operation.hpp"

#include <string>

namespace zellix {

// Diagnostic texts: the variant or record name followed by its fields in
// declared order, e.g. DeleteSheet { idx: 3, sheet_id: "..." }.
std::string debug_text(const ZellixAction& action);
std::string debug_text(const ZellixOperation& operation);
std::string debug_text(const CellWrite& write);
std::string debug_text(const FormatWrite& write);
std::string debug_text(const ImportedSheet& sheet);

} // namespace zellix
