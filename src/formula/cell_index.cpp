/*
 * Maps cell addresses to slots, the indices of stored cells in a key list sorted row-major, and
 * lists the slots inside a rectangle in ascending order. A row directory is built at construction
 * only when rows are dense enough; otherwise rows are found by binary search. A column index is
 * built on the first column query and orders slots by column, rows ascending within each. It uses
 * either a direct directory or a sorted list of the columns present. append_cells_in chooses a row
 * walk, a column gather or a band scan from the rectangle's shape and how many stored cells it
 * holds.
 */
#include "formula/cell_index.hpp"

#include <algorithm>
#include <cstddef>

namespace zellix {

namespace {

// A directory indexed by row or column is used while it costs at most a few
// entries per stored cell.
bool directory_is_dense(std::uint64_t max_key, std::size_t cells) noexcept
{
    // Example: 1000 stored cells allow keys up to 8096. A single cell in row 1000000 gets no
    // directory and is found by binary search instead.
    return max_key <= 4 * static_cast<std::uint64_t>(cells) + 4096;
}

} // namespace

CellIndex::CellIndex(std::span<const CellAddress> keys) : keys_(keys)
{
    if (keys_.empty()) {
        return;
    }
    max_row_ = keys_.back().row;
    if (!directory_is_dense(max_row_, keys_.size())) {
        return;
    }
    // row_start_[r] is the first slot whose row is at least r, plus one sentinel entry so that row
    // r's run ends at row_start_[r + 1]. Example: rows 0, 0, 2 give 0, 2, 2, 3, with row 1 the
    // empty run 2..2.
    row_start_.resize(static_cast<std::size_t>(max_row_) + 2);
    std::size_t next_row = 0;
    for (std::size_t i = 0; i < keys_.size(); ++i) {
        const std::size_t row = keys_[i].row;
        while (next_row <= row) {
            row_start_[next_row++] = static_cast<std::uint32_t>(i);
        }
    }
    while (next_row < row_start_.size()) {
        row_start_[next_row++] = static_cast<std::uint32_t>(keys_.size());
    }
}

std::uint32_t CellIndex::first_slot_of_row(std::uint32_t row) const noexcept
{
    if (!row_start_.empty()) {
        // Rows past max_row_ would index beyond the directory, so they start at the end of all
        // slots.
        return row > max_row_ ? static_cast<std::uint32_t>(keys_.size()) : row_start_[row];
    }
    const auto it = std::lower_bound(keys_.begin(), keys_.end(), row,
        [](CellAddress key, std::uint32_t r) { return key.row < r; });
    return static_cast<std::uint32_t>(it - keys_.begin());
}

std::uint32_t CellIndex::find(std::uint32_t col, std::uint32_t row) const noexcept
{
    std::size_t begin = 0;
    std::size_t end = keys_.size();
    if (!row_start_.empty()) {
        if (row > max_row_) {
            return no_slot;
        }
        begin = row_start_[row];
        end = row_start_[static_cast<std::size_t>(row) + 1];
        // A row of at most 8 cells is scanned linearly. Longer rows fall through to a binary
        // search limited to the row's run.
        if (end - begin <= 8) {
            for (std::size_t i = begin; i < end; ++i) {
                if (keys_[i].col == col) {
                    return static_cast<std::uint32_t>(i);
                }
            }
            return no_slot;
        }
    }
    const CellAddress wanted{col, row};
    const auto first = keys_.begin() + static_cast<std::ptrdiff_t>(begin);
    const auto last = keys_.begin() + static_cast<std::ptrdiff_t>(end);
    const auto it = std::lower_bound(first, last, wanted, row_major_less);
    if (it == last || !(*it == wanted)) {
        return no_slot;
    }
    return static_cast<std::uint32_t>(it - keys_.begin());
}

void CellIndex::build_column_index()
{
    // The flag is set before the early return, so an empty index is never rebuilt.
    has_column_index_ = true;
    const std::size_t n = keys_.size();
    col_order_.resize(n);
    col_rows_.resize(n);
    if (n == 0) {
        return;
    }
    max_col_ = 0;
    for (const CellAddress& key : keys_) {
        max_col_ = std::max(max_col_, key.col);
    }
    if (directory_is_dense(max_col_, n)) {
        // Counting sort by column; slots come in row order, so each column's
        // slots stay sorted by row.
        col_start_.assign(static_cast<std::size_t>(max_col_) + 2, 0);
        for (const CellAddress& key : keys_) {
            ++col_start_[static_cast<std::size_t>(key.col) + 1];
        }
        for (std::size_t c = 1; c < col_start_.size(); ++c) {
            col_start_[c] += col_start_[c - 1];
        }
        // fill holds each column's next free place, while col_start_ keeps the starts. Example:
        // slots in columns 2, 0, 2 give starts 0, 1, 1, 3 and col_order_ 1, 0, 2.
        std::vector<std::uint32_t> fill(col_start_.begin(), col_start_.end() - 1);
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint32_t at = fill[keys_[i].col]++;
            col_order_[at] = static_cast<std::uint32_t>(i);
            col_rows_[at] = keys_[i].row;
        }
        return;
    }
    // Sparse columns: a stable sort by column keeps slot order, and so row order, within each
    // column. distinct_cols_ then lists the columns present and col_start_ the start of each,
    // closed by n.
    for (std::size_t i = 0; i < n; ++i) {
        col_order_[i] = static_cast<std::uint32_t>(i);
    }
    std::stable_sort(col_order_.begin(), col_order_.end(),
        [this](std::uint32_t a, std::uint32_t b) { return keys_[a].col < keys_[b].col; });
    for (std::size_t i = 0; i < n; ++i) {
        const CellAddress key = keys_[col_order_[i]];
        col_rows_[i] = key.row;
        if (distinct_cols_.empty() || distinct_cols_.back() != key.col) {
            distinct_cols_.push_back(key.col);
            col_start_.push_back(static_cast<std::uint32_t>(i));
        }
    }
    col_start_.push_back(static_cast<std::uint32_t>(n));
}

