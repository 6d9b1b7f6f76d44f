#pragma once
// The chart cards and the comment card drawn beside the grid; each frame
// records their buttons in card_hits.

#include "app/chrome.hpp"
#include "app/workbook_view.hpp"
#include "varo_ui/app.hpp"

namespace zellix {

void draw_chart_cards(const WorkbookView& view, Chrome& chrome, varo_ui::app::DrawContext& context);
void draw_comment_card(const WorkbookView& view, Chrome& chrome, varo_ui::app::DrawContext& context);

} // namespace zellix
