#pragma once
// The last stage of loading a document chunk: its changes join the state.

#include "automerge/change_columns.hpp"
#include "automerge/change_rebuild.hpp"
#include "automerge/doc_state.hpp"

#include <vector>

namespace automerge::detail {

// Records the changes of a document whose ops were built into `state`'s
// empty op set; `source` rebuilds their chunks when asked.
Status install_changes(DocState& state, const ChangeTable& changes, std::vector<RebuiltChange>& rebuilt,
                       const std::shared_ptr<const ChangeSource>& source);

// Applies to `state` the rebuilt changes it lacks, one by one.
Status apply_missing_changes(DocState& state, const ChangeTable& changes, const std::vector<RebuiltChange>& rebuilt);

} // namespace automerge::detail
