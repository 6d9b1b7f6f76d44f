#pragma once
// The application's own dispatch of one typed action: the platform applies
// it to the live document inside one transaction, with the action's
// description as context, and the typed-action hooks hear about it.

#include "actions/action_description.hpp"
#include "actions/zellix_action.hpp"
#include "doc/made_cells.hpp"
#include "automerge/document.hpp"
#include "varo_actions/action.hpp"
#include "varo_actions/encoded_action.hpp"
#include "varo_actions/result.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zellix {

// What the application keeps between dispatches; created empty.
struct DispatchState {
    // The heads from just before the first successful dispatch since the
    // report was last taken.
    std::optional<std::vector<automerge::ChangeHash>> pending_report;
    // The last action that succeeded and its kind, kept as it was
    // dispatched and encoded only when asked for (an import's action holds
    // every cell of the file).
    struct KeptAction {
        std::string kind;
        ZellixAction action;

        bool operator==(const KeptAction&) const = default;
    };
    std::optional<KeptAction> last_action;
    // When the last action imported sheets: what it made, and the heads it
    // left the document at.
    struct MadeByImport {
        MadeCells sheets;
        std::vector<automerge::ChangeHash> heads;

        bool operator==(const MadeByImport&) const = default;
    };
    std::optional<MadeByImport> last_import;
};

// Moves the pending report out, leaving none.
std::optional<std::vector<automerge::ChangeHash>> take_dispatch_report(DispatchState& state);

// The encoded form of the last action that succeeded, when there is one.
std::optional<varo_actions::action::EncodedAction> last_encoded_action(const DispatchState& state);

// Has the platform apply `action` under `kind` as a DocumentAction, encoded
// first when an observer follows the thread's typed actions. On success the
// state keeps the earliest unreported heads, this action and what an import
// made. A refused action, or one the observer's encoding fails on, changes
// neither the document nor the state and returns its error.
varo_actions::Result<void> dispatch_bound_action(DispatchState& state, automerge::Document& document,
                                                 std::string_view kind, ZellixAction action,
                                                 const ActionDescription& description);

} // namespace zellix
