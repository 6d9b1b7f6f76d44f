#pragma once
// A sheet's contents evaluated and laid out as the table every exporter
// writes.

#include "doc/sheet_cells.hpp"
#include "formula/cell_map.hpp"
#include "interchange/sheet_table.hpp"

#include <string>

namespace zellix {

// Evaluates the sheet, gives each formula cell without a format of its own
// the format its formula implies, and builds the table (build_export_table).
SheetTable snapshot_sheet_for_export(const SheetContents& contents);

// The table of a sheet's raw texts, formats and computed values: the
// rectangle from A1 to the largest column and row that hold a raw text (one
// empty cell for a sheet without any; formats alone never widen it). A cell
// with a raw text carries its format (general when it has none) and:
// - a raw text that is no formula and has the text format, or a formula
//   with nothing after its "=": that text, and no formula;
// - else a number value: its general text, and the formula when the raw
//   text is one;
// - a raw text that is no formula: that text;
// - a formula with any other value: the value's text ("" for an empty
//   value, "TRUE", an error's text, marked as an error) and the formula.
SheetTable build_export_table(std::string name, const SheetCells& raws, const SheetFormats& formats,
                              const SheetValues& values);

} // namespace zellix
