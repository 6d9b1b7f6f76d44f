#pragma once

#include <cstddef>

#include "varo_ui/geometry.hpp"

// Where the parts of the command palette lie in its panel, in logical
// units. The events and the drawing read the same layout, so a press hits
// what was drawn.
namespace varo_ui::widget::command_palette {

inline constexpr double panel_width = 560;
inline constexpr double row_height = 36;

struct PaletteLayout {
    Rect panel;
    // The box of the filter or argument field, and where its text goes.
    Rect field;
    Rect field_text;
    // The list: the first shown row's rectangle (the others follow it
    // downwards, row_height apart) and the area all shown rows cover.
    Rect first_row;
    Rect list;
    // The argument prompt's title line and the field's caption.
    Rect title;
    Rect caption;
    // The line of key hints at the bottom, below a separator at its top.
    Rect footer;

    Rect row(std::size_t shown) const { return first_row.translate(0, row_height * static_cast<double>(shown)); }
};

// The list's layout with `shown_rows` rows (an empty list keeps the room
// of one row for its message).
PaletteLayout list_layout(const Rect& panel, std::size_t shown_rows);
PaletteLayout prompt_layout(const Rect& panel);

// The panel's height for the list with `shown_rows` rows, and for the prompt.
double list_height(std::size_t shown_rows);
double prompt_height();

} // namespace varo_ui::widget::command_palette
