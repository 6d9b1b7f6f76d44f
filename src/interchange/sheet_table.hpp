#pragma once
// A sheet laid out for the file formats: the rectangle from A1 to its last
// used row and column, row by row, every row as wide as the rectangle. The
// exporters read it and the importers produce it.
//
// Only the cells that hold something are stored, in row-major order, so a
// sheet whose one cell is XFD1048576 costs one stored cell, not seventeen
// billion. Readers still see the whole rectangle: `rows()` visits every row,
// a `TableRow` visits every one of its cells, and a position that stores
// nothing reads as the empty cell. Writers that skip empty cells walk
// `stored_rows()` and `TableRow::stored()` instead and cost what is stored.
// Nothing here ever builds the rectangle itself.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cell_text/number_format.hpp"

namespace zellix {

// One cell of a table.
struct TableCell {
    // The cell's value as text; absent for an empty cell. A formula whose
    // value is empty has the empty text, present.
    std::optional<std::string> text;
    // The raw formula, "=" included, when the cell holds a formula.
    std::optional<std::string> formula;
    // Its explicit format, else the format its formula implies, else general.
    NumberFormat format = NumberFormat::general();
    // The formula's value is an error, whose text `text` holds.
    bool error = false;

    // No text, no formula and the general format: writers skip it.
    bool is_empty() const noexcept { return !text && !formula && format == NumberFormat::general(); }

    friend bool operator==(const TableCell&, const TableCell&) = default;
};

// The cell every position without a stored cell reads as.
const TableCell& empty_table_cell() noexcept;

// A stored cell with its position: zero-based column and row.
struct TableEntry {
    std::uint32_t col = 0;
    std::uint32_t row = 0;
    TableCell cell;

    friend bool operator==(const TableEntry&, const TableEntry&) = default;
};

// One row of a table as its readers see it: `size()` cells, column 0 first,
// the ones it does not store being empty. Valid while its table lives and is
// not changed.
class TableRow {
public:
    // Visits every cell of the row in column order.
    class Iterator {
    public:
        using iterator_concept = std::forward_iterator_tag;
        using iterator_category = std::forward_iterator_tag;
        using value_type = TableCell;
        using difference_type = std::ptrdiff_t;
        using reference = const TableCell&;
        using pointer = const TableCell*;

        Iterator() = default;

        // The column this iterator stands on.
        std::uint64_t column() const noexcept { return col_; }

        reference operator*() const noexcept
        {
            return next_ != stored_end_ && next_->col == col_ ? next_->cell : empty_table_cell();
        }
        pointer operator->() const noexcept { return &**this; }
        Iterator& operator++() noexcept
        {
            if (next_ != stored_end_ && next_->col == col_) {
                ++next_;
            }
            ++col_;
            return *this;
        }
        Iterator operator++(int) noexcept
        {
            Iterator before = *this;
            ++*this;
            return before;
        }
        friend bool operator==(const Iterator& a, const Iterator& b) noexcept { return a.col_ == b.col_; }

    private:
        friend class TableRow;
        Iterator(const TableEntry* next, const TableEntry* stored_end, std::uint64_t col) noexcept
            : next_(next), stored_end_(stored_end), col_(col)
        {
        }

        const TableEntry* next_ = nullptr;
        const TableEntry* stored_end_ = nullptr;
        std::uint64_t col_ = 0;
    };

    TableRow() = default;
    TableRow(std::uint32_t index, std::uint64_t width, std::span<const TableEntry> stored) noexcept
        : index_(index), width_(width), stored_(stored)
    {
    }

    // The row's position in the table, counted from 0.
    std::uint32_t index() const noexcept { return index_; }
    // Its number of cells: the table's column count.
    std::uint64_t size() const noexcept { return width_; }
    // The cell at a column; the empty cell where nothing is stored or past
    // the row's end.
    const TableCell& cell(std::uint32_t col) const noexcept;
    // The cells it stores, left to right.
    std::span<const TableEntry> stored() const noexcept { return stored_; }

    Iterator begin() const noexcept { return {stored_.data(), stored_.data() + stored_.size(), 0}; }
    Iterator end() const noexcept { return {nullptr, nullptr, width_}; }

private:
    std::uint32_t index_ = 0;
    std::uint64_t width_ = 0;
    std::span<const TableEntry> stored_;
};

class SheetTable;

// The types of the iterators over rows, which hand rows out by value, and
// their postfix increment.
template <typename Derived>
class RowIteratorTypes {
public:
    using iterator_concept = std::forward_iterator_tag;
    using iterator_category = std::input_iterator_tag;
    using value_type = TableRow;
    using difference_type = std::ptrdiff_t;
    using reference = TableRow;

