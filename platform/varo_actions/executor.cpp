/*
 * Runs one action inside one document transaction and reports the heads around it. The public
 * entry points all funnel into apply_as_change, which checks the actor, opens the transaction,
 * applies the action through apply_guarded, and then commits or rolls back. dispatch then adds a
 * record to the transport for each success. apply_unrecorded skips the transport, and
 * dispatch_encoded first turns an encoded action into an action through the registry.
 */
#include "varo_actions/executor.hpp"

#include <algorithm>
#include <chrono>
#include <exception>
#include <string>
#include <utility>

namespace varo_actions::executor {
namespace {

using action::ActionError;

// Whole seconds of wall-clock time, stamped on each change as its commit time.
std::int64_t seconds_since_epoch()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Only exceptions derived from std::exception are turned into an Automerge error; a failed result
// returned by apply passes through as is.
Result<void> apply_guarded(action::Action& action, automerge::Transaction& transaction)
{
    try {
        return action.apply(transaction);
    } catch (const std::exception& error) {
        return ActionError::Automerge{std::string("the action failed while applying: ") + error.what()};
    }
}

Result<DispatchReport> apply_as_change(automerge::Document& document, action::Action& action,
                                       std::span<const std::uint8_t> actor,
                                       const std::optional<context::ActionContext>& context)
{
    const std::span<const std::uint8_t> own_actor = document.actor().bytes();
    // An empty span stands for the document's own actor; any other span must match its bytes
    // exactly.
    if (!actor.empty() && !std::ranges::equal(actor, own_actor)) {
        return ActionError::Automerge{"the dispatch names actor " + automerge::ActorId(actor).to_hex()
                                      + " but the document's actor is " + document.actor().to_hex()};
    }

    DispatchReport report;
    report.heads_before = document.heads();
    {
        automerge::Result<automerge::Transaction> opened = document.transaction();
        if (!opened) {
            return ActionError::Automerge{opened.error().message};
        }
        automerge::Transaction& transaction = *opened;
        if (Result<void> applied = apply_guarded(action, transaction); !applied.ok()) {
            // Rolled back before returning, so none of a failed action's writes stay in the
            // document.
            transaction.rollback();
            return applied.error();
        }
        automerge::CommitOptions options;
        options.time = seconds_since_epoch();
        if (context) {
            // Without a context the change carries no message.
            options.message = context->label;
        }
        report.change = transaction.commit(options);
    }
    report.heads_after = document.heads();
    return report;
}

Result<DispatchReport> dispatch(automerge::Document& document, action::Action& action,
                                const action::EncodedAction& encoded, LocalTransport& transport,
                                std::span<const std::uint8_t> actor,
                                const std::optional<context::ActionContext>& context)
{
    Result<DispatchReport> report = apply_as_change(document, action, actor, context);
    if (report.ok()) {
        // The record holds the document's actor bytes, not the span passed in, so a dispatch with
        // an empty actor is still recorded with a concrete one.
        const std::span<const std::uint8_t> own_actor = document.actor().bytes();
        transport.deliver(DispatchRecord{encoded, std::vector<std::uint8_t>(own_actor.begin(), own_actor.end()),
                                         context, report.value()});
    }
    return report;
}

} // namespace

Result<DispatchReport> dispatch_by(automerge::Document& document, action::Action& action,
                                   const action::EncodedAction& encoded, LocalTransport& transport,
                                   std::span<const std::uint8_t> actor)
{
    return dispatch(document, action, encoded, transport, actor, std::nullopt);
}

Result<DispatchReport> dispatch_by_with_context(automerge::Document& document, action::Action& action,
                                                const action::EncodedAction& encoded, LocalTransport& transport,
                                                std::span<const std::uint8_t> actor,
                                                const context::ActionContext& context)
{
    return dispatch(document, action, encoded, transport, actor, context);
}

Result<DispatchReport> apply_unrecorded(automerge::Document& document, action::Action& action,
                                        std::span<const std::uint8_t> actor, const context::ActionContext& context)
{
    return apply_as_change(document, action, actor, context);
}

Result<DispatchReport> dispatch_encoded(const action::ActionRegistry& registry, automerge::Document& document,
                                        const action::EncodedAction& encoded, LocalTransport& transport,
                                        std::span<const std::uint8_t> actor,
                                        const std::optional<context::ActionContext>& context)
{
    // A decode failure returns before the document or the transport is touched.
    Result<action::ActionPtr> decoded = registry.decode(encoded);
    if (!decoded.ok()) {
        return decoded.error();
    }
    return dispatch(document, *decoded.value(), encoded, transport, actor, context);
}

} // namespace varo_actions::executor
