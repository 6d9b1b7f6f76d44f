// A plain drawing of the window: toolbar and formula bar bands (the name
// box with the selection, the formula bar with the active cell's input or
// the editor's text and caret), the grid, the sheet tabs, the status line
// while the status bubble shows, and "Opening workbook…" until the workbook
// is open.

#include "app/zellix_app.hpp"

#include "grid/cell_editor.hpp"
#include "grid/grid_paint.hpp"
#include "grid/grid_selection.hpp"

#include <string>

namespace zellix {

namespace {

using varo_ui::Color;
using varo_ui::Point;
using varo_ui::Rect;
using varo_ui::scene::Line;
using varo_ui::scene::RoundedRect;
using varo_ui::scene::Stroke;

struct Painter {
    varo_ui::scene::Scene& scene;
    const varo_ui::Transform& t;
    const varo_ui::text_render::TextRenderer& text;
    const varo_ui::theme::Theme& theme;

    void fill(const Rect& rect, Color color) const { scene.fill(t, color, rect); }
    void line(Point a, Point b, Color color, double width = 1) const
    {
        scene.stroke(Stroke::of_width(width), t, color, Line{a, b});
    }
    // Text of `size` whose em box is centred vertically in `box`, starting
    // at x; returns its width.
    double label(std::string_view s, double x, const Rect& box, double size, Color color) const
    {
        return text.draw_text(scene, s, size, color, t, {x, box.y0 + (box.height() - size) / 2 - 1});
    }
    double width_of(std::string_view s, double size) const { return text.measure(s, size); }
};

// The x of every caret position of the formula bar's text from `x`, as far
// as the box shows it.
std::vector<double> caret_stops(const Painter& p, std::string_view text, double size, double x, double right)
{
    std::vector<double> stops{x};
    for (std::size_t i = 1; i <= text.size() && stops.back() <= right; ++i) {
        if (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) {
            continue; // inside a character
        }
        stops.push_back(x + p.width_of(text.substr(0, i), size));
    }
    return stops;
}

void draw_formula_bar(const Painter& p, ZellixApp& app)
{
    const auto& colors = p.theme.colors;
    const double size = p.theme.text.body;
    p.fill(app.formula_bar_rect, colors.header);
    p.scene.stroke(Stroke::of_width(1), p.t, colors.border, RoundedRect{app.name_box_rect, p.theme.radius.corner});
    p.label(selection_label(app.grid), app.name_box_rect.x0 + 8, app.name_box_rect, size, colors.text);
    p.label("fx", app.fx_box_rect.x0 + 10, app.fx_box_rect, size, colors.muted_text);
    p.scene.stroke(Stroke::of_width(1), p.t, colors.border, RoundedRect{app.formula_text_rect, p.theme.radius.corner});
    const std::string text = formula_bar_text(app.grid);
    const std::optional<std::uint64_t> caret = editor_caret(app.grid);
    const Rect& box = app.formula_text_rect;
    // Where a press in the box puts the caret; measured only while editing.
    app.formula_caret_stops = caret ? caret_stops(p, text, size, box.x0 + 8, box.x1) : std::vector<double>{box.x0 + 8};
    if (text.empty() && !caret) {
        return;
    }
    p.scene.push_clip(p.t, box);
    const double caret_x = draw_formula_text(p.scene, p.t, p.text, text, colors.text, caret.has_value(),
                                             caret.value_or(0), size, box.x0 + 8, box.y0 + (box.height() - size) / 2 - 1);
    if (caret) {
        p.line({caret_x, box.y0 + 5}, {caret_x, box.y1 - 5}, colors.accent, 1.5);
    }
    p.scene.pop_layer();
}

void draw_tabs_and_status(const Painter& p, const ZellixApp& app)
{
    const auto& colors = p.theme.colors;
    const double s = app.ui_scale;
    const double size = p.theme.text.small;
    const Rect& strip = app.tab_strip_rect;
    p.fill(strip, colors.header);
    p.line({strip.x0, strip.y0}, {strip.x1, strip.y0}, colors.border);
    double x = strip.x0 + 8 * s;
    for (std::size_t i = 0; i < app.sheet_names.size(); ++i) {
        const std::string& name = app.sheet_names[i];
        const double width = p.width_of(name, size) + 26 * s;
        const Rect tab{x, strip.y0 + 4 * s, x + width, strip.y0 + 34 * s};
        const bool active = i == app.active_sheet;
        p.scene.fill(p.t, active ? colors.canvas : colors.header, RoundedRect{tab, p.theme.radius.corner});
        if (active) {
            p.line({tab.x0 + 4 * s, tab.y1 - 1}, {tab.x1 - 4 * s, tab.y1 - 1}, colors.accent, 2);
        }
        p.label(name, tab.x0 + 13 * s, tab, size, active ? colors.text : colors.muted_text);
        x = tab.x1 + 4 * s;
    }
    // The status line shows while the status bubble does, and fades with it.
    const float alpha = app.pill_shown ? 1.0f : app.status_bubble.alpha(varo_ui::status_bubble::Clock::now());
    if (!app.status_line.empty() && alpha > 0) {
        Color color = colors.secondary_text;
        color.a *= alpha;
        const double width = p.width_of(app.status_line, size);
        p.label(app.status_line, std::max(x + 16 * s, strip.x1 - 12 * s - width), strip, size, color);
    }
}

void draw_opening_overlay(const Painter& p, const ZellixApp& app)
{
    const auto& colors = p.theme.colors;
    const std::string text = "Opening workbook…";
    const double size = p.theme.text.large;
    const Rect& area = app.grid_area_rect.is_empty() ? app.window_rect : app.grid_area_rect;
    const double width = p.width_of(text, size) + 48;
    const Point centre = area.center();
    const Rect box{centre.x - width / 2, centre.y - 30, centre.x + width / 2, centre.y + 30};
    p.scene.fill(p.t, colors.raised, RoundedRect{box, p.theme.radius.panel});
    p.scene.stroke(Stroke::of_width(1), p.t, colors.border, RoundedRect{box, p.theme.radius.panel});
    p.label(text, box.x0 + 24, box, size, colors.text);
}

} // namespace

void ZellixApp::draw(varo_ui::app::DrawContext& context)
{
    const Painter p{context.scene, context.transform, context.text, context.theme};
    p.fill(window_rect, context.theme.colors.canvas);
    p.fill(toolbar_rect, context.theme.colors.header);
    p.label("Zellix", toolbar_rect.x0 + 12 * ui_scale, toolbar_rect, context.theme.text.body,
            context.theme.colors.muted_text);
    p.line({toolbar_rect.x0, toolbar_rect.y1}, {toolbar_rect.x1, toolbar_rect.y1}, context.theme.colors.border);
    draw_formula_bar(p, *this);
    if (!grid.grid_rect.is_empty()) {
        p.scene.push_clip(p.t, grid.grid_rect);
        paint_grid(grid, context.scene, context.transform, context.text, context.theme);
        p.scene.pop_layer();
    }
    draw_tabs_and_status(p, *this);
    if (!workbook_open || loading_shown) {
        draw_opening_overlay(p, *this);
    }
}

void ZellixApp::draw_with_presence(varo_ui::app::DrawContext& context, const varo_ui::presence::PresenceCtx& presence)
{
    context.presence = &presence;
    draw(context);
}

void ZellixApp::collect_damage_rects(std::vector<varo_ui::Rect>& damage) const
{
    if (redraw || grid.needs_redraw) {
        damage.push_back(window_rect);
    }
}

} // namespace zellix
