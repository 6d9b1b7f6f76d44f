/*
 * Recomputes a loaded document's heads as the rebuilt changes that no dependency names, then
 * compares them with the stored heads as sorted sets.
 */
#include "automerge/heads_check.hpp"

#include <algorithm>

namespace automerge::detail {

Status check_heads(std::span<const ChangeHash> stored, const ChangeTable& changes,
                   const std::vector<RebuiltChange>& rebuilt)
{
    std::vector<bool> referenced(rebuilt.size(), false);
    for (auto d : changes.deps) {
        referenced[d] = true;
    }
    std::vector<ChangeHash> computed;
    for (std::size_t i = 0; i < rebuilt.size(); ++i) {
        if (!referenced[i]) {
            computed.push_back(rebuilt[i].hash);
        }
    }
    // Both sides are sorted, so the stored order does not matter: stored {b, a} matches computed
    // {a, b}.
    std::sort(computed.begin(), computed.end());
    std::vector<ChangeHash> want(stored.begin(), stored.end());
    std::sort(want.begin(), want.end());
    if (computed != want) {
        return Error{ErrorCode::parse, "mismatching heads: the stored heads are not those of the rebuilt changes"};
    }
    return {};
}

} // namespace automerge::detail
