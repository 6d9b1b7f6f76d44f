#pragma once

#include "actions/json_read_error.hpp"
#include "actions/locale.hpp"
#include "base/expected.hpp"

#include <nlohmann/json.hpp>

namespace zellix {

// Reads the user's "locale" setting from its parsed JSON value: an object of
// the four fields (any order, unknown members skipped) or an array of them in
// declared order. Each value is its name as a string, or {"Name":null}.
// The error has no position.
Expected<Locale, JsonReadError> locale_from_value(nlohmann::json value);

// The setting, or the whole default Locale when the value is null or cannot
// be read; a partly valid setting never yields a partly default Locale.
Locale locale_or_default(nlohmann::json value);

} // namespace zellix
