/*
 * Thin drawing helpers that send fills, strokes, lines and text into the scene through the
 * painter's stored transform and text renderer, so chrome drawing code never passes either of them
 * itself.
 */
#include "app/chrome_painter.hpp"

#include <algorithm>

namespace zellix {

using varo_ui::Color;
using varo_ui::Point;
using varo_ui::Rect;
using varo_ui::scene::FontWeight;
using varo_ui::scene::Line;
using varo_ui::scene::RoundedRect;
using varo_ui::scene::Stroke;

RoundedRect ChromePainter::rounded(const Rect& rect, double radius)
{
    // The radius is clamped between 0 and half the smaller side; a 40 by 10 box asked for radius 8
    // gets 5, and a negative radius gets 0.
    const double half_side = std::min(rect.width(), rect.height()) / 2;
    return RoundedRect{rect, std::max(0.0, std::min(radius, half_side))};
}

void ChromePainter::fill(const Rect& rect, Color color) const { scene.fill(t, color, rect); }

void ChromePainter::fill_rounded(const Rect& rect, double radius, Color color) const
{
    scene.fill(t, color, rounded(rect, radius));
}

void ChromePainter::stroke_rounded(const Rect& rect, double radius, double width, Color color) const
{
    scene.stroke(Stroke::of_width(width), t, color, rounded(rect, radius));
}

void ChromePainter::line(Point a, Point b, double width, Color color) const
{
    scene.stroke(Stroke::of_width(width), t, color, Line{a, b});
}

void ChromePainter::label(std::string_view s, double x, double y, double size, Color color) const
{
    text.draw_text(scene, s, size, color, t, {x, y});
}

void ChromePainter::label_in(std::string_view s, double x, const Rect& box, double size, Color color) const
{
    // Vertical centring treats `size` as the text's height, so the origin sits (box height - size)
    // / 2 below the box's top.
    label(s, x, box.y0 + (box.height() - size) / 2, size, color);
}

void ChromePainter::centred(std::string_view s, const Rect& box, double size, Color color, FontWeight weight) const
{
    // The width is measured with the same weight the text is drawn with, so heavier text stays
    // centred horizontally.
    const double width = text.measure_styled(s, size, {weight});
    const Point origin{box.center().x - width / 2, box.y0 + (box.height() - size) / 2};
    // Regular text takes the plain draw call, and every other weight takes the weighted one.
    if (weight == FontWeight::regular) {
        text.draw_text(scene, s, size, color, t, origin);
    } else {
        text.draw_text_weighted(scene, s, size, color, t, false, weight, origin);
    }
}

} // namespace zellix
