/*
 * Applies actions to the document through the app's shared dispatch state. Each outcome, success
 * or error, reaches the user through the persisted status message, and a redraw is requested;
 * refresh_after_change is a separate step that callers can ask for.
 */
#include "app/zellix_app.hpp"

#include "app/document_changes.hpp"

#include "actions/action_description.hpp"

#include <utility>

namespace zellix {

namespace {

constexpr std::string_view action_kind = "zellix.action";

} // namespace

varo_actions::Result<void> dispatch_action(DispatchState& dispatch, automerge::Document& document,
                                           ZellixAction action)
{
    // Computed before the action is moved into the dispatch.
    const ActionDescription description = describe_action(action);
    return dispatch_bound_action(dispatch, document, action_kind, std::move(action), description);
}

bool DocumentChanges::apply(ZellixAction action)
{
    varo_actions::Result<void> outcome = dispatch_action(app_.dispatch_state, document_, std::move(action));
    if (outcome.ok()) {
        return true;
    }
    // The error becomes the status, and the caller only learns false.
    say(outcome.error().display_text());
    return false;
}

void DocumentChanges::refresh() { refresh_after_change(app_, document_); }

bool DocumentChanges::apply_and_refresh(ZellixAction action)
{
    if (!apply(std::move(action))) {
        return false;
    }
    refresh();
    return true;
}

void DocumentChanges::say(std::string text)
{
    // Setting redraw makes the new status show on the next frame.
    app_.persistence.status_message = std::move(text);
    app_.redraw = true;
}

} // namespace zellix
