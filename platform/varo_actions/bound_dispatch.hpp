#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "automerge/document.hpp"
#include "varo_actions/encoded_action.hpp"

// The hooks around an application's own dispatch of a typed action. The
// platform asks before the dispatch whether anyone follows typed actions on
// this thread (an automation session, a recorder); when someone does, it
// hands back the heads before the change, and the application reports the
// heads after it once the action succeeded.
namespace varo_actions::bound_dispatch {

using Heads = std::vector<automerge::ChangeHash>;

// Follows the typed actions dispatched on the thread it is installed on.
class TypedActionObserver {
public:
    virtual ~TypedActionObserver() = default;
    // Whether the observer wants the report of this action.
    virtual bool wants(const action::EncodedAction& encoded) = 0;
    // The action succeeded and moved the document from `before` to `after`.
    virtual void on_typed_action(const action::EncodedAction& encoded, const Heads& before, const Heads& after) = 0;
};

// Installs the observer of the calling thread (none with nullptr) and
// returns the one it replaces.
std::shared_ptr<TypedActionObserver> install_typed_action_observer(std::shared_ptr<TypedActionObserver> observer);

// Whether an observer follows typed actions on the calling thread: when none
// does, a dispatch need not encode its action for the before-record.
bool typed_actions_followed();

// Called before a typed action is dispatched: the document's heads when the
// thread's observer wants the action's report (the before-record), else
// absent.
std::optional<Heads> typed_action_before(const automerge::Document& document,
                                         const action::EncodedAction& encoded);

// Called after a successful dispatch that got a before-record: hands the
// action and both heads to the observer.
void report_typed_action(const automerge::Document& document, const Heads& before, const Heads& after);

} // namespace varo_actions::bound_dispatch
