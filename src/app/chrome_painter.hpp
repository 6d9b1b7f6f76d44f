#pragma once
// The drawing calls the window's chrome is made of: fills, strokes and
// lines through the view transform, rounded rectangles whose radius never
// passes half the smaller side, and texts placed by their origin.

#include "varo_ui/app.hpp"
#include "varo_ui/scene.hpp"
#include "varo_ui/text_render.hpp"
#include "varo_ui/theme.hpp"

#include <string_view>

namespace zellix {

struct ChromePainter {
    varo_ui::scene::Scene& scene;
    const varo_ui::Transform& t;
    const varo_ui::text_render::TextRenderer& text;
    const varo_ui::theme::Theme& theme;

    explicit ChromePainter(varo_ui::app::DrawContext& context)
        : scene(context.scene), t(context.transform), text(context.text), theme(context.theme)
    {
    }

    static varo_ui::scene::RoundedRect rounded(const varo_ui::Rect& rect, double radius);

    void fill(const varo_ui::Rect& rect, varo_ui::Color color) const;
    void fill_rounded(const varo_ui::Rect& rect, double radius, varo_ui::Color color) const;
    void stroke_rounded(const varo_ui::Rect& rect, double radius, double width, varo_ui::Color color) const;
    void line(varo_ui::Point a, varo_ui::Point b, double width, varo_ui::Color color) const;

    // Plain text with its origin at (x, y).
    void label(std::string_view s, double x, double y, double size, varo_ui::Color color) const;
    // Plain text from x, centred vertically in `box`.
    void label_in(std::string_view s, double x, const varo_ui::Rect& box, double size, varo_ui::Color color) const;
    // Text of a weight centred in `box` both ways.
    void centred(std::string_view s, const varo_ui::Rect& box, double size, varo_ui::Color color,
                 varo_ui::scene::FontWeight weight = varo_ui::scene::FontWeight::regular) const;
};

} // namespace zellix
