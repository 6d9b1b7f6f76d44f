/*
 * Answers the Table, TableCell and Selection interfaces from the grid model in table_model. Each
 * answer first rebuilds the grid's TableView or the cell's CellPlace and returns null when there
 * is none, which reports the name as missing. Cells are addressed either by row and column or by a
 * flat index counted row by row, index = row * columns + column, which item_at turns back into a
 * cell. Selection is read from each node's selected flag, and every method that would change a
 * selection answers false.
 */
#include <optional>
#include <vector>

#include "varo_a11y_bus/bus_values.hpp"
#include "varo_a11y_bus/interface_answers.hpp"
#include "varo_a11y_bus/table_model.hpp"

namespace varo_ui::a11y::bus {
namespace {

// Negative row or column gives no cell before the size_t cast, where -1 would turn into a huge
// index.
std::optional<std::size_t> table_cell(const AccessSnapshot& snapshot, const TableView& table, gint32 row, gint32 column)
{
    if (row < 0 || column < 0) {
        return std::nullopt;
    }
    return table.cell(snapshot, static_cast<std::size_t>(row), static_cast<std::size_t>(column));
}

// A value, even an empty one, takes precedence over the label.
std::string_view text_of(const AccessNode& node) { return node.value ? std::string_view(*node.value) : node.label; }

// The selected items of a grid (its cells, row by row) or of another
// container (its children).
std::vector<std::size_t> selected_items(const AccessSnapshot& snapshot, std::size_t index)
{
    // Selected items are listed in order: for a grid row by row through table->rows, each row's
    // children in order.
    std::vector<std::size_t> selected;
    const auto add_selected = [&](const std::vector<std::size_t>& nodes) {
        for (const std::size_t node : nodes) {
            if (snapshot.nodes[node].node.flags.selected) {
                selected.push_back(node);
            }
        }
    };
    if (const std::optional<TableView> table = table_of(snapshot, index)) {
        for (const std::size_t row : table->rows) {
            add_selected(snapshot.nodes[row].children);
        }
    } else {
        add_selected(snapshot.nodes[index].children);
    }
    return selected;
}

// The item `position` of a grid (a cell counted row by row) or of
// another container (a child).
std::optional<std::size_t> item_at(const AccessSnapshot& snapshot, std::size_t index, gint32 position)
{
    // A negative position names no item.
    if (position < 0) {
        return std::nullopt;
    }
    const auto at = static_cast<std::size_t>(position);
    if (const std::optional<TableView> table = table_of(snapshot, index)) {
        // With no columns the flat index cannot be split, so no item.
        if (table->columns == 0) {
            return std::nullopt;
        }
        // With 4 columns position 9 is row 2, column 1.
        return table->cell(snapshot, at / table->columns, at % table->columns);
    }
    const std::vector<std::size_t>& children = snapshot.nodes[index].children;
    return at < children.size() ? std::optional<std::size_t>(children[at]) : std::nullopt;
}

} // namespace

GVariant* answer_table_method(const AccessSnapshot& snapshot, const BusContext& context, std::size_t index,
                              std::string_view method, GVariant* parameters)
{
    // Only a node table_of recognises as a table answers; anything else gets null.
    const std::optional<TableView> table = table_of(snapshot, index);
    if (!table) {
        return nullptr;
    }
    // The column count as gint32, for the flat index arithmetic below.
    const auto columns = static_cast<gint32>(bus_count(table->columns));
    if (method == "GetAccessibleAt" || method == "GetIndexAt" || method == "GetRowExtentAt"
        || method == "GetColumnExtentAt" || method == "IsSelected") {
        gint32 row = 0;
        gint32 column = 0;
        g_variant_get(parameters, "(ii)", &row, &column);
        const std::optional<std::size_t> cell = table_cell(snapshot, *table, row, column);
        if (method == "GetAccessibleAt") {
            return g_variant_new("(@(so))", cell ? reference(context, snapshot.nodes[*cell].object) : null_reference());
        }
        if (method == "GetIndexAt") {
            // Row 2, column 1 of a 4-column table gives 2 * 4 + 1 = 9; no cell gives -1.
            return g_variant_new("(i)", cell ? row * columns + column : -1);
        }
        if (method == "IsSelected") {
            return g_variant_new("(b)", cell && snapshot.nodes[*cell].node.flags.selected);
        }
        // GetRowExtentAt and GetColumnExtentAt: each cell spans one row and one column, 0 where
        // there is no cell.
        return g_variant_new("(i)", cell ? 1 : 0);
    }
    if (method == "GetRowAtIndex" || method == "GetColumnAtIndex" || method == "GetRowColumnExtentsAtIndex") {
        gint32 at = 0;
        g_variant_get(parameters, "(i)", &at);
        // cell is only set when the table has columns, so the division below never divides by
        // zero.
        const std::optional<std::size_t> cell = item_at(snapshot, index, at);
        // Position 9 with 4 columns gives row 2 and column 1; without a cell both are -1.
        const gint32 row = cell ? at / columns : -1;
        const gint32 column = cell ? at % columns : -1;
        if (method == "GetRowAtIndex") {
            return g_variant_new("(i)", row);
        }
        if (method == "GetColumnAtIndex") {
            return g_variant_new("(i)", column);
        }
        // Found, row, column, row extent, column extent and whether the cell is selected.
        return g_variant_new("(biiiib)", cell.has_value(), row, column, cell ? 1 : 0, cell ? 1 : 0,
                             cell && snapshot.nodes[*cell].node.flags.selected);
    }
    if (method == "GetRowDescription" || method == "GetColumnDescription" || method == "GetRowHeader"
        || method == "GetColumnHeader" || method == "IsRowSelected" || method == "IsColumnSelected"
        || method == "AddRowSelection" || method == "AddColumnSelection" || method == "RemoveRowSelection"
        || method == "RemoveColumnSelection") {
        gint32 at = 0;
        g_variant_get(parameters, "(i)", &at);
        const bool inside = at >= 0;
        // A negative index is mapped to 0 only for the cast; `inside` keeps it from matching
        // anything.
        const auto place = static_cast<std::size_t>(inside ? at : 0);
        if (method == "GetRowDescription") {
            const bool found = inside && place < table->rows.size();
            // A row's description is its row node's label, empty past the last row.
            return g_variant_new("(@s)", text_variant(found ? snapshot.nodes[table->rows[place]].node.label : ""));
        }
        // Header cells are indexed by column.
        const bool has_header = inside && place < table->header_cells.size();
        if (method == "GetColumnDescription") {
            return g_variant_new(
                "(@s)", text_variant(has_header ? text_of(snapshot.nodes[table->header_cells[place]].node) : ""));
        }
        if (method == "GetColumnHeader") {
            return g_variant_new("(@(so))", has_header ? reference(context, snapshot.nodes[table->header_cells[place]].object)
                                                       : null_reference());
        }
        if (method == "GetRowHeader") {
            // Rows never have headers.
            return g_variant_new("(@(so))", null_reference());
        }
        // Whole rows and columns are neither read nor chosen as such.
        return g_variant_new("(b)", FALSE);
    }
    if (method == "GetSelectedRows" || method == "GetSelectedColumns") {
        // No row or column is ever selected as a whole, so the list is empty.
        return g_variant_new("(@ai)", g_variant_new_array(G_VARIANT_TYPE_INT32, nullptr, 0));
    }
    return nullptr;
}

GVariant* answer_table_property(const AccessSnapshot& snapshot, std::size_t index, std::string_view property)
{
    const std::optional<TableView> table = table_of(snapshot, index);
    if (!table) {
        return nullptr;
    }
    if (property == "NRows") {
        // NRows counts the rows of table->rows.
        return g_variant_new_int32(bus_count(table->rows.size()));
    }
    if (property == "NColumns") {
        return g_variant_new_int32(bus_count(table->columns));
    }
    if (property == "Caption" || property == "Summary") {
        // No caption or summary exists; the reference points at no object.
        return null_reference();
    }
    if (property == "NSelectedRows" || property == "NSelectedColumns") {
        return g_variant_new_int32(0);
    }
    return nullptr;
}

GVariant* answer_table_cell_method(const AccessSnapshot& snapshot, const BusContext& context, std::size_t index,
                                   std::string_view method)
{
    const std::optional<CellPlace> place = cell_place(snapshot, index);
    if (!place) {
        return nullptr;
    }
    if (method == "GetColumnHeaderCells") {
        // The grid's table is rebuilt from place->grid to find this cell's column header.
        const std::optional<TableView> table = table_of(snapshot, place->grid);
        std::vector<std::size_t> headers;
        if (table && place->column < table->header_cells.size()) {
            headers.push_back(table->header_cells[place->column]);
        }
        return g_variant_new("(@a(so))", references(snapshot, context, headers));
    }
    if (method == "GetRowHeaderCells") {
        // Cells have no row headers.
        return g_variant_new("(@a(so))", references(snapshot, context, {}));
    }
    if (method == "GetRowColumnSpan") {
        // The cell's row and column, each with a span of 1.
        return g_variant_new("(iiii)", bus_count(place->row), bus_count(place->column), 1, 1);
    }
    return nullptr;
}

GVariant* answer_table_cell_property(const AccessSnapshot& snapshot, const BusContext& context, std::size_t index,
                                     std::string_view property)
{
    const std::optional<CellPlace> place = cell_place(snapshot, index);
    if (!place) {
        return nullptr;
    }
    if (property == "ColumnSpan" || property == "RowSpan") {
        return g_variant_new_int32(1);
    }
    if (property == "Position") {
        return g_variant_new("(ii)", bus_count(place->row), bus_count(place->column));
    }
    if (property == "Table") {
        // Table refers to the grid the cell belongs to.
        return reference(context, snapshot.nodes[place->grid].object);
    }
    return nullptr;
}

GVariant* answer_selection_method(const AccessSnapshot& snapshot, const BusContext& context, std::size_t index,
                                  std::string_view method, GVariant* parameters)
{
    if (method == "GetSelectedChild") {
        gint32 at = 0;
        g_variant_get(parameters, "(i)", &at);
        const std::vector<std::size_t> selected = selected_items(snapshot, index);
        // `at` counts among the selected items only, e.g. with two cells selected, at 1 names the
        // second of them in row order.
        const bool found = at >= 0 && static_cast<std::size_t>(at) < selected.size();
        return g_variant_new("(@(so))", found ? reference(context, snapshot.nodes[selected[static_cast<std::size_t>(at)]].object)
                                              : null_reference());
    }
    if (method == "IsChildSelected") {
        gint32 at = 0;
        g_variant_get(parameters, "(i)", &at);
        const std::optional<std::size_t> item = item_at(snapshot, index, at);
        // The position is counted as item_at counts it: cells row by row in a grid, children
        // elsewhere.
        return g_variant_new("(b)", item && snapshot.nodes[*item].node.flags.selected);
    }
    // Choosing goes through the application's own controls (SelectChild
    // is queued by the bridge); the rest is not offered.
    if (method == "SelectChild" || method == "DeselectSelectedChild" || method == "SelectAll"
        || method == "ClearSelection" || method == "DeselectChild") {
        return g_variant_new("(b)", FALSE);
    }
    return nullptr;
}

GVariant* answer_selection_property(const AccessSnapshot& snapshot, std::size_t index, std::string_view property)
{
    if (property == "NSelectedChildren") {
        // The same list GetSelectedChild indexes, clamped to the int32 range.
        return g_variant_new_int32(bus_count(selected_items(snapshot, index).size()));
    }
    return nullptr;
}

} // namespace varo_ui::a11y::bus
