#pragma once

#include "actions/action_records.hpp"
#include "actions/zellix_action.hpp"
#include "doc/made_cells.hpp"
#include "automerge/document.hpp"
#include "varo_actions/result.hpp"

#include <cstdint>
#include <span>

namespace zellix {

// The second phase of applying an action that passed validate_action: its
// writes. The lookups that may still fail ("sheet target no longer exists",
// "sheet insertion anchor no longer matches", "comment thread no longer
// exists", and an insertion that would push content off the grid) refuse
// before the variant's first write. A write the document store refuses ends
// the action with the platform's Automerge error (store_write_error), and
// the platform rolls back the writes made before it.
// With `made`, an import notes there what it made (see MadeCells).
varo_actions::Result<void> write_action(automerge::Transaction& tx, const ZellixAction& action,
                                        MadeCells* made = nullptr);

// Each write in list order: its raw text, then its format when it has one
// (a write without a format leaves the cell's format as it is). Stops at a
// write the store refuses and returns its error.
automerge::Status doc_write_cells(automerge::Transaction& tx, std::uint64_t index, std::span<const CellWrite> writes);

} // namespace zellix