    Derived operator++(int) noexcept
    {
        Derived& self = static_cast<Derived&>(*this);
        Derived before = self;
        ++self;
        return before;
    }
};

// Every row of a table, row 0 first (`SheetTable::rows`).
class TableRows {
public:
    class Iterator : public RowIteratorTypes<Iterator> {
    public:
        Iterator() = default;
        TableRow operator*() const noexcept;
        Iterator& operator++() noexcept;
        using RowIteratorTypes::operator++;
        friend bool operator==(const Iterator& a, const Iterator& b) noexcept { return a.row_ == b.row_; }

    private:
        friend class TableRows;
        Iterator(const SheetTable* table, std::uint64_t row, std::size_t first) noexcept;

        const SheetTable* table_ = nullptr;
        std::uint64_t row_ = 0;
        std::size_t first_ = 0; // the row's first stored entry
        std::size_t last_ = 0;  // one past its last
    };

    explicit TableRows(const SheetTable& table) noexcept : table_(&table) {}
    Iterator begin() const noexcept;
    Iterator end() const noexcept;
    std::uint64_t size() const noexcept;

private:
    const SheetTable* table_;
};

// The rows of a table that store at least one cell, in order
// (`SheetTable::stored_rows`). The rows between them are empty.
class StoredTableRows {
public:
    class Iterator : public RowIteratorTypes<Iterator> {
    public:
        Iterator() = default;
        TableRow operator*() const noexcept;
        Iterator& operator++() noexcept;
        using RowIteratorTypes::operator++;
        friend bool operator==(const Iterator& a, const Iterator& b) noexcept { return a.first_ == b.first_; }

    private:
        friend class StoredTableRows;
        Iterator(const SheetTable* table, std::size_t first) noexcept;

        const SheetTable* table_ = nullptr;
        std::size_t first_ = 0;
        std::size_t last_ = 0;
    };

    explicit StoredTableRows(const SheetTable& table) noexcept : table_(&table) {}
    Iterator begin() const noexcept;
    Iterator end() const noexcept;

private:
    const SheetTable* table_;
};

// A sheet as a rectangle of `row_count()` rows of `column_count()` cells.
class SheetTable {
public:
    // The sheet's name.
    std::string name;

    // A table without rows.
    SheetTable() = default;
    // A table of empty cells.
    SheetTable(std::string name, std::uint64_t row_count, std::uint64_t column_count);

    // The rectangle. Either count may be 0 (a table without rows, or rows
    // without cells); neither is above 2^32, the positions being 32-bit.
    std::uint64_t row_count() const noexcept { return row_count_; }
    std::uint64_t column_count() const noexcept { return column_count_; }
    // row_count() × column_count() in 64 bits; 2^64 - 1 for the one product
    // that does not fit, 2^32 × 2^32.
    std::uint64_t area() const noexcept
    {
        std::uint64_t cells = 0;
        return __builtin_mul_overflow(row_count_, column_count_, &cells) ? UINT64_MAX : cells;
    }

    // The cell at a position; the empty cell where nothing is stored, also
    // outside the rectangle. A binary search over the stored cells.
    const TableCell& cell(std::uint32_t col, std::uint32_t row) const noexcept;

    // Every row, each with every one of its cells (see TableRow).
    TableRows rows() const noexcept { return TableRows(*this); }
    // One row; an empty row of the table's width past the last row.
    TableRow row(std::uint32_t index) const noexcept;
    // The rows that store a cell.
    StoredTableRows stored_rows() const noexcept { return StoredTableRows(*this); }
    // Every stored cell, by row, then by column.
    std::span<const TableEntry> stored() const noexcept { return entries_; }

    // Stores a cell, widening the rectangle to hold it when needed. An empty
    // cell clears the position (the rectangle stays as it is). Cells given in
    // row-major order are appended; any other order is inserted in place.
    void put_cell(std::uint32_t col, std::uint32_t row, TableCell cell);
    // Sets the rectangle; stored cells outside the new one are dropped.
    // Counts above 2^32 are taken as 2^32.
    void resize(std::uint64_t row_count, std::uint64_t column_count);
    // Room for this many stored cells.
    void reserve(std::size_t stored_cells) { entries_.reserve(stored_cells); }

    friend bool operator==(const SheetTable&, const SheetTable&) = default;

private:
    std::vector<TableEntry> entries_; // row-major, unique positions, no empty cell
    std::uint64_t row_count_ = 0;
    std::uint64_t column_count_ = 0;
};

} // namespace zellix
