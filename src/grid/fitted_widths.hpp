#pragma once
// Column widths fitted to the texts the cells show. The measured widths are
// kept between fits, so a fit after an edit measures only the cells the
// edit changed; a fit after anything else (another sheet, formula view
// switched, another text size) measures every cell with a value.

#include "formula/cell_map.hpp"
#include "varo_ui/text_render.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zellix {

struct GridView;

// The measured text widths of one column, by row, and the widest of them.
// Only texts wide enough to widen the column are kept (the others never
// decide its width): most sheets keep none.
struct ColumnTextWidths {
    std::unordered_map<std::uint32_t, double> by_row;
    double widest = 0;
};

// Measured widths by text, so a text met again costs a lookup. When the
// renderer's digits are interchangeable (every digit as wide as "0", and no
// pair of a digit with a digit or a character of number formats fitting
// closer or wider than the same pair with "0"), a text of printable ASCII
// and those characters is kept under its form with every digit written as
// "0" if each character beside a digit passes the same check (done once per
// character, when first met beside a digit): columns of numbers, or of texts
// that differ in their numbers alone ("r3.7-4"), then cost a handful of
// measurements.
enum class DigitNeighbour : std::uint8_t { unchecked, alike, unlike };

struct TextWidthCache {
    const void* shaper = nullptr;
    double size = 0;
    bool digits_interchangeable = false;
    // Whether every digit measures as "0" does beside each ASCII character.
    std::array<DigitNeighbour, 128> ascii_digit_neighbours{};
    std::unordered_map<std::string, double> widths;

    double measure(std::string_view text, const varo_ui::text_render::TextRenderer& renderer, double text_size);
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
    double measured_scale = 0;
    TextWidthCache text_widths;
};

// At the start of a paint while `layout_dirty` is set: each column without a
// width of the user's gets the width of its widest text (value shown in its
// format, or raw input in formula view) measured at `text_size` plus 6s on
// each side, within 108s .. 324s; only widths above 108s are kept. Then the
// view is laid out again and `layout_dirty` cleared.
void fit_column_widths(GridView& view, const varo_ui::text_render::TextRenderer& text, double text_size);

} // namespace zellix
