#pragma once
// Moving the selection of the sheet view.

#include "grid/grid_view.hpp"

#include <cstdint>

namespace zellix {

// Selects one cell: the extent grows to keep 4 columns right of and 8 rows
// below it, saved ranges and any open editor are dropped without
// committing, and the view scrolls the cell into sight.
void select_cell(GridView& view, std::uint32_t col, std::uint32_t row);

} // namespace zellix
