#pragma once
// The label and resource under which the platform shows an action; it
// travels with the action into the bound dispatch as its action context.

#include "actions/zellix_action.hpp"
#include "varo_actions/context.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace zellix {

// The platform's action context as the program fills it: application id
// and name, label, resource kind, id and label; the other fields stay empty.
using ActionDescription = varo_actions::context::ActionContext;

inline constexpr std::string_view zellix_application_id = "app.zellix.Zellix";
inline constexpr std::string_view zellix_application_name = "Zellix";

// The description of any action; never fails.
ActionDescription describe_action(const ZellixAction& action);

// A cell action: resource "zellix.cell:{sheet_id}:{col}:{row}" shown by the
// cell's A1 name.
ActionDescription cell_target(std::string label, std::string_view sheet_id, std::uint32_t col, std::uint32_t row);
// A range action: resource "zellix.range:{sheet_id}" shown as "{count} cells".
ActionDescription range_target(std::string label, std::string_view sheet_id, std::uint64_t count);

} // namespace zellix
