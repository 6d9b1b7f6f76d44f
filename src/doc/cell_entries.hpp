#pragma once
// The cell maps of a sheet as they are stored, for writers that compare what
// a key holds with what it must hold before they write.

#include "automerge/document.hpp"
#include "cell_text/number_format.hpp"
#include "formula/cell_map.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace zellix {

// One key of a sheet's "cells" map whose winning value is a cell map.
struct CellEntry {
    CellAddress cell;
    automerge::ObjHandle map;                      // the cell map
    std::string raw;                               // "raw" when it is text, else empty
    NumberFormat format = NumberFormat::general(); // "fmt" as the sheet reader reads it
    bool has_fmt = false;                          // "fmt" holds a value of any kind
    bool has_other_keys = false;                   // a key other than "raw" and "fmt"
    bool only_value = true;                        // the cell map is its key's only value

    // The cell shows content to the sheet reader: a raw text or a format
    // other than general.
    bool has_content() const noexcept { return !raw.empty() || format.kind != NumberFormatKind::General; }
};

// A cell's place in column-major order, by column, then row.
constexpr std::uint64_t column_major_rank(CellAddress cell) noexcept
{
    return (std::uint64_t{cell.col} << 32) | cell.row;
}

// Every cell key of the "cells" map `cells` that names a cell inside the grid
// in canonical form and holds a map, sorted by column, then row. A "fmt" text
// without a known currency code takes `default_currency`.
std::vector<CellEntry> read_cell_entries(const automerge::Document& doc, const automerge::ObjId& cells,
                                         std::uint8_t default_currency);

} // namespace zellix
