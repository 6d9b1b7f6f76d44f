// The cards floating over the grid: up to three chart cards down the top
// right corner of the grid area, each a column or line plot of its source
// range's evaluated numbers, and the card of the active sheet's first
// comment thread at the top left. Every button becomes a CardHit.
//
// Text positions below are where the text's baseline lies; a run's origin
// is the top of its em box, `baseline_share` of the size above it.

#include "app/card_drawing.hpp"

#include "app/card_plot.hpp"
#include "base/a1.hpp"
#include "base/unicode_text.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zellix {

namespace {

using varo_ui::Color;
using varo_ui::Point;
using varo_ui::Rect;
using varo_ui::scene::Line;
using varo_ui::scene::RoundedRect;
using varo_ui::scene::Stroke;

constexpr std::size_t most_chart_cards = 3;
constexpr double card_margin = 14;
constexpr double chart_card_height = 180;
constexpr double chart_card_pitch = 186;
constexpr std::size_t comment_body_chars = 56;
// Of a text's size, the part above its baseline.
constexpr double baseline_share = 0.8;

struct CardPainter {
    varo_ui::scene::Scene& scene;
    const varo_ui::Transform& t;
    const varo_ui::text_render::TextRenderer& text;
    const varo_ui::theme::Theme& theme;

    // A card's rounded body, filled with the header colour and outlined;
    // what is drawn on it until end_card is cut at its right padding, so
    // that long titles and bodies stay on the card.
    void card(const Rect& rect, Color outline) const
    {
        const double radius = std::min(8.0, std::min(rect.width(), rect.height()) / 2);
        scene.fill(t, theme.colors.header, RoundedRect{rect, radius});
        scene.stroke(Stroke::of_width(1), t, outline, RoundedRect{rect, radius});
        scene.push_clip(t, Rect{rect.x0, rect.y0, rect.x1 - 12, rect.y1});
    }
    void end_card() const { scene.pop_layer(); }
    // Text starting at x whose baseline lies at `baseline`.
    void label(std::string_view s, double x, double baseline, double size, Color color) const
    {
        text.draw_text(scene, s, size, color, t, {x, baseline - size * baseline_share});
    }
};

// A row of buttons: the labels cut [left, right] into equal slots, each
// label centred in its slot; each slot becomes a hit with its action.
void button_row(const CardPainter& p, std::vector<CardHit>& hits, double left, double right, double y0, double y1,
                std::span<const std::pair<std::string_view, AnnotationAction>> buttons)
{
    const double size = p.theme.text.card_button;
    const double slot = (right - left) / static_cast<double>(buttons.size());
    const double baseline = (y0 + y1) / 2 + 4;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const double x0 = left + slot * static_cast<double>(i);
        const double x1 = x0 + slot;
        const auto& [label, action] = buttons[i];
        const double width = p.text.measure(label, size);
        p.label(label, (x0 + x1) / 2 - width / 2, baseline, size, p.theme.colors.accent);
        hits.push_back(CardHit{{x0, y0, x1, y1}, action});
    }
}

void draw_plot(const CardPainter& p, const Chart& chart, const Rect& plot, const std::vector<double>& values)
{
    const auto& colors = p.theme.colors;
    if (values.empty()) {
        p.label("Select numeric cells to plot", plot.x0, (plot.y0 + plot.y1) / 2, p.theme.text.small,
                colors.secondary_text);
        return;
    }
    const PlotHeights heights = plot_heights(values, plot.height());
    if (heights.zero) {
        const double y = plot.y1 - *heights.zero;
        p.scene.stroke(Stroke::of_width(1), p.t, colors.border, Line{{plot.x0, y}, {plot.x1, y}});
    }
    switch (chart.kind) {
    case ChartKind::Line:
        for (std::size_t k = 0; k + 1 < heights.values.size(); ++k) {
            p.scene.stroke(Stroke::of_width(2), p.t, colors.accent,
                           Line{chart_point(plot, heights, k), chart_point(plot, heights, k + 1)});
        }
        break;
    case ChartKind::Column:
        for (std::size_t k = 0; k < heights.values.size(); ++k) {
            p.scene.fill(p.t, colors.accent, column_bar(plot, heights, k));
        }
        break;
    }
}

