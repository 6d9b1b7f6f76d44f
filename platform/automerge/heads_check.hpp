#pragma once
// Checking a loaded document's stored heads against its rebuilt changes.

#include "automerge/change_columns.hpp"
#include "automerge/change_rebuild.hpp"

#include <span>
#include <vector>

namespace automerge::detail {

// The heads of the rebuilt changes (those no other change depends on) must
// be the heads the document stored.
Status check_heads(std::span<const ChangeHash> stored, const ChangeTable& changes,
                   const std::vector<RebuiltChange>& rebuilt);

} // namespace automerge::detail
