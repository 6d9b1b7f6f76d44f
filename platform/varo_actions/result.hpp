#pragma once

#include "result/result.hpp"
#include "varo_actions/action_error.hpp"

namespace varo_actions {

// A value, or the ActionError in its place; Result<void> is success or the
// error. Any of ActionError's variants converts straight into a failed
// result.
template <typename T>
using Result = platform_result::Result<T, action::ActionError>;

} // namespace varo_actions
