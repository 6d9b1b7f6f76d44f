#pragma once

// Small sheets written in A1 notation, and values described as short texts
// so that expectations read as one line each: 3, -0, "b", TRUE, #N/A, empty.

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "formula/cell_map.hpp"
#include "formula/cell_value.hpp"

namespace zellix::testing {

using CellTexts = std::initializer_list<std::pair<std::string_view, std::string_view>>;

// A sheet from (A1 address, raw text) pairs.
SheetCells sheet_of(CellTexts cells);

// A value as text: a number in its shortest round-trip form ("-0" keeps its
// sign), a text in double quotes, TRUE/FALSE, an error's text, or "empty".
std::string describe(const CellValue& value);

// The description of a cell's value, or "absent" when the cell has none.
std::string value_at(const SheetValues& values, std::string_view a1);

// The value of `formula` (with its "=") placed in a cell beyond the grid's
// last column (XFE1, outside every range of the grid), evaluated with the
// whole sheet.
std::string eval_in(CellTexts cells, std::string_view formula);

} // namespace zellix::testing
