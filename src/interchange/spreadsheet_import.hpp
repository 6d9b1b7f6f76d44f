#pragma once
// XLSX and ODS workbooks read into sheet tables, and imported tables made
// into the sheets of an import action.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "actions/action_builders.hpp"
#include "actions/action_records.hpp"
#include "base/expected.hpp"
#include "interchange/sheet_table.hpp"
#include "spreadsheet_reader/cells.hpp"

namespace zellix {

// Every sheet of the workbook in workbook order, or the reader's message.
// A table starts at A1 and covers every cell that holds a value or a
// formula; formulas are in the program's syntax (normalize_imported_formula).
Expected<std::vector<SheetTable>, std::string> import_xlsx(const std::filesystem::path& path);
Expected<std::vector<SheetTable>, std::string> import_ods(const std::filesystem::path& path);
// The same over the file's bytes, read already.
Expected<std::vector<SheetTable>, std::string> import_xlsx_bytes(std::span<const std::uint8_t> bytes);
Expected<std::vector<SheetTable>, std::string> import_ods_bytes(std::span<const std::uint8_t> bytes);

// A reader cell as a table cell without formula: numbers in general text,
// booleans as "TRUE"/"FALSE" with the boolean format, date-times as their
// serial with the ISO date format (the H24 time format when the cell holds
// only a time of day), texts and error kinds ("#Div0") with the text
// format; nothing gives an empty cell.
TableCell imported_value_text(const spreadsheet_reader::Cell& cell);

// One sheet of an import action: the name ("Imported" when empty or blank),
// the cells as writes sorted by row, then column, and a fresh sheet
// identity. The cell count is added, saturating, to `imported_cells`.
ImportedSheet build_imported_sheet(std::string name, std::vector<CellEdit> cells, std::uint64_t& imported_cells);

} // namespace zellix
