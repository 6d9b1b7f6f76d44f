#pragma once

#include "actions/zellix_action.hpp"
#include "automerge/document.hpp"
#include "doc/action_checks.hpp"

namespace zellix {

// The first phase of applying an action: every check of the action against
// the document as it stands, in the fixed order of its variant, so that the
// first failing check's text is the refusal. Reads only; the document is
// never changed.
ActionCheck validate_action(const automerge::Document& doc, const ZellixAction& action);

} // namespace zellix