void CellIndex::column_span(std::uint32_t col, std::uint32_t& begin, std::uint32_t& end) const noexcept
{
    begin = end = 0;
    // An empty distinct_cols_ marks the directory form, which is indexed by column number. Columns
    // past max_col_ hold no cells.
    if (distinct_cols_.empty()) {
        if (col_start_.empty() || col > max_col_) {
            return;
        }
        begin = col_start_[col];
        end = col_start_[static_cast<std::size_t>(col) + 1];
        return;
    }
    const auto it = std::lower_bound(distinct_cols_.begin(), distinct_cols_.end(), col);
    if (it == distinct_cols_.end() || *it != col) {
        return;
    }
    const auto j = static_cast<std::size_t>(it - distinct_cols_.begin());
    begin = col_start_[j];
    end = col_start_[j + 1];
}

std::span<const std::uint32_t> CellIndex::column_cells(std::uint32_t col, std::uint32_t r0, std::uint32_t r1)
{
    if (keys_.empty()) {
        return {};
    }
    if (!has_column_index_) {
        build_column_index();
    }
    std::uint32_t begin = 0;
    std::uint32_t end = 0;
    column_span(col, begin, end);
    const auto rows = col_rows_.begin();
    // Rows ascend within the column's run, so two binary searches keep rows r0..r1. The returned
    // slots ascend too, because slot order follows row within one column. The index is built only
    // once, so the span stays valid.
    begin = static_cast<std::uint32_t>(std::lower_bound(rows + begin, rows + end, r0) - rows);
    end = static_cast<std::uint32_t>(std::upper_bound(rows + begin, rows + end, r1) - rows);
    return std::span<const std::uint32_t>(col_order_).subspan(begin, end - begin);
}

std::uint32_t CellIndex::end_slot_of_row(std::uint32_t row) const noexcept
{
    // row + 1 would wrap for the last possible row, so that row's run ends at the end of all
    // slots.
    return row == UINT32_MAX ? static_cast<std::uint32_t>(keys_.size()) : first_slot_of_row(row + 1);
}

CellIndex::SlotRun CellIndex::row_cells(std::uint32_t row, std::uint32_t c0, std::uint32_t c1) const noexcept
{
    if (keys_.empty()) {
        return {0, 0};
    }
    const auto first = keys_.begin() + first_slot_of_row(row);
    const auto last = keys_.begin() + end_slot_of_row(row);
    auto from = std::lower_bound(first, last, c0, [](CellAddress k, std::uint32_t c) { return k.col < c; });
    auto to = std::upper_bound(from, last, c1, [](std::uint32_t c, CellAddress k) { return c < k.col; });
    return {static_cast<std::uint32_t>(from - keys_.begin()), static_cast<std::uint32_t>(to - keys_.begin())};
}

