/*
 * Dispatches a typed action through the platform, wrapped in a DocumentAction, and records the
 * outcome in DispatchState. When an observer follows typed actions, the action is encoded and
 * dispatched between the before and report hooks. Otherwise it is applied unrecorded. Both paths
 * give the heads from before the change. On success the state keeps the earliest unreported heads,
 * the last action (encoded only when last_encoded_action asks), and, for an import, what it made
 * with the heads it left.
 */
#include "doc/bound_action_dispatch.hpp"

#include "actions/action_encoding.hpp"
#include "doc/document_action.hpp"
#include "varo_actions/bound_dispatch.hpp"
#include "varo_actions/executor.hpp"

#include <cstdint>
#include <utility>

namespace zellix {

namespace {

using Heads = std::vector<automerge::ChangeHash>;

// The executor takes the acting actor as a byte vector, so the document's own actor id is copied
// into one.
std::vector<std::uint8_t> own_actor(const automerge::Document& document)
{
    const std::span<const std::uint8_t> bytes = document.actor().bytes();
    return {bytes.begin(), bytes.end()};
}

// The platform's dispatch of the encoded action with the typed-action hooks
// around it. Gives the heads from before the action.
varo_actions::Result<Heads> dispatch_followed(automerge::Document& document,
                                              const varo_actions::action::EncodedAction& encoded,
                                              varo_actions::action::Action& object,
                                              const ActionDescription& description)
{
    const std::optional<varo_actions::bound_dispatch::Heads> before_record =
        varo_actions::bound_dispatch::typed_action_before(document, encoded);
    // The hook's record, when it gives one, serves as the before-heads; otherwise the current
    // heads are taken before dispatch.
    Heads heads_before = before_record ? *before_record : document.heads();
    {
        varo_actions::executor::LocalTransport transport;
        const varo_actions::Result<varo_actions::executor::DispatchReport> report =
            varo_actions::executor::dispatch_by_with_context(document, object, encoded, transport,
                                                             own_actor(document), description);
        // A failed dispatch returns before report_typed_action, so the hook hears nothing of it.
        if (!report.ok()) {
            return report.error();
        }
    } // the platform's report and its transport are released unread

    // The hook gets the before record and the heads the dispatch left.
    if (before_record) {
        varo_actions::bound_dispatch::report_typed_action(document, *before_record, document.heads());
    }
    return heads_before;
}

// The same change when nobody follows the thread's typed actions: nothing
// reads an encoded form, so none is made.
varo_actions::Result<Heads> dispatch_unfollowed(automerge::Document& document, varo_actions::action::Action& object,
                                                const ActionDescription& description)
{
    varo_actions::Result<varo_actions::executor::DispatchReport> report =
        varo_actions::executor::apply_unrecorded(document, object, own_actor(document), description);
    if (!report.ok()) {
        return report.error();
    }
    return std::move(report.value().heads_before);
}

} // namespace

std::optional<std::vector<automerge::ChangeHash>> take_dispatch_report(DispatchState& state)
{
    // The pending heads are handed over and cleared, so the next successful dispatch starts a
    // fresh report.
    return std::exchange(state.pending_report, std::nullopt);
}

std::optional<varo_actions::action::EncodedAction> last_encoded_action(const DispatchState& state)
{
    if (!state.last_action) {
        return std::nullopt;
    }
    // The action is encoded again on every call; an encoding failure gives none.
    varo_actions::Result<EncodedAction> encoded = encode_action(state.last_action->kind, state.last_action->action);
    if (!encoded.ok()) {
        return std::nullopt;
    }
    return std::move(encoded).value();
}

varo_actions::Result<void> dispatch_bound_action(DispatchState& state, automerge::Document& document,
                                                 std::string_view kind, ZellixAction action,
                                                 const ActionDescription& description)
{
    DocumentAction object(std::move(action));
    // The lambda is invoked at once so that both paths give one Result of before-heads.
    varo_actions::Result<Heads> heads_before = [&]() -> varo_actions::Result<Heads> {
        if (!varo_actions::bound_dispatch::typed_actions_followed()) {
            return dispatch_unfollowed(document, object, description);
        }
        varo_actions::Result<EncodedAction> encoded = encode_action(kind, object.action());
        if (!encoded.ok()) {
            return encoded.error();
        }
        return dispatch_followed(document, encoded.value(), object, description);
    }();
    if (!heads_before.ok()) {
        return heads_before.error();
    }
    // This is set only when empty: after dispatching A then B without a take, the report holds the
    // heads from before A.
    if (!state.pending_report) {
        state.pending_report = std::move(heads_before).value();
    }
    // The action's variant is read here, before take_action moves the action out. Any other action
    // clears last_import, so it only ever describes the latest dispatch.
    if (std::holds_alternative<ZellixAction::ImportSheets>(object.action().value)) {
        state.last_import = DispatchState::MadeByImport{std::move(object).take_made(), document.heads()};
    } else {
        state.last_import.reset();
    }
    state.last_action = DispatchState::KeptAction{std::string(kind), std::move(object).take_action()};
    return {};
}

} // namespace zellix
