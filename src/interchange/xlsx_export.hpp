#pragma once

#include <filesystem>
#include <span>

#include "interchange/export_failure.hpp"
#include "interchange/sheet_table.hpp"

namespace zellix {

// Writes the tables as an XLSX workbook at `path`, one worksheet per table
// in order, named by XlsxSheetNamer. Cells are written from each table's
// stored cells: formulas with their computed text as cached result, numbers
// with their format's code, booleans under the boolean format, texts.
// A failure gives the writer's message, or one naming the cell it could not
// take.
ExportFailure export_xlsx(const std::filesystem::path& path, std::span<const SheetTable> tables);

} // namespace zellix
