#include "varo_actions/bound_dispatch.hpp"

#include <utility>

namespace varo_actions::bound_dispatch {
namespace {

struct ThreadState {
    std::shared_ptr<TypedActionObserver> observer;
    // The action whose before-record was handed out and not yet reported.
    std::optional<action::EncodedAction> awaiting_report;
};

ThreadState& thread_state()
{
    thread_local ThreadState state;
    return state;
}

} // namespace

std::shared_ptr<TypedActionObserver> install_typed_action_observer(std::shared_ptr<TypedActionObserver> observer)
{
    ThreadState& state = thread_state();
    state.awaiting_report.reset();
    return std::exchange(state.observer, std::move(observer));
}

bool typed_actions_followed() { return thread_state().observer != nullptr; }

std::optional<Heads> typed_action_before(const automerge::Document& document,
                                         const action::EncodedAction& encoded)
{
    ThreadState& state = thread_state();
    // A record handed out for an action that then failed is never reported.
    state.awaiting_report.reset();
    if (!state.observer || !state.observer->wants(encoded)) {
        return std::nullopt;
    }
    state.awaiting_report = encoded;
    return document.heads();
}

void report_typed_action(const automerge::Document& /*document*/, const Heads& before, const Heads& after)
{
    ThreadState& state = thread_state();
    if (!state.awaiting_report) {
        return;
    }
    const action::EncodedAction encoded = std::move(*state.awaiting_report);
    state.awaiting_report.reset();
    if (state.observer) {
        // Keep the observer alive through the call even if it uninstalls itself.
        const std::shared_ptr<TypedActionObserver> observer = state.observer;
        observer->on_typed_action(encoded, before, after);
    }
}

} // namespace varo_actions::bound_dispatch