void CellIndex::append_cells_in(const RangeBounds& bounds, std::vector<std::uint32_t>& out)
{
    if (keys_.empty()) {
        return;
    }
    const std::uint64_t width = static_cast<std::uint64_t>(bounds.c1 - bounds.c0) + 1;
    const std::uint64_t height = static_cast<std::uint64_t>(bounds.r1 - bounds.r0) + 1;
    // The 64-bit counter cannot wrap at the end of the loop, and capping at max_row_ keeps
    // row_start_[r + 1] inside the directory.
    if (!row_start_.empty() && width * height <= 32 && width <= 4) {
        // A small rectangle: each row's cells through the row directory,
        // sorted by column within the row.
        const std::uint64_t last_row = std::min(bounds.r1, max_row_);
        for (std::uint64_t r = bounds.r0; r <= last_row; ++r) {
            std::uint32_t slot = row_start_[r];
            const std::uint32_t end = row_start_[r + 1];
            // In a row of more than 8 cells the walk jumps straight to the first column at or
            // after c0. Otherwise it scans from the row start, and the test below skips cells left
            // of c0.
            if (end - slot > 8) {
                slot = static_cast<std::uint32_t>(std::lower_bound(keys_.begin() + slot, keys_.begin() + end,
                    bounds.c0, [](CellAddress k, std::uint32_t c) { return k.col < c; }) - keys_.begin());
            }
            for (; slot < end && keys_[slot].col <= bounds.c1; ++slot) {
                if (keys_[slot].col >= bounds.c0) {
                    out.push_back(slot);
                }
            }
        }
        return;
    }
    if (bounds.r0 == bounds.r1) {
        // One row: its cells are contiguous and sorted by column.
        const SlotRun run = row_cells(bounds.r0, bounds.c0, bounds.c1);
        for (std::uint32_t slot = run.first; slot < run.last; ++slot) {
            out.push_back(slot);
        }
        return;
    }
    if (!has_column_index_) {
        build_column_index();
    }
    if (bounds.c0 == bounds.c1) {
        const auto cells = column_cells(bounds.c0, bounds.r0, bounds.r1);
        out.insert(out.end(), cells.begin(), cells.end());
        return;
    }

    // Several columns: walk the band of rows r0..r1 when it holds few cells
    // besides those of the rectangle, else gather each column and sort.
    const std::uint32_t band_begin = first_slot_of_row(bounds.r0);
    const std::uint32_t band_end = end_slot_of_row(bounds.r1);
    // The band counts every stored slot in rows r0..r1, whatever its column.
    const std::uint64_t band = band_end - band_begin;
    std::vector<std::span<const std::uint32_t>> spans;
    std::uint64_t inside = 0;
    const auto visit_column = [&](std::uint32_t col) {
        const std::span<const std::uint32_t> cells = column_cells(col, bounds.r0, bounds.r1);
        if (!cells.empty()) {
            spans.push_back(cells);
            inside += cells.size();
        }
    };
    if (distinct_cols_.empty()) {
        const std::uint32_t last = std::min(bounds.c1, max_col_);
        for (std::uint64_t c = bounds.c0; c <= last && 2 * inside < band; ++c) {
            visit_column(static_cast<std::uint32_t>(c));
        }
    } else {
        auto it = std::lower_bound(distinct_cols_.begin(), distinct_cols_.end(), bounds.c0);
        for (; it != distinct_cols_.end() && *it <= bounds.c1 && 2 * inside < band; ++it) {
            visit_column(*it);
        }
    }
    // Example: in a band of 100 slots, columns of 30 and 25 cells reach 2*55 >= 100, so gathering
    // stops and the band is scanned instead. An empty band meets this test at once and appends
    // nothing.
    if (2 * inside >= band) {
        for (std::uint32_t i = band_begin; i < band_end; ++i) {
            if (keys_[i].col >= bounds.c0 && keys_[i].col <= bounds.c1) {
                out.push_back(i);
            }
        }
        return;
    }
    const std::size_t start = out.size();
    for (const std::span<const std::uint32_t> cells : spans) {
        out.insert(out.end(), cells.begin(), cells.end());
    }
    // The gathered spans are column by column; sorting restores the ascending, row-major slot
    // order that callers rely on.
    std::sort(out.begin() + static_cast<std::ptrdiff_t>(start), out.end());
}

} // namespace zellix
