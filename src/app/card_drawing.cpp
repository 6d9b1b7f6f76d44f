#include "app/card_drawing.hpp"

namespace zellix {

void draw_chart_cards(ZellixApp&, varo_ui::app::DrawContext&) {}

void draw_comment_card(ZellixApp&, varo_ui::app::DrawContext&) {}

} // namespace zellix
