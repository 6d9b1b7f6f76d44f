#pragma once

#include "spreadsheet_reader/sheet_builder.hpp"
#include "spreadsheet_reader/xlsx_package.hpp"

namespace spreadsheet_reader::detail {

// Reads one worksheet part: values by cell type (n, s, str, inlineStr, b,
// e, d), dates by the cell's number format, formulas with shared formulas
// expanded through the options' shift.
Result<SheetCells> read_xlsx_sheet(ZipArchive& archive, std::uint64_t part, const XlsxPackage& package,
                                   const std::string& sheet_name, const Options& options, CellBudget& budget);

// The kind of an error value's text ("#DIV/0!"...); nothing for texts
// outside the eight kinds.
std::optional<CellError> cell_error_from_text(std::string_view text);

// A number as a cell holds it: an integer when written as one that fits,
// else a float; nothing when the text is not a number.
std::optional<Cell> number_cell(std::string_view text);

} // namespace spreadsheet_reader::detail
