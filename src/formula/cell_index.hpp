#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "formula/cell_map.hpp"

namespace zellix {

// A rectangle of cells with normalised corners: c0 <= c1 and r0 <= r1.
struct RangeBounds {
    std::uint32_t c0 = 0;
    std::uint32_t r0 = 0;
    std::uint32_t c1 = 0;
    std::uint32_t r1 = 0;

    friend bool operator==(const RangeBounds&, const RangeBounds&) = default;
};

// Where the stored cells of one evaluation pass sit. A slot is the index of a
// cell in the sheet's row-major SheetCells, so ascending slots are row-major
// order. Finding a cell costs a direct row lookup (or a binary search on very
// sparse sheets); listing the stored cells of a rectangle costs in proportion
// to the cells found, never to the rectangle's area.
class CellIndex {
public:
    static constexpr std::uint32_t no_slot = UINT32_MAX;

    CellIndex() = default;
    // `keys` sorted in row-major order, unique, fewer than 2^32 - 1 of them.
    explicit CellIndex(std::span<const CellAddress> keys);

    std::uint32_t find(std::uint32_t col, std::uint32_t row) const noexcept;
    CellAddress address(std::uint32_t slot) const noexcept { return keys_[slot]; }

    // Appends the slots of the stored cells inside `bounds` to `out`, in
    // ascending (row-major) order.
    void append_cells_in(const RangeBounds& bounds, std::vector<std::uint32_t>& out);

    // The stored cells of column `col` in rows r0..r1, ascending.
    std::span<const std::uint32_t> column_cells(std::uint32_t col, std::uint32_t r0, std::uint32_t r1);
    // The stored cells of row `row` in columns c0..c1: the slots first..last-1.
    struct SlotRun {
        std::uint32_t first;
        std::uint32_t last;
    };
    SlotRun row_cells(std::uint32_t row, std::uint32_t c0, std::uint32_t c1) const noexcept;

private:
    // First slot whose row is at least `row`.
    std::uint32_t first_slot_of_row(std::uint32_t row) const noexcept;
    // The slot after the last one whose row is at most `row`.
    std::uint32_t end_slot_of_row(std::uint32_t row) const noexcept;
    void build_column_index();
    // The part of the column-ordered list that holds column `col`.
    void column_span(std::uint32_t col, std::uint32_t& begin, std::uint32_t& end) const noexcept;

    std::span<const CellAddress> keys_;

    // Row directory: row_start_[r] is the first slot with a row >= r, for
    // every r up to max_row_ + 1; empty on sheets too sparse for it.
    std::vector<std::uint32_t> row_start_;
    std::uint32_t max_row_ = 0;

    // Column index, built on the first walk that needs it: slots sorted by
    // column then row, the row of each, and where each column starts.
    bool has_column_index_ = false;
    std::vector<std::uint32_t> col_order_;
    std::vector<std::uint32_t> col_rows_;
    // Dense directory (col_start_[c] for every c up to max_col_ + 1), or the
    // sorted distinct columns with their starts when columns are sparse.
    std::vector<std::uint32_t> col_start_;
    std::vector<std::uint32_t> distinct_cols_;
    std::uint32_t max_col_ = 0;
};

} // namespace zellix
