/*
 * Keeps a sheet table sparsely, as one vector of entries sorted by row and then column, with at
 * most one entry per position and none for empty cells. Lookups binary-search that order.
 * TableRows yields every row index below the row count, with empty spans for rows that have no
 * entries, while StoredTableRows yields only rows that have entries. Row and column counts are
 * capped at 2^32; putting a non-empty cell grows them, while resize sets them and drops entries
 * outside the new bounds.
 */
#include "interchange/sheet_table.hpp"

#include <algorithm>
#include <utility>

namespace zellix {

namespace {

// One more than the largest 32-bit index, so a count can cover every index a position can hold.
constexpr std::uint64_t position_count = std::uint64_t{1} << 32;

// Row-major order; for example, the entry at column 5, row 1 comes before a position at column 0,
// row 2.
bool entry_before(const TableEntry& entry, std::uint32_t col, std::uint32_t row) noexcept
{
    return entry.row != row ? entry.row < row : entry.col < col;
}

// The first entry at or after a position in row-major order.
template <typename Entries>
auto first_at_or_after(Entries& entries, std::uint32_t col, std::uint32_t row) noexcept
{
    // partition_point needs the entries to be split by entry_before, which the sorted order
    // ensures.
    return std::partition_point(entries.begin(), entries.end(),
                                [&](const TableEntry& entry) { return entry_before(entry, col, row); });
}

// One past the last entry of the row that starts at `first`.
std::size_t row_end(std::span<const TableEntry> entries, std::size_t first) noexcept
{
    // A first index equal to the entry count is returned unchanged, without reading any entry.
    std::size_t last = first;
    while (last < entries.size() && entries[last].row == entries[first].row) {
        ++last;
    }
    return last;
}

} // namespace

const TableCell& empty_table_cell() noexcept
{
    // One shared empty cell is returned for absent positions, so the reference stays valid for as
    // long as the program runs.
    static const TableCell empty;
    return empty;
}

const TableCell& TableRow::cell(std::uint32_t col) const noexcept
{
    const auto it = std::lower_bound(stored_.begin(), stored_.end(), col,
                                     [](const TableEntry& entry, std::uint32_t c) { return entry.col < c; });
    return it != stored_.end() && it->col == col ? it->cell : empty_table_cell();
}

// `first` must be the first entry not yet consumed. last_ is then the end of that entry's run if
// it belongs to `row`, or equal to `first` for a row with no entries.
TableRows::Iterator::Iterator(const SheetTable* table, std::uint64_t row, std::size_t first) noexcept
    : table_(table), row_(row), first_(first), last_(first)
{
    const auto entries = table_->stored();
    while (last_ < entries.size() && entries[last_].row == row_) {
        ++last_;
    }
}

TableRow TableRows::Iterator::operator*() const noexcept
{
    // row_ is below the row count, which is at most 2^32.
    return TableRow(static_cast<std::uint32_t>(row_), table_->column_count(),
                    table_->stored().subspan(first_, last_ - first_));
}

TableRows::Iterator& TableRows::Iterator::operator++() noexcept
{
    *this = Iterator(table_, row_ + 1, last_);
    return *this;
}

TableRows::Iterator TableRows::begin() const noexcept { return Iterator(table_, 0, 0); }

TableRows::Iterator TableRows::end() const noexcept
{
    Iterator end;
    // The end position holds only the row count as its row.
    end.row_ = table_->row_count();
    return end;
}

std::uint64_t TableRows::size() const noexcept { return table_->row_count(); }

StoredTableRows::Iterator::Iterator(const SheetTable* table, std::size_t first) noexcept
    : table_(table), first_(first), last_(row_end(table->stored(), first))
{
}

TableRow StoredTableRows::Iterator::operator*() const noexcept
{
    // Reads entries[first_], so only an iterator before end may be dereferenced.
    const auto entries = table_->stored();
    return TableRow(entries[first_].row, table_->column_count(), entries.subspan(first_, last_ - first_));
}

StoredTableRows::Iterator& StoredTableRows::Iterator::operator++() noexcept
{
    *this = Iterator(table_, last_);
    return *this;
}

StoredTableRows::Iterator StoredTableRows::begin() const noexcept { return Iterator(table_, 0); }

StoredTableRows::Iterator StoredTableRows::end() const noexcept
{
    // The end position holds the entry count as its first index.
    Iterator end;
    end.first_ = table_->stored().size();
    return end;
}

SheetTable::SheetTable(std::string table_name, std::uint64_t row_count, std::uint64_t column_count)
    : name(std::move(table_name)), row_count_(std::min(row_count, position_count)),
      column_count_(std::min(column_count, position_count))
{
}

const TableCell& SheetTable::cell(std::uint32_t col, std::uint32_t row) const noexcept
{
    const auto it = first_at_or_after(entries_, col, row);
    return it != entries_.end() && it->col == col && it->row == row ? it->cell : empty_table_cell();
}

TableRow SheetTable::row(std::uint32_t index) const noexcept
{
    const auto first = first_at_or_after(entries_, 0, index);
    // Entries from `first` onward match the row first and come before later rows, so this finds
    // the end of that row's run; if no entry is in the row, the span is empty.
    const auto last = std::partition_point(first, entries_.end(),
                                           [&](const TableEntry& entry) { return entry.row == index; });
    return TableRow(index, column_count_, std::span<const TableEntry>(first, last));
}

void SheetTable::put_cell(std::uint32_t col, std::uint32_t row, TableCell cell)
{
    // Counts only grow here; erasing a cell never shrinks them.
    const bool empty = cell.is_empty();
    if (!empty) {
        row_count_ = std::max(row_count_, std::uint64_t{row} + 1);
        column_count_ = std::max(column_count_, std::uint64_t{col} + 1);
    }
    // Fast path: putting cells in row-major order appends each one without a search. An empty cell
    // at such a position is already absent, so nothing is stored.
    if (entries_.empty() || entry_before(entries_.back(), col, row)) {
        if (!empty) {
            entries_.push_back({col, row, std::move(cell)});
        }
        return;
    }
    // Not after the last entry, so some entry is at or after the position.
    const auto it = first_at_or_after(entries_, col, row);
    // Dereferencing `it` is valid because the last entry is at or after this position.
    const bool present = it->col == col && it->row == row;
    if (empty) {
        if (present) {
            entries_.erase(it);
        }
    } else if (present) {
        it->cell = std::move(cell);
    } else {
        // Inserting before the first later entry keeps the vector sorted.
        entries_.insert(it, TableEntry{col, row, std::move(cell)});
    }
}

void SheetTable::resize(std::uint64_t row_count, std::uint64_t column_count)
{
    row_count_ = std::min(row_count, position_count);
    column_count_ = std::min(column_count, position_count);
    // Drops every entry outside the new bounds, so each stored entry stays inside the counts.
    std::erase_if(entries_, [&](const TableEntry& entry) {
        return entry.row >= row_count_ || entry.col >= column_count_;
    });
}

} // namespace zellix
