#pragma once

#include "actions/json_read_error.hpp"
#include "actions/zellix_action.hpp"
#include "base/expected.hpp"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace zellix {

// The action's compact JSON text: {"Variant":{fields in declared order}}.
// Cannot fail.
std::string write_action_json(const ZellixAction& action);

// The same structure as an in-memory JSON value (member order not kept).
nlohmann::json action_to_value(const ZellixAction& action);

// Reads one action from a whole JSON text; white space may surround it.
// Accepts each variant's fields as a map (any order, unknown members
// skipped) or as a sequence (declared order).
Expected<ZellixAction, JsonReadError> deserialize_action(std::string_view json);

} // namespace zellix
