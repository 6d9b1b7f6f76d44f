#pragma once

#include "actions/json_read_error.hpp"
#include "actions/zellix_operation.hpp"
#include "base/expected.hpp"

#include <string>
#include <string_view>

namespace zellix {

// The operation's compact JSON text: "OpenCommandPalette" and
// "ToggleFormulaView" as bare strings, every other variant as
// {"Variant":{fields in declared order}}. Cannot fail.
std::string write_operation_json(const ZellixOperation& operation);

// Reads one operation from a whole JSON text; white space may surround it.
Expected<ZellixOperation, JsonReadError> deserialize_operation(std::string_view json);

} // namespace zellix
