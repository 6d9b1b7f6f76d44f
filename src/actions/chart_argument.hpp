#pragma once

#include "actions/zellix_action.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zellix {

// Reads the argument of the chart "edit" action, "Title | type | source
// range": three parts split at "|" and trimmed; the type "column" or "line"
// in any ASCII case; the range one A1 cell or two joined by ":". Gives the
// `PutChart` that keeps `chart_id`, with its corners ordered (B5:A1 is
// A1:B5), or none when the text does not read.
std::optional<ZellixAction::PutChart> parse_chart_argument(std::uint64_t sheet, std::string_view sheet_id,
                                                            std::string_view chart_id, std::string_view text);

} // namespace zellix
