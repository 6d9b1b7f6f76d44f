#pragma once
// The application's own dispatch of one typed action: the platform applies
// it to the live document inside one transaction, with the action's
// description as context, and the typed-action hooks hear about it.

#include "actions/action_description.hpp"
#include "actions/zellix_action.hpp"
#include "automerge/document.hpp"
#include "varo_actions/action.hpp"
#include "varo_actions/encoded_action.hpp"
#include "varo_actions/result.hpp"

#include <optional>
#include <string_view>
#include <vector>

namespace zellix {

// What the application keeps between dispatches; created empty.
struct DispatchState {
    // The heads from just before the first successful dispatch since the
    // report was last taken.
    std::optional<std::vector<automerge::ChangeHash>> pending_report;
    // The encoded form of the last action that succeeded.
    std::optional<varo_actions::action::EncodedAction> last_encoded_action;
};

// Moves the pending report out, leaving none.
std::optional<std::vector<automerge::ChangeHash>> take_dispatch_report(DispatchState& state);

// Encodes `action` under `kind` and has the platform apply it as a
// DocumentAction. On success the state keeps the earliest unreported heads
// and this action's encoded form; an action that cannot be encoded, or that
// is refused, changes neither the document nor the state and returns its
// error.
varo_actions::Result<void> dispatch_bound_action(DispatchState& state, automerge::Document& document,
                                                 std::string_view kind, ZellixAction action,
                                                 const ActionDescription& description);

// The same road for an action object already in hand and its encoded form.
varo_actions::Result<void> dispatch_bound_object(DispatchState& state, automerge::Document& document,
                                                 const varo_actions::action::EncodedAction& encoded,
                                                 varo_actions::action::Action& object,
                                                 const ActionDescription& description);

} // namespace zellix
