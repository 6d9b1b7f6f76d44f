#pragma once
// A block of cells 100 columns wide, as the structural-edit benchmarks use
// it: 3 in 10 cells are formulas over the cells below (so there are no
// cycles), the rest numbers and words; every 7th cell has a number format.

#include "bench/doc/document_writes.hpp"

#include "base/a1.hpp"
#include "doc/sheet_cells.hpp"

#include <cstddef>
#include <cstdint>
#include <string>

namespace zellix::bench {

inline constexpr std::uint32_t block_width = 100;

// The text of cell `i` of the block, at (col, row).
inline std::string block_raw(std::size_t i, std::uint32_t col, std::uint32_t row)
{
    if (i % 10 < 3) {
        const std::string below = std::to_string(row + 2);
        return "=" + column_letters(col) + below + "+" + column_letters(col == 0 ? 0 : col - 1) + below + "*2";
    }
    if (i % 2 == 0) {
        return std::to_string((i * 7919) % 100003);
    }
    return "item " + std::to_string(i % 977);
}

// Writes the first `count` cells of the block into the "cells" map, with
// their formats; returns how many are formulas.
inline std::size_t write_formula_block(automerge::Transaction& tx, const automerge::ObjId& cells, std::size_t count)
{
    std::size_t formulas = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const auto col = static_cast<std::uint32_t>(i % block_width);
        const auto row = static_cast<std::uint32_t>(i / block_width);
        const std::string raw = block_raw(i, col, row);
        formulas += raw.front() == '=';
        written(set_cell_raw_in(tx, cells, col, row, raw));
        if (i % 7 == 0) {
            written(set_cell_format_in(tx, cells, col, row, NumberFormat::number()));
        }
    }
    return formulas;
}

} // namespace zellix::bench
