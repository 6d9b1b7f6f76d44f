#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "varo_a11y_bus/access_snapshot.hpp"

// A grid node read as a table: its leading header rows give the column
// headers, the rows after them the table's rows, their cells its cells.
namespace varo_ui::a11y::bus {

struct TableView {
    // Snapshot indices: the header cell of each column (the last header
    // row's), and the rows below the headers.
    std::vector<std::size_t> header_cells;
    std::vector<std::size_t> rows;
    std::size_t columns = 0;

    // The cell at (row, column) of the table; none outside it.
    std::optional<std::size_t> cell(const AccessSnapshot& snapshot, std::size_t row, std::size_t column) const;
};

// The table of the grid at `grid`; none for a node that is not a grid.
// A leading row is a header row when all its cells are column headers, or
// when it has no place in the set while a later row has one.
std::optional<TableView> table_of(const AccessSnapshot& snapshot, std::size_t grid);

struct CellPlace {
    std::size_t grid = 0;
    std::size_t row = 0;
    std::size_t column = 0;
};

// Where the node at `index` lies in its grid's table: for a cell of a row
// below the headers; none for anything else.
std::optional<CellPlace> cell_place(const AccessSnapshot& snapshot, std::size_t index);

// Whether the node at `index` is a cell of a grid's header row.
bool is_header_cell(const AccessSnapshot& snapshot, std::size_t index);

} // namespace varo_ui::a11y::bus
