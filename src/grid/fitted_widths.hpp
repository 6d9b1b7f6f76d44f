#pragma once
// Column widths fitted to the texts the cells show. The measured widths are
// kept between fits, so a fit after an edit measures only the cells the
// edit changed; a fit after anything else (another sheet, formula view
// switched, another text size) measures every cell with a value.

#include "formula/cell_map.hpp"
#include "varo_ui/text_render.hpp"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace zellix {

struct GridView;

// The measured text widths of one column, by row (only cells that show a
// non-empty text), and the widest of them.
struct ColumnTextWidths {
    std::unordered_map<std::uint32_t, double> by_row;
    double widest = 0;
};

struct FitState {
    // The next fit measures every cell.
    bool measure_all = true;
    // Otherwise these cells (and only these) are measured again.
    std::vector<CellAddress> changed;
    std::unordered_map<std::uint32_t, ColumnTextWidths> columns;
    // What the kept widths were measured with.
    double measured_size = 0;
    bool measured_formula_view = false;
    const void* measured_with = nullptr;
};

// At the start of a paint while `layout_dirty` is set: each column without a
// width of the user's gets the width of its widest text (value shown in its
// format, or raw input in formula view) measured at `text_size` plus 6s on
// each side, within 108s .. 324s; only widths above 108s are kept. Then the
// view is laid out again and `layout_dirty` cleared.
void fit_column_widths(GridView& view, const varo_ui::text_render::TextRenderer& text, double text_size);

} // namespace zellix
