/*
 * Derives the command palette's rectangles from its panel using fixed margins. list_height and
 * prompt_height give panel heights built from the same constants that list_layout and
 * prompt_layout use, so a panel sized by one fits the other.
 */
#include "varo_ui_widgets/palette_layout.hpp"

#include <algorithm>

namespace varo_ui::widget::command_palette {
namespace {

constexpr double padding = 10;
constexpr double field_height = 40;
// The list starts below the field and a gap: 10 + 40 + 8 = 58.
constexpr double list_top = padding + field_height + 8;
constexpr double footer_height = 30;
constexpr double row_inset = 6;
constexpr double prompt_field_top = 68;

} // namespace

double list_height(std::size_t shown_rows)
{
    // Three rows give 58 + 108 + 6 + 30 = 202. Zero rows still count as one, giving 130.
    return list_top + row_height * static_cast<double>(std::max<std::size_t>(shown_rows, 1)) + 6 + footer_height;
}

// 68 + 40 + 10 + 30 = 148.
double prompt_height() { return prompt_field_top + field_height + 10 + footer_height; }

PaletteLayout list_layout(const Rect& panel, std::size_t shown_rows)
{
    PaletteLayout layout;
    layout.panel = panel;
    layout.field = Rect{panel.x0 + padding, panel.y0 + padding, panel.x1 - padding, panel.y0 + padding + field_height};
    // Room for the search glyph on the left.
    layout.field_text = layout.field.inset(34, 0, 12, 0);
    layout.first_row = Rect{panel.x0 + row_inset, panel.y0 + list_top, panel.x1 - row_inset, panel.y0 + list_top + row_height};
    // An empty list keeps one row's height, matching list_height.
    const double rows = static_cast<double>(std::max<std::size_t>(shown_rows, 1));
    layout.list = Rect{layout.first_row.x0, layout.first_row.y0, layout.first_row.x1, layout.first_row.y0 + row_height * rows};
    // The footer is anchored to the bottom of the panel, not placed under the list.
    layout.footer = Rect{panel.x0, panel.y1 - footer_height, panel.x1, panel.y1};
    return layout;
}

PaletteLayout prompt_layout(const Rect& panel)
{
    PaletteLayout layout;
    layout.panel = panel;
    layout.title = Rect{panel.x0 + padding + 6, panel.y0 + 12, panel.x1 - padding - 6, panel.y0 + 36};
    layout.caption = Rect{panel.x0 + padding + 6, panel.y0 + 40, panel.x1 - padding - 6, panel.y0 + 62};
    layout.field = Rect{panel.x0 + padding, panel.y0 + prompt_field_top, panel.x1 - padding,
                        panel.y0 + prompt_field_top + field_height};
    layout.field_text = layout.field.inset(12, 0, 12, 0);
    layout.footer = Rect{panel.x0, panel.y1 - footer_height, panel.x1, panel.y1};
    return layout;
}

} // namespace varo_ui::widget::command_palette
