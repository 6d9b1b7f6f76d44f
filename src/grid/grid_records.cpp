/*
 * Orders a selection's corners into a rectangle: anchor (5, 1) and active (2, 4) give columns 2 to
 * 5 and rows 1 to 4.
 */
#include "grid/grid_records.hpp"

#include <algorithm>

namespace zellix {

CellRange normalized_range(const SelectionRange& range) noexcept
{
    return {std::min(range.anchor_col, range.active_col), std::min(range.anchor_row, range.active_row),
            std::max(range.anchor_col, range.active_col), std::max(range.anchor_row, range.active_row)};
}

} // namespace zellix
