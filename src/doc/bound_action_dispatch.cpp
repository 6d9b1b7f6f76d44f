#include "doc/bound_action_dispatch.hpp"

#include "actions/action_encoding.hpp"
#include "doc/document_action.hpp"
#include "varo_actions/bound_dispatch.hpp"
#include "varo_actions/executor.hpp"

#include <cstdint>
#include <utility>

namespace zellix {

std::optional<std::vector<automerge::ChangeHash>> take_dispatch_report(DispatchState& state)
{
    return std::exchange(state.pending_report, std::nullopt);
}

varo_actions::Result<void> dispatch_bound_action(DispatchState& state, automerge::Document& document,
                                                 std::string_view kind, ZellixAction action,
                                                 const ActionDescription& description)
{
    varo_actions::Result<EncodedAction> encoded = encode_action(kind, action);
    if (!encoded.ok()) {
        return encoded.error();
    }
    DocumentAction object(std::move(action));
    return dispatch_bound_object(state, document, encoded.value(), object, description);
}

varo_actions::Result<void> dispatch_bound_object(DispatchState& state, automerge::Document& document,
                                                 const varo_actions::action::EncodedAction& encoded,
                                                 varo_actions::action::Action& object,
                                                 const ActionDescription& description)
{
    const std::optional<varo_actions::bound_dispatch::Heads> before_record =
        varo_actions::bound_dispatch::typed_action_before(document, encoded);
    std::vector<automerge::ChangeHash> heads_before = before_record ? *before_record : document.heads();
    const std::span<const std::uint8_t> actor_bytes = document.actor().bytes();
    const std::vector<std::uint8_t> actor(actor_bytes.begin(), actor_bytes.end());

    {
        varo_actions::executor::LocalTransport transport;
        const varo_actions::Result<varo_actions::executor::DispatchReport> report =
            varo_actions::executor::dispatch_by_with_context(document, object, encoded, transport, actor,
                                                             description);
        if (!report.ok()) {
            return report.error();
        }
    } // the platform's report and its transport are released unread

    if (before_record) {
        varo_actions::bound_dispatch::report_typed_action(document, *before_record, document.heads());
    }
    if (!state.pending_report) {
        state.pending_report = std::move(heads_before);
    }
    state.last_encoded_action = encoded;
    return {};
}

} // namespace zellix
