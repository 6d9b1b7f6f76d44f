#pragma once
// What an import made in the store: for each sheet it created, the sheet's
// maps and the map made for each cell it wrote. A reader of the new sheets
// takes their cells from the import's own writes and their maps from here,
// instead of walking them in the store.

#include "automerge/types.hpp"

#include <cstdint>
#include <optional>
#include <vector>

namespace zellix {

struct MadeSheetCells {
    automerge::ObjId sheet_map;
    // None when the sheet wrote no cells: none was asked for.
    std::optional<automerge::ObjId> cells_map;
    // Per cell of the imported sheet, in the action's order: the counter of
    // the id of the map made for it, or 0 for a cell that wrote nothing.
    std::vector<std::uint64_t> cell_maps;
    // The actor of every map made (the transaction's).
    automerge::ActorId actor;

    bool operator==(const MadeSheetCells&) const = default;
};

// One per sheet of the import, in the action's order.
using MadeCells = std::vector<MadeSheetCells>;

} // namespace zellix
