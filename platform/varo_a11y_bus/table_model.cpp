/*
 * Reads a grid node of an accessibility snapshot as a table. table_of takes the grid's children
 * with the row role, counts the leading header rows, uses the last header row's children as column
 * headers and keeps the remaining rows as the body. The column count is the widest of the header
 * row and the body rows. cell_place and is_header_cell both climb from a cell to its row and grid,
 * rebuild the table with table_of, and look the row up among the body rows. A row that is missing
 * from the body is a header row.
 */
#include "varo_a11y_bus/table_model.hpp"

#include <algorithm>

namespace varo_ui::a11y::bus {
namespace {

// Header roles count as cells too, so header cells pass the same checks as plain cells.
bool is_cell_role(Role role) { return role == Role::cell || role == Role::column_header || role == Role::row_header; }

// How many of the grid's leading rows are header rows.
std::size_t header_row_count(const AccessSnapshot& snapshot, const std::vector<std::size_t>& rows)
{
    // A position_in_set of 0 means a row is unplaced. When any row is placed, the leading unplaced
    // rows become headers even if they hold plain cells.
    const bool later_rows_placed = std::any_of(rows.begin(), rows.end(), [&](std::size_t row) {
        return snapshot.nodes[row].node.position_in_set > 0;
    });
    std::size_t count = 0;
    for (const std::size_t row : rows) {
        const FlatNode& node = snapshot.nodes[row];
        // The emptiness check is needed because all_of on an empty row is true, and an empty row
        // would otherwise count as a header.
        const bool all_headers = !node.children.empty()
                                 && std::all_of(node.children.begin(), node.children.end(), [&](std::size_t child) {
                                        return snapshot.nodes[child].node.role == Role::column_header;
                                    });
        // Counting stops at the first row that is neither all column headers nor an unplaced row
        // before placed ones. Example: positions 0,0,1,2 with plain cells gives 2 header rows.
        if (!all_headers && !(node.node.position_in_set == 0 && later_rows_placed)) {
            break;
        }
        ++count;
    }
    // A grid whose rows are all unplaced has no header rows.
    return count == rows.size() && !later_rows_placed ? 0 : count;
}

std::vector<std::size_t> row_children(const AccessSnapshot& snapshot, std::size_t grid)
{
    std::vector<std::size_t> rows;
    for (const std::size_t child : snapshot.nodes[grid].children) {
        if (snapshot.nodes[child].node.role == Role::row) {
            rows.push_back(child);
        }
    }
    return rows;
}

} // namespace

// The row index counts body rows only. The column index is the child's position, so a short row
// gives none past its own end even when columns is larger.
std::optional<std::size_t> TableView::cell(const AccessSnapshot& snapshot, std::size_t row, std::size_t column) const
{
    if (row >= rows.size()) {
        return std::nullopt;
    }
    const std::vector<std::size_t>& cells = snapshot.nodes[rows[row]].children;
    if (column >= cells.size()) {
        return std::nullopt;
    }
    return cells[column];
}

std::optional<TableView> table_of(const AccessSnapshot& snapshot, std::size_t grid)
{
    if (grid >= snapshot.nodes.size() || snapshot.nodes[grid].node.role != Role::grid) {
        return std::nullopt;
    }
    const std::vector<std::size_t> rows = row_children(snapshot, grid);
    const std::size_t headers = header_row_count(snapshot, rows);
    TableView table;
    if (headers > 0) {
        // With several header rows, only the last one supplies the column headers.
        table.header_cells = snapshot.nodes[rows[headers - 1]].children;
    }
    table.rows.assign(rows.begin() + static_cast<std::ptrdiff_t>(headers), rows.end());
    // The header row starts the width, and a wider body row raises it. Example: 3 headers and a
    // row of 4 cells give 4 columns.
    table.columns = table.header_cells.size();
    for (const std::size_t row : table.rows) {
        table.columns = std::max(table.columns, snapshot.nodes[row].children.size());
    }
    return table;
}

std::optional<CellPlace> cell_place(const AccessSnapshot& snapshot, std::size_t index)
{
    if (index >= snapshot.nodes.size() || !is_cell_role(snapshot.nodes[index].node.role)) {
        return std::nullopt;
    }
    const std::optional<std::size_t> row = snapshot.nodes[index].parent;
    if (!row || snapshot.nodes[*row].node.role != Role::row) {
        return std::nullopt;
    }
    const std::optional<std::size_t> grid = snapshot.nodes[*row].parent;
    if (!grid) {
        return std::nullopt;
    }
    const std::optional<TableView> table = table_of(snapshot, *grid);
    if (!table) {
        return std::nullopt;
    }
    // A cell in a header row is absent from the body rows, so it gets no place here.
    const auto found = std::find(table->rows.begin(), table->rows.end(), *row);
    if (found == table->rows.end()) {
        return std::nullopt;
    }
    // The row is the position among body rows. The column is the node's index_in_parent, not a
    // count of cells only.
    return CellPlace{*grid, static_cast<std::size_t>(found - table->rows.begin()), snapshot.nodes[index].index_in_parent};
}

bool is_header_cell(const AccessSnapshot& snapshot, std::size_t index)
{
    if (index >= snapshot.nodes.size() || !is_cell_role(snapshot.nodes[index].node.role)) {
        return false;
    }
    const std::optional<std::size_t> row = snapshot.nodes[index].parent;
    if (!row || snapshot.nodes[*row].node.role != Role::row || !snapshot.nodes[*row].parent) {
        return false;
    }
    const std::optional<TableView> table = table_of(snapshot, *snapshot.nodes[*row].parent);
    // row_children keeps only rows, so a row of this grid that is not in the body must be one of
    // its header rows.
    return table && std::find(table->rows.begin(), table->rows.end(), *row) == table->rows.end();
}

} // namespace varo_ui::a11y::bus
