#pragma once
// The cells of a sheet in the workbook document: "cells" / "{col},{row}" maps
// holding "raw" (the stored input text) and "fmt" (the number-format text).

#include "actions/action_records.hpp"
#include "automerge/document.hpp"
#include "cell_text/number_format.hpp"
#include "formula/cell_map.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zellix {

// The sheet grid: columns 0 to 16383, rows 0 to 1048575.
inline constexpr std::uint32_t grid_column_count = 16384;
inline constexpr std::uint32_t grid_row_count = 1048576;

// A sheet's formats other than general, by cell.
using SheetFormats = CellMap<NumberFormat>;

// One sheet as read from the document.
struct SheetContents {
    std::string name;     // "name" when it is text, else empty
    SheetCells raw;       // the non-empty raw texts
    SheetFormats formats; // the formats other than general
};

// "{col},{row}" in decimal: the key of C1 is "2,0".
std::string cell_key(std::uint32_t col, std::uint32_t row);

// The cell a key names, when the key is the canonical form of a cell inside
// the grid. Other keys (leading zeros, signs, blanks, more parts, cells
// outside the grid) are none, so that no stray key can stand in for a real
// cell.
std::optional<CellAddress> parse_cell_key(std::string_view key) noexcept;

// The sheet's "cells" map, put in place when missing; none when the sheet
// does not exist. Creates it (and "wb", "sheets").
std::optional<automerge::ObjId> doc_cells_map(automerge::Transaction& tx, std::uint64_t index);

// The sheet at a position with its name, raw texts and formats; a "fmt"
// without a known currency code takes `default_currency`. An absent sheet
// gives empty contents. Creates "wb" and "sheets" only.
SheetContents doc_read_sheet(automerge::Transaction& tx, std::uint64_t index, std::uint8_t default_currency);

// The same for a sheet map in hand; never changes the document.
SheetContents read_sheet_contents(const automerge::Document& doc, const automerge::ObjId& sheet,
                                  std::uint8_t default_currency);

// What read_sheet_contents reads from a sheet named `name` that a new
// sheet's writes made (each cell at most once, as an import writes them).
SheetContents sheet_contents_of_writes(std::string name, std::span<const CellWrite> writes,
                                       std::uint8_t default_currency);

// The same, telling `cell_map` the cell and object id of every cell map it
// reads, in the same walk.
SheetContents read_sheet_contents(const automerge::Document& doc, const automerge::ObjId& sheet,
                                  std::uint8_t default_currency,
                                  automerge::FunctionRef<void(CellAddress cell, const automerge::ObjId& map)> cell_map);

// The cell's "raw" when it is text. Creates the sheet's "cells".
std::optional<std::string> doc_cell_raw(automerge::Transaction& tx, std::uint64_t index, std::uint32_t col,
                                        std::uint32_t row);

// Stores a cell's raw text. The empty text clears it: the whole entry goes
// unless the cell has a "fmt", which then stays beside an empty "raw".
// Nothing happens when the sheet does not exist. These writers return the
// store's error when it refuses the write.
automerge::Status doc_set_cell_raw(automerge::Transaction& tx, std::uint64_t index, std::uint32_t col,
                                   std::uint32_t row, std::string_view raw);

// Stores a cell's format as its stored text ("general" included: the key is
// never deleted). Nothing happens when the sheet does not exist.
automerge::Status doc_set_cell_format(automerge::Transaction& tx, std::uint64_t index, std::uint32_t col,
                                      std::uint32_t row, NumberFormat format);

// The same two writes into a "cells" map in hand.
automerge::Status set_cell_raw_in(automerge::Transaction& tx, const automerge::ObjId& cells, std::uint32_t col,
                                  std::uint32_t row, std::string_view raw);
automerge::Status set_cell_format_in(automerge::Transaction& tx, const automerge::ObjId& cells, std::uint32_t col,
                                     std::uint32_t row, NumberFormat format);

// Writes one cell named by an A1 reference; a reference that does not read
// writes nothing. The two format writers use the parameter 0 or 1.
automerge::Status set_cell_by_a1(automerge::Transaction& tx, std::uint64_t index, std::string_view a1,
                                 std::string_view raw);
automerge::Status set_format_by_a1(automerge::Transaction& tx, std::uint64_t index, std::string_view a1,
                                   NumberFormatKind kind);
automerge::Status set_format_by_a1_param1(automerge::Transaction& tx, std::uint64_t index, std::string_view a1,
                                          NumberFormatKind kind);

} // namespace zellix
