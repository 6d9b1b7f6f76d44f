/*
 * Runs a handler's shared function, turning a missing function or a thrown std::exception into an
 * Encode error that carries the message.
 */
#include "varo_actions/handler.hpp"

#include <exception>
#include <string>

namespace varo_actions::resource {

HandlerResult Handler::operator()(const params::ActionArgs& args) const
{
    if (!function_) {
        return action::ActionError::Encode{"the action has no handler"};
    }
    try {
        return function_->call(args);
    } catch (const std::exception& error) {
        return action::ActionError::Encode{error.what()};
    }
}

} // namespace varo_actions::resource
