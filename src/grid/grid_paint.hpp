#pragma once
// Drawing the sheet view into the scene, once per frame: background,
// selection, cell texts, grid lines, the active cell's outline, the fill
// handle or the fill preview, boxes around the references of the formula
// being edited, headers, scrollbars and, on top, the in-cell editor with
// its selection, coloured formula text and caret. Only the visible columns
// and rows are walked.

#include "grid/grid_view.hpp"
#include "varo_ui/color.hpp"
#include "varo_ui/geometry.hpp"
#include "varo_ui/scene.hpp"
#include "varo_ui/text_render.hpp"
#include "varo_ui/theme.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zellix {

// The seven colours of references in a formula, by slot modulo 7.
varo_ui::Color reference_highlight_color(std::size_t index);

struct CellTextStyle {
    double size = 13;
    varo_ui::Color color;
    bool right_aligned = false;
};

// The grid area of the view. The only state it changes is the fitted
// column widths, when the layout is dirty.
void paint_grid(GridView& view, varo_ui::scene::Scene& scene, const varo_ui::Transform& transform,
                const varo_ui::text_render::TextRenderer& text, const varo_ui::theme::Theme& theme);

// A cell's text, 6s in from its left or right border, centred vertically
// and cut at the cell's border; nothing when the cell is 2 units wide or less.
void draw_cell_text(const GridView& view, varo_ui::scene::Scene& scene, const varo_ui::Transform& transform,
                    const varo_ui::text_render::TextRenderer& text, std::string_view shown, const CellTextStyle& style,
                    const varo_ui::Rect& cell);

// A text starting at (x, y), a formula's references in their colours and
// the rest in `color`; returns the x of the caret at character
// `caret_index` (x itself when the caret lies nowhere in the text or is not shown).
double draw_formula_text(varo_ui::scene::Scene& scene, const varo_ui::Transform& transform,
                         const varo_ui::text_render::TextRenderer& text, std::string_view formula,
                         varo_ui::Color color, bool show_caret, std::uint64_t caret_index, double size, double x,
                         double y);

} // namespace zellix
