// A plain drawing of the window: toolbar and formula bar bands, the grid of
// the active sheet (headers, lines, the cells' texts in their display
// formats, the active cell, scrollbar thumbs), the sheet tabs, the status
// line while the status bubble shows, and "Opening workbook…" until the
// workbook is open.

#include "app/zellix_app.hpp"

#include "formula/a1.hpp"
#include "grid/fitted_widths.hpp"
#include "model/value_display.hpp"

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

std::string shown_text(const GridView& grid, CellAddress cell, bool& align_right)
{
    align_right = false;
    const CellValue* value = grid.values->find(cell);
    if (grid.formula_view) {
        const std::string* raw = grid.raw_inputs->find(cell);
        return raw != nullptr ? *raw : std::string();
    }
    if (value == nullptr || value->is_empty()) {
        return {};
    }
    align_right = value->is_number();
    const NumberFormat* format = grid.formats->find(cell);
    return format_value(*value, format != nullptr ? *format : NumberFormat::general());
}

void draw_grid(const Painter& p, GridView& grid)
{
    const auto& colors = p.theme.colors;
    const double s = grid.scale;
    const double size = p.theme.text.body;
    if (grid.layout_dirty) {
        fit_column_widths(grid, p.text, size);
    }
    const Rect area = grid.grid_rect;
    if (area.is_empty() || !grid_has_room(grid)) {
        return;
    }
    const Rect cells = grid_content_rect(grid);
    const std::vector<std::uint32_t> columns = visible_columns(grid);
    const std::vector<std::uint32_t> rows = visible_rows(grid);

    p.scene.push_clip(p.t, area);
    p.fill(area, colors.canvas);

    // Cell texts, each cut to its cell.
    p.scene.push_clip(p.t, cells);
    for (const std::uint32_t row : rows) {
        for (const std::uint32_t col : columns) {
            bool right = false;
            const std::string shown = shown_text(grid, {col, row}, right);
            if (shown.empty()) {
                continue;
            }
            const Rect box = cell_rect(grid, col, row);
            p.scene.push_clip(p.t, box);
            const double x = right ? box.x1 - 6 * s - p.width_of(shown, size) : box.x0 + 6 * s;
            p.label(shown, x, box, size, colors.text);
            p.scene.pop_layer();
        }
    }
    // Grid lines.
    for (const std::uint32_t col : columns) {
        const double x = cell_rect(grid, col, 0).x1;
        p.line({x, cells.y0}, {x, cells.y1}, colors.border);
    }
    for (const std::uint32_t row : rows) {
        const double y = cell_rect(grid, 0, row).y1;
        p.line({cells.x0, y}, {cells.x1, y}, colors.border);
    }
    // The active cell.
    const Rect active = cell_rect(grid, grid.current_range.active_col, grid.current_range.active_row);
    p.scene.stroke(Stroke::of_width(2), p.t, colors.accent, active);
    p.scene.pop_layer();

    // Headers.
    const Rect column_band{cells.x0, area.y0, cells.x1, cells.y0};
    const Rect row_band{area.x0, cells.y0, cells.x0, cells.y1};
    p.fill({area.x0, area.y0, cells.x1, cells.y0}, colors.header);
    p.fill(row_band, colors.header);
    p.scene.push_clip(p.t, column_band);
    for (const std::uint32_t col : columns) {
        const Rect box = cell_rect(grid, col, 0);
        const Rect header{box.x0, column_band.y0, box.x1, column_band.y1};
        const std::string letters = column_letters(col);
        p.label(letters, (header.x0 + header.x1 - p.width_of(letters, p.theme.text.small)) / 2, header,
                p.theme.text.small, colors.muted_text);
        p.line({header.x1, header.y0}, {header.x1, header.y1}, colors.border);
    }
    p.scene.pop_layer();
    p.scene.push_clip(p.t, row_band);
    for (const std::uint32_t row : rows) {
        const Rect box = cell_rect(grid, 0, row);
        const Rect header{row_band.x0, box.y0, row_band.x1, box.y1};
        const std::string number = std::to_string(std::uint64_t{row} + 1);
        p.label(number, (header.x0 + header.x1 - p.width_of(number, p.theme.text.small)) / 2, header,
                p.theme.text.small, colors.muted_text);
        p.line({header.x0, header.y1}, {header.x1, header.y1}, colors.border);
    }
    p.scene.pop_layer();
    p.line({cells.x0, area.y0}, {cells.x0, cells.y1}, colors.border);
    p.line({area.x0, cells.y0}, {cells.x1, cells.y0}, colors.border);

    // Scrollbars.
    p.fill(vertical_scrollbar_track(grid), colors.header);
    p.fill(horizontal_scrollbar_track(grid), colors.header);
    p.fill({cells.x1, cells.y1, area.x1, area.y1}, colors.header);
    for (const ScrollAxis axis : {ScrollAxis::horizontal, ScrollAxis::vertical}) {
        p.scene.fill(p.t, colors.control, RoundedRect{scrollbar_thumb(grid, axis), 3 * s});
    }
    p.scene.pop_layer();
}

void draw_formula_bar(const Painter& p, const ZellixApp& app)
{
    const auto& colors = p.theme.colors;
    const double size = p.theme.text.body;
    p.fill(app.formula_bar_rect, colors.header);
    p.scene.stroke(Stroke::of_width(1), p.t, colors.border, RoundedRect{app.name_box_rect, p.theme.radius.corner});
    const CellAddress active{app.grid.current_range.active_col, app.grid.current_range.active_row};
    p.label(format_a1(active.col, active.row), app.name_box_rect.x0 + 8, app.name_box_rect, size, colors.text);
    p.label("fx", app.fx_box_rect.x0 + 10, app.fx_box_rect, size, colors.muted_text);
    p.scene.stroke(Stroke::of_width(1), p.t, colors.border, RoundedRect{app.formula_text_rect, p.theme.radius.corner});
    const std::string* raw = app.grid.raw_inputs->find(active);
    if (raw != nullptr) {
        p.scene.push_clip(p.t, app.formula_text_rect);
        p.label(*raw, app.formula_text_rect.x0 + 8, app.formula_text_rect, size, colors.text);
        p.scene.pop_layer();
    }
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
    draw_grid(p, grid);
    draw_tabs_and_status(p, *this);
    if (!workbook_open || loading_shown) {
        draw_opening_overlay(p, *this);
    }
}

} // namespace zellix
