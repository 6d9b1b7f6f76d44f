/*
 * Turns each kind of ActionError into user-facing text by visiting its variant with DisplayText,
 * which has one overload per alternative. Every kind except a refusal gets a prefix naming what
 * failed.
 */
#include "varo_actions/action_error.hpp"

namespace varo_actions::action {
namespace {

struct DisplayText {
    std::string operator()(const ActionError::Automerge& e) const { return "document store error: " + e.message; }
    std::string operator()(const ActionError::UnknownType& e) const
    {
        return "no decoder is registered for action kind " + e.type_id;
    }
    std::string operator()(const ActionError::Decode& e) const
    {
        return "could not decode " + e.type_id + " action: " + e.source;
    }
    std::string operator()(const ActionError::Encode& e) const { return "could not encode action: " + e.message; }
    // A refusal's message is returned with no prefix, so the action's own wording reaches the user
    // unchanged.
    std::string operator()(const ActionError::Refused& e) const { return e.message; }
};

} // namespace

std::string ActionError::display_text() const
{
    return std::visit(DisplayText{}, value_);
}

} // namespace varo_actions::action
