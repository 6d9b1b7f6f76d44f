#pragma once
// Applying one action to the workbook document.

#include "actions/zellix_action.hpp"
#include "doc/made_cells.hpp"
#include "automerge/document.hpp"
#include "varo_actions/result.hpp"

namespace zellix {

// Validates the whole action against the document as it stands, then
// writes it through `tx`. A refusal (ActionError::Refused with one
// lower-case text, the first failing check's) comes before any write, so a
// refused action leaves the transaction with nothing pending: the document
// and its heads stay exactly as they were. With `made`, an import notes
// there what it made.
varo_actions::Result<void> apply_action(const ZellixAction& action, automerge::Transaction& tx,
                                        MadeCells* made = nullptr);

} // namespace zellix
