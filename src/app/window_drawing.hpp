#pragma once
// Helpers of the window's drawing that input handling shares: the name
// box's character filter, the tab colours and the centre of a rectangle.

#include "varo_ui/color.hpp"
#include "varo_ui/geometry.hpp"

#include <cstdint>

namespace zellix {

// The name box takes no white space and no control characters (codes
// below 32, DEL and 128 to 159).
bool sheet_name_char_filter(char32_t c);
// The six tab colours, by palette index modulo 6: red, orange, green, blue,
// purple, pink.
varo_ui::Color sheet_tab_color(std::uint32_t index);
varo_ui::Point rect_center(const varo_ui::Rect& rect);

} // namespace zellix
