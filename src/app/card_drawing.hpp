#pragma once
// The chart cards and the comment card drawn beside the grid; each frame
// records their buttons in card_hits.

#include "app/zellix_app.hpp"

namespace zellix {

void draw_chart_cards(ZellixApp& app, varo_ui::app::DrawContext& context);
void draw_comment_card(ZellixApp& app, varo_ui::app::DrawContext& context);

} // namespace zellix
