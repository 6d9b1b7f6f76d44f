#pragma once

#include <cstdint>
#include <string>

#include "spreadsheet_reader/cells.hpp"
#include "spreadsheet_reader/result.hpp"
#include "spreadsheet_reader/spreadsheet_reader.hpp"

namespace spreadsheet_reader::detail {

// What the cells a workbook hands out may still cost, over all its sheets.
struct CellBudget {
    std::uint64_t cells = 0;
    std::uint64_t text_bytes = 0;
};

// The texts of the limits every reader part refuses with.
std::string too_many_cells_message(const Limits& limits);
std::string too_much_text_message(const Limits& limits);

// Collects one sheet's cells as they are read, refusing the sheet the
// moment a cell falls outside the grid or the workbook passes its cell or
// text budget.
class SheetBuilder {
public:
    SheetBuilder(std::string sheet_name, const Limits& limits, CellBudget& budget);

    // Charges text about to be held (a cell's text or formula as it grows).
    Status charge_text(std::uint64_t bytes);
    // One cell; a cell with neither a value nor a formula is not stored.
    Status put(std::uint64_t row, std::uint64_t col, Cell value, std::string formula);
    // A cell repeated over a block of rows and columns (ODS): checked whole
    // before anything is stored.
    Status put_block(std::uint64_t row, std::uint64_t col, std::uint64_t rows, std::uint64_t cols, const Cell& value,
                     const std::string& formula);

    // The cells in row-major order; a position given twice keeps its last cell.
    SheetCells finish();

private:
    Status check_position(std::uint64_t row, std::uint64_t col) const;
    Status charge_cells(std::uint64_t count);

    std::string sheet_name_;
    const Limits& limits_;
    CellBudget& budget_;
    std::vector<PlacedCell<Cell>> values_;
    std::vector<PlacedCell<std::string>> formulas_;
};

} // namespace spreadsheet_reader::detail
