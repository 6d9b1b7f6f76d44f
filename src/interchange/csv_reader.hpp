#pragma once
// Reading comma-separated text: double quotes at a field's start quote,
// commas separate fields, line feeds end rows.

#include "base/expected.hpp"
#include "doc/action_limits.hpp"
#include "doc/sheet_cells.hpp"
#include "formula/cell_map.hpp"
#include "interchange/sheet_table.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace zellix {

// The non-empty fields of a text by cell (zero-based column and row), in
// row-major order.
using CsvFields = CellMap<std::string>;

// Reads every field of a text. One leading UTF-8 byte-order mark is skipped.
// Walking the text with a current row and column:
// - inside quotes, two double quotes give one and a lone one leaves the
//   quotes; everything else, commas and line breaks included, is field text;
// - outside quotes, a line feed ends the field and the row, a carriage
//   return is dropped (so CR LF ends a row like LF), a comma ends the field,
//   a double quote enters quotes when it is the field's first character and
//   is field text anywhere else ('12" ruler' and 'ab"c' are read as they
//   stand; '"a,b"c"' is the field 'a,bc"'), and anything else is field text.
// Fields are not trimmed; an unterminated quote runs to the end. Empty
// fields, "" included, and empty lines store nothing but still move on.
// A field past column or row 2^32 - 1 (only in texts over 4 GiB) has no
// cell to go in and is left out.
CsvFields parse_csv(std::string_view text);

// What an import reads at most. Each limit includes the value named.
struct CsvImportLimits {
    std::uint64_t max_fields = action_limits::import_cells;           // populated fields
    std::uint64_t max_text_bytes = action_limits::import_input_bytes; // bytes of all fields together
    std::uint64_t max_field_bytes = action_limits::cell_input_bytes;  // bytes of one field
    std::uint64_t grid_columns = grid_column_count;                  // fields lie in columns below this
    std::uint64_t grid_rows = grid_row_count;                        // and rows below this
    std::uint64_t max_dense_cells = 1000000; // rows × columns from A1 to the last field
};

// parse_csv for an import: the same fields, or the first limit the text
// passes, named as the import reports it, in this order:
// - more than max_fields fields: "more than {} populated cells";
// - a field outside the grid: "a cell is outside the supported workbook grid";
// - a rectangle above max_dense_cells: "CSV dimensions require {} cells,
//   above the {} import limit" (the rectangle's cells in 64 bits, the limit);
// - then, for the first field in row-major order that passes one, the
//   running bytes above max_text_bytes: "imported cell input is too large",
//   or a field above max_field_bytes: oversized_cell_message for its cell.
// Nothing past a limit is kept: the map never holds more than the limits
// allow, and a field's text is kept only up to max_field_bytes + 1. Past the
// field limit the reading stops at once; past another it goes on without
// keeping anything, only to find out whether a limit earlier in the order
// above is passed too and, for the rectangle, its final size.
// The refusal of an imported cell whose text passes `limit` bytes: "imported
// cell B3 holds more than 32768 bytes, the most a cell can hold".
std::string oversized_cell_message(std::uint32_t col, std::uint32_t row, std::uint64_t limit);

Expected<CsvFields, std::string> parse_csv_bounded(std::string_view text, const CsvImportLimits& limits = {});

// The table an imported text makes: from A1 to its largest column and row
// (one empty cell for a text without fields), each field a cell with that
// text, no formula and the general format.
SheetTable csv_import_table(std::string name, const CsvFields& fields);

} // namespace zellix
