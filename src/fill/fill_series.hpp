#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "cell_text/number_format.hpp"
#include "formula/cell_value.hpp"

// Extending a run of cells by dragging the fill handle. For one column (or
// row) of the selection, the source cells in order and the number of target
// cells after them give the texts and formats to store in the targets.
// Series are tried in this order: formulas are copied with their relative
// references moved; numbers continue linearly; dates continue by days or by
// whole months; month and weekday names continue through their list; texts
// ending in a number count on; anything else repeats.
namespace zellix {

// One source cell, as the grid shows it.
struct FillSource {
    std::string raw;      // the stored raw input
    CellValue value;      // the computed value
    NumberFormat format;  // the effective format, general when it has none
};

// One filled target cell.
struct FilledCell {
    std::string raw;
    NumberFormat format;

    friend bool operator==(const FilledCell&, const FilledCell&) = default;
};

// Exactly `target_count` cells for the targets after the sources. The units
// give the direction of one step: 0 and 1 down a column, 1 and 0 right
// along a row. No source or no target gives no cells.
std::vector<FilledCell> fill_series(std::span<const FillSource> sources, std::size_t target_count,
                                    std::int64_t column_unit, std::int64_t row_unit);

// The repeating fill: target j takes source j mod n, a formula with its
// relative references moved by the distance between the two cells.
std::vector<FilledCell> fill_copy_cycle(std::span<const FillSource> sources, std::size_t target_count,
                                        std::int64_t column_unit, std::int64_t row_unit);

// Whether the raw text, leading white space removed, starts with "=".
bool is_formula_text(const FillSource& source);

// The text that names and numbered texts are matched against: the raw text
// trimmed when the value is empty, else the value as text.
std::string fill_source_text(const FillSource& source);

} // namespace zellix
