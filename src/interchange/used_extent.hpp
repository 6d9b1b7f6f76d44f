#pragma once
// The used part of a sheet: the rectangle from A1 to the largest used column
// and the largest used row.

#include "formula/cell_map.hpp"

#include <algorithm>
#include <cstdint>

namespace zellix {

struct UsedExtent {
    std::uint32_t max_col = 0;
    std::uint32_t max_row = 0;

    // The rectangle's rows and columns, and its cells in 64 bits, so the
    // largest positions never wrap.
    std::uint64_t row_count() const noexcept { return std::uint64_t{max_row} + 1; }
    std::uint64_t column_count() const noexcept { return std::uint64_t{max_col} + 1; }
    std::uint64_t dense_cells() const noexcept { return row_count() * column_count(); }

    friend bool operator==(UsedExtent, UsedExtent) = default;
};

// The largest column and the largest row among the map's cells; 0 each for
// an empty map.
template <typename T>
UsedExtent used_extent(const CellMap<T>& cells) noexcept
{
    UsedExtent extent;
    if (cells.empty()) {
        return extent;
    }
    extent.max_row = cells.keys().back().row; // row-major: the last key has the largest row
    for (const CellAddress cell : cells.keys()) {
        extent.max_col = std::max(extent.max_col, cell.col);
    }
    return extent;
}

} // namespace zellix