void draw_chart_card(const CardPainter& p, std::vector<CardHit>& hits, const Chart& chart, const Rect& card,
                     const SheetValues& values)
{
    p.card(card, p.theme.colors.border);
    p.label(chart.title, card.x0 + 12, card.y0 + 21, p.theme.text.small, p.theme.colors.text);
    const std::array<std::pair<std::string_view, AnnotationAction>, 3> buttons{{
        {"Open", annotation_action::Open{chart.c0, chart.r0}},
        {"Edit", annotation_action::EditChart{chart.id}},
        {"Delete", annotation_action::DeleteChart{chart.id}},
    }};
    button_row(p, hits, card.x0 + 12, card.x1 - 12, card.y0 + 26, card.y0 + 70, buttons);
    const Rect plot{card.x0 + 14, card.y0 + 86, card.x1 - 14, card.y1 - 16};
    draw_plot(p, chart, plot, chart_values(values, chart));
    p.end_card();
}

std::string anchor_name(const CommentThread& thread)
{
    if (thread.c0 == thread.c1 && thread.r0 == thread.r1) {
        return format_a1(thread.c0, thread.r0);
    }
    return format_a1(thread.c0, thread.r0) + ":" + format_a1(thread.c1, thread.r1);
}

} // namespace

void draw_chart_cards(const WorkbookView& view, Chrome& chrome, varo_ui::app::DrawContext& context)
{
    if (!view.evaluation || !view.evaluation->values) {
        return;
    }
    const CardPainter p{context.scene, context.transform, context.text, context.theme};
    const Rect& g = chrome.grid_area_rect;
    const double width = std::clamp(g.width(), 180.0, 300.0);
    const double x1 = g.x1 - card_margin;
    const std::size_t count = std::min(view.charts.size(), most_chart_cards);
    for (std::size_t i = 0; i < count; ++i) {
        const double y0 = g.y0 + card_margin + chart_card_pitch * static_cast<double>(i);
        const Rect card{x1 - width, y0, x1, y0 + chart_card_height};
        if (card.y1 > g.y1) {
            break;
        }
        draw_chart_card(p, chrome.card_hits, view.charts[i], card, *view.evaluation->values);
    }
}

void draw_comment_card(const WorkbookView& view, Chrome& chrome, varo_ui::app::DrawContext& context)
{
    if (view.comments.empty()) {
        return;
    }
    const CardPainter p{context.scene, context.transform, context.text, context.theme};
    const auto& colors = context.theme.colors;
    const CommentThread& thread = view.comments.front();
    const Rect& g = chrome.grid_area_rect;
    const double x0 = g.x0 + card_margin;
    const double y0 = g.y0 + card_margin;
    const Rect card{x0, y0, x0 + std::clamp(g.width(), 200.0, 310.0), g.y0 + 192};
    p.card(card, colors.accent);

    const double small = context.theme.text.small;
    p.label(thread.author + " \xc2\xb7 " + anchor_name(thread) + (thread.resolved ? " \xc2\xb7 Resolved" : ""),
            x0 + 12, y0 + 22, small, colors.text);
    const std::string_view body = thread.body;
    p.label(body.substr(0, text::byte_offset_of_scalar(body, comment_body_chars)), x0 + 12, y0 + 48, small,
            colors.secondary_text);
    const std::size_t replies = thread.replies.size();
    p.label(std::to_string(replies) + (replies == 1 ? " reply" : " replies") + " \xc2\xb7 "
                + (thread.resolved ? "Reopen" : "Resolve"),
            x0 + 12, y0 + 84, context.theme.text.card_button, colors.accent);

    const std::array<std::pair<std::string_view, AnnotationAction>, 4> buttons{{
        {"Reply", annotation_action::ReplyComment{thread.id}},
        {"Edit", annotation_action::EditComment{thread.id}},
        {"Open", annotation_action::Open{thread.c0, thread.r0}},
        {"Delete", annotation_action::DeleteComment{thread.id}},
    }};
    button_row(p, chrome.card_hits, x0 + 12, card.x1 - 12, y0 + 112, y0 + 156, buttons);
    p.end_card();
    chrome.card_hits.push_back(
        CardHit{{x0 + 12, y0 + 58, card.x1 - 12, y0 + 102}, annotation_action::SetResolved{thread.id, !thread.resolved}});
}

} // namespace zellix
