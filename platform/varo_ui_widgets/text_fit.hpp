#pragma once

#include <string>
#include <string_view>

#include "varo_ui/scene.hpp"
#include "varo_ui/text_render.hpp"

namespace varo_ui::widget {

// `text` as it fits in `width` at `size`: whole when it fits, otherwise its
// longest start (cut between characters) followed by "…", or nothing when
// not even the ellipsis fits.
std::string fit_text(const text_render::TextRenderer& renderer, std::string_view text, double size,
                     const scene::TextStyle& style, double width);

} // namespace varo_ui::widget
