#pragma once
// What an export takes from the workbook, read on the calling thread before
// the export's work starts elsewhere.

#include "automerge/document.hpp"
#include "doc/sheet_cells.hpp"
#include "interchange/spreadsheet_format.hpp"

#include <cstdint>
#include <vector>

namespace zellix {

// The sheets an export writes, each with the default currency taken for a
// stored "currency" format without a code: a CSV export takes the active
// sheet alone, an XLSX or ODS export every sheet in workbook order.
// Creates "wb" and "sheets" when missing, like every sheet read.
std::vector<SheetContents> export_snapshot(automerge::Transaction& tx, SpreadsheetFormat format,
                                           std::uint64_t active_sheet, std::uint8_t default_currency);

} // namespace zellix
