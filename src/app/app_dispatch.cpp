#include "app/zellix_app.hpp"

#include "actions/action_description.hpp"

#include <utility>

namespace zellix {

namespace {

constexpr std::string_view action_kind = "zellix.action";

} // namespace

varo_actions::Result<void> dispatch_action(DispatchState& dispatch, automerge::Document& document,
                                           ZellixAction action)
{
    const ActionDescription description = describe_action(action);
    return dispatch_bound_action(dispatch, document, action_kind, std::move(action), description);
}

varo_actions::Result<void> dispatch_action(ZellixApp& app, automerge::Document& document, ZellixAction action)
{
    return dispatch_action(app.dispatch_state, document, std::move(action));
}

bool dispatch_or_report(ZellixApp& app, automerge::Document& document, ZellixAction action)
{
    varo_actions::Result<void> outcome = dispatch_action(app, document, std::move(action));
    if (outcome.ok()) {
        return true;
    }
    app.persistence.status_message = outcome.error().display_text();
    app.redraw = true;
    return false;
}

} // namespace zellix
