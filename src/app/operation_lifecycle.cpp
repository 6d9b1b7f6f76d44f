// The platform's operations: applied at once, or started under the
// operation lifecycle and polled until their outcome.

#include "app/zellix_app.hpp"

namespace zellix {

varo_ui::operation::ApplyResult ZellixApp::apply_operation(automerge::Document&, varo_ui::operation::OperationClass,
                                                           const varo_actions::action::EncodedAction&)
{
    return varo_ui::operation::NotHandled{};
}

varo_ui::operation::StartResult ZellixApp::start_file_operation(automerge::Document&, varo_ui::operation::OperationId,
                                                                varo_ui::operation::OperationClass,
                                                                const varo_actions::action::EncodedAction&)
{
    return varo_ui::operation::NotHandled{};
}

std::optional<varo_ui::operation::OperationOutcome> ZellixApp::poll_operation(varo_ui::operation::OperationId, bool)
{
    return std::nullopt;
}

} // namespace zellix
