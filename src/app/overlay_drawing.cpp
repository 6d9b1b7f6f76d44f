/*
 * Paints everything that floats above the grid, one layer per helper, and each helper returns
 * without drawing unless its own condition holds. draw_overlays runs them in a fixed order, so a
 * later layer covers an earlier one: the loading veil, the status pill, the toolbar menu, the
 * settings panel, the tab menu, the rename label and then the palette. The helpers read rectangles
 * and hit lists that Chrome already holds and paint through one ChromePainter made from the draw
 * context. Three of them also write state: the pill updates the bubble's hover, and the rename
 * label and palette move their widgets before drawing.
 */
#include "app/overlay_drawing.hpp"

#include "app/chrome_painter.hpp"
#include "app/menu_commands.hpp"
#include "app/menus/tab_menu.hpp"
#include "app/menus/toolbar_menu.hpp"
#include "app/sheet_tabs.hpp"
#include "app/status_line.hpp"
#include "app/window_drawing.hpp"

#include "varo_ui_widgets/status_bubble.hpp"

#include <algorithm>
#include <string>

namespace zellix {

namespace {

using varo_ui::Color;
using varo_ui::Rect;
using varo_ui::scene::FontWeight;

// Pure black at the given opacity (0–255), used for menu shadows and for the veils behind modal
// panels.
Color black(std::uint8_t alpha) { return Color::from_rgba8(0, 0, 0, alpha); }

void draw_loading_overlay(const ChromePainter& p, const PersistenceState& persistence, const StatusDisplay& status,
                          const Chrome& chrome)
{
    // A loading_shown flag forces the veil on. Without it, the veil shows only while a load has
    // started, the workbook is not open yet, and screenshot mode is off.
    if (!status.loading_shown && (persistence.screenshot_mode || !persistence.load_started || persistence.workbook_open)) {
        return;
    }
    const Rect& g = chrome.grid_area_rect;
    // The veil covers only the grid area at 88% canvas opacity. The label is centred by
    // subtracting half its measured width from the grid's centre x.
    p.fill(g, p.theme.colors.canvas.with_alpha_factor(0.88f));
    const std::string_view text = "Opening workbook…";
    const double size = p.theme.text.body;
    p.label(text, g.center().x - p.text.measure(text, size) / 2, g.center().y - 4, size, p.theme.colors.text);
}

// The pill is shown while the pointer is near it or a change poked it, and
// fades (at once under reduced motion) once it is not.
void draw_status_pill(const ChromePainter& p, StatusDisplay& status, const Chrome& chrome, std::string_view text,
                      varo_ui::Point pointer, bool reduced_motion)
{
    if (text.empty()) {
        return;
    }
    constexpr double text_size = 12;
    const varo_ui::Size size = varo_ui::status_bubble::pill_size(text, text_size, 0, p.text);
    // The pill hangs in the bottom-right corner: its right edge sits 12 in from the window's right
    // edge and its bottom sits 8 above the tab strip. With x1 = 1000, tab strip y0 = 700 and a
    // 120×24 size, the pill is {868, 668, 988, 692}.
    const double x1 = chrome.window_rect.x1 - 12;
    const double y1 = chrome.tab_strip_rect.y0 - 8;
    const Rect pill{x1 - size.width, y1 - size.height, x1, y1};
    const auto now = varo_ui::status_bubble::Clock::now();
    // The hover zone runs from 40 left of the pill and 24 above it out to the window's right edge
    // and down to the tab strip. A set pill_shown counts as hover wherever the pointer is.
    const bool hover = status.pill_shown
        || Rect{pill.x0 - 40, pill.y0 - 24, chrome.window_rect.x1, chrome.tab_strip_rect.y0}.contains(pointer);
    // This is reached only with non-empty text, so the bubble's hover is left as it was on frames
    // without a status.
    status.bubble.set_hover(hover, now);
    float opacity = 1;
    // Under reduced motion there is no fade: the pill is drawn fully opaque whenever the bubble is
    // visible, and not at all otherwise.
    if (reduced_motion) {
        if (!status.bubble.is_visible(now)) {
            return;
        }
    } else {
        opacity = status.bubble.alpha(now);
        // The negated comparison also skips drawing when the alpha is NaN.
        if (!(opacity > 0)) {
            return;
        }
    }
    // The layer's bounds are the pill grown by 12 on each side and 14 above and below, so paint in
    // that margin fades with the pill.
    p.scene.push_layer(opacity, p.t, Rect{pill.x0 - 12, pill.y0 - 14, pill.x1 + 12, pill.y1 + 14});
    varo_ui::status_bubble::draw_pill(p.scene, p.t, p.text, p.theme, pill, text, text_size);
    p.scene.pop_layer();
}

// A menu's panel: a shadow below it, the raised fill and an outline.
void draw_menu_panel(const ChromePainter& p, const Rect& panel, std::uint8_t shadow_alpha)
{
    const auto& colors = p.theme.colors;
    const double radius = p.theme.radius.menu;
    // The shadow is the panel's own shape moved 3 down, so it shows only as a strip under the
    // bottom edge.
    p.fill_rounded(panel.translate(0, 3), radius, black(shadow_alpha));
    p.fill_rounded(panel, radius, colors.header);
    // The raised colour is painted over the header colour, so the header shows only where the
    // raised colour is translucent.
    p.fill_rounded(panel, radius, colors.raised);
    p.stroke_rounded(panel, radius, 1, colors.border);
}

void draw_toolbar_menu(const ChromePainter& p, const Chrome& chrome, NumberFormat active_format, bool formula_view,
                       varo_ui::Point pointer)
{
    if (!chrome.open_menu() || chrome.menu_items.empty()) {
        return;
    }
    const auto& colors = p.theme.colors;
    draw_menu_panel(p, chrome.menu_panel_rect, 60);
    // An unformatted cell shows as general.
    const NumberFormatKind active_kind =
        active_format.is_none() ? NumberFormatKind::General : active_format.kind;
    for (const MenuHit& row : chrome.menu_items) {
        const bool hovered = row.rect.contains(pointer);
        const auto* apply = std::get_if<menu_command::ApplyFormat>(&row.row.command);
        // Hover takes priority: a hovered row gets the stronger 0.22 tint, and the 0.10
        // active-format tint is applied only to rows not under the pointer.
        if (hovered) {
            p.fill_rounded(row.rect, p.theme.radius.corner, colors.accent.with_alpha_factor(0.22f));
        } else if (apply != nullptr && apply->format.kind == active_kind) {
            p.fill_rounded(row.rect, p.theme.radius.corner, colors.accent.with_alpha_factor(0.10f));
        }
        p.label_in(menu_row_label(row.row, formula_view), row.rect.x0 + 10, row.rect, p.theme.text.small,
                   colors.text);
    }
}

void draw_settings_panel(const ChromePainter& p, const Chrome& chrome, const WorkbookView& view)
{
    if (!chrome.settings_open()) {
        return;
    }
    const auto& colors = p.theme.colors;
    const Rect& d = chrome.doc_settings_panel_rect;
    // The whole window is dimmed under the modal panel, not just the grid.
    p.fill(chrome.window_rect, black(110));
    p.fill_rounded(d, p.theme.radius.panel, colors.header);
    p.fill_rounded(d, p.theme.radius.panel, colors.raised);
    p.stroke_rounded(d, p.theme.radius.panel, 1, colors.border);
    p.text.draw_text_weighted(p.scene, "Document settings", p.theme.text.body, colors.text, p.t, false,
                              FontWeight::bold, {d.x0 + 20, d.y0 + 18});
    static constexpr std::string_view captions[] = {"Currency", "Date", "Time"};
    // Each caption's y comes from doc_settings_row_y at the same index, so that array must hold at
    // least three entries.
    for (std::size_t row = 0; row < std::size(captions); ++row) {
        p.label(captions[row], d.x0 + 20, chrome.doc_settings_row_y[row] + 4, p.theme.text.small, colors.muted_text);
    }
    for (const SettingHit& chip : chrome.doc_settings_items) {
        const bool selected = setting_chip_selected(chip, view.doc_settings);
        if (selected) {
            p.fill_rounded(chip.rect, p.theme.radius.corner, colors.accent.with_alpha_factor(0.85f));
            p.stroke_rounded(chip.rect, p.theme.radius.corner, 1, colors.accent);
        } else {
            p.fill_rounded(chip.rect, p.theme.radius.corner, colors.header);
            p.stroke_rounded(chip.rect, p.theme.radius.corner, 1, colors.border);
        }
        p.centred(setting_chip_label(chip), chip.rect, p.theme.text.small, selected ? Color::white() : colors.text);
    }
    // The footer names a general format when the active cell has none, as the toolbar menu does.
    const NumberFormat active = view.active_format.is_none() ? NumberFormat::general() : view.active_format;
    p.label("Applies to this workbook. Active cell: " + number_format_display_name(active), d.x0 + 20, d.y1 - 28,
            p.theme.text.card_button, colors.muted_text);
}

// The swatches of the tab menu, the tab's own colour outlined in white.
void draw_tab_swatches(const ChromePainter& p, const Chrome& chrome, const Rect& panel,
                       const std::optional<Color>& current, varo_ui::Point pointer)
{
    if (chrome.tab_menu_swatches.empty()) {
        return;
    }
    const auto& colors = p.theme.colors;
    const double radius = p.theme.radius.corner;
    p.label("Colour", panel.x0 + 10, chrome.tab_menu_swatches.front().rect.y0 - 16, p.theme.text.card_button,
            colors.muted_text);
    for (const TabMenuHit& swatch : chrome.tab_menu_swatches) {
        const Rect& r = swatch.rect;
        // Only set_colour swatches show a colour; any other swatch is drawn as an empty box with a
        // diagonal stroke.
        if (swatch.command == TabCommand::set_colour) {
            p.fill_rounded(r, radius, sheet_tab_color(swatch.value));
        } else {
            p.fill_rounded(r, radius, colors.canvas);
            p.stroke_rounded(r, radius, 1, colors.border);
            p.line({r.x0 + 3, r.y1 - 3}, {r.x1 - 3, r.y0 + 3}, 1, colors.muted_text);
        }
        // The white outline marking the tab's current colour takes priority over the accent hover
        // outline.
        if (swatch.command == TabCommand::set_colour && current == sheet_tab_color(swatch.value)) {
            p.stroke_rounded(r, radius, 2, Color::white());
        } else if (r.contains(pointer)) {
            p.stroke_rounded(r, radius, 2, colors.accent);
        }
    }
}

void draw_tab_menu(const ChromePainter& p, const Chrome& chrome, const WorkbookView& view, varo_ui::Point pointer)
{
    const std::optional<Rect> panel = tab_menu_panel(chrome);
    const TabMenuPanel* menu = chrome.tab_menu();
    // All three must be present; a tab menu without a panel rectangle or rows draws nothing.
    if (menu == nullptr || !panel || chrome.tab_menu_items.empty()) {
        return;
    }
    const auto& colors = p.theme.colors;
    draw_menu_panel(p, *panel, 70);
    for (const TabMenuHit& hit : chrome.tab_menu_items) {
        if (hit.rect.contains(pointer)) {
            p.fill_rounded(hit.rect, p.theme.radius.corner, colors.accent.with_alpha_factor(0.22f));
        }
        const TabMenuRow* row = tab_menu_row(hit.command);
        // A command without a row gets an empty label; destructive rows use the error colour.
        p.label_in(row != nullptr ? row->label : "", hit.rect.x0 + 10, hit.rect, p.theme.text.small,
                   row != nullptr && row->destructive ? colors.error : colors.text);
    }
    // The tab's colour as it shows (indexes wrap around the six colours).
    std::optional<Color> current;
    // The index is bounds-checked against sheet_colors. A sheet with no colour leaves current
    // empty, so no swatch gets the white outline.
    if (menu->index < view.sheet_colors.size() && view.sheet_colors[menu->index].has_value()) {
        current = sheet_tab_color(view.sheet_colors[menu->index].value_or(0));
    }
    draw_tab_swatches(p, chrome, *panel, current, pointer);
}

void draw_rename_label(const ChromePainter& p, Chrome& chrome)
{
    if (!chrome.tab_rename) {
        return;
    }
    // The size and position are set again on every frame before drawing, so the label follows
    // tab_rename->rect as it changes.
    chrome.tab_rename->label.set_text_size(p.theme.text.small);
    chrome.tab_rename->label.move_panel_rect_and_origin(chrome.tab_rename->rect);
    chrome.tab_rename->label.draw(p.scene, p.t, p.text, p.theme, varo_ui::widget::DrawState{});
}

void draw_palette(const ChromePainter& p, Chrome& chrome, const varo_ui::presence::PresenceCtx* presence)
{
    if (!chrome.palette.is_open()) {
        return;
    }
    const Rect& w = chrome.window_rect;
    p.fill(w, black(110));
    const varo_ui::Size size = chrome.palette.desired_size();
    const double x0 = w.center().x - size.width / 2;
    // The panel's top sits 12% of the window's height below the top, and never less than 24. A
    // window 800 tall puts it at 96; one 150 tall gives 18, raised to 24.
    const double y0 = w.y0 + std::max(0.12 * w.height(), 24.0);
    chrome.palette.move_panel_rect({x0, y0, x0 + size.width, y0 + size.height});
    chrome.palette.draw(p.scene, p.t, p.text, p.theme, presence);
}

} // namespace

void draw_overlays(ZellixApp& app, varo_ui::app::DrawContext& context)
{
    const ChromePainter p(context);
    draw_loading_overlay(p, app.persistence, app.status, app.chrome);
    // An absent status line becomes an empty string, which makes draw_status_pill return at once.
    const std::string status_text =
        status_line_text(app.view, app.grid, app.persistence.status_message, app.view.active_format)
            .value_or(std::string());
    draw_status_pill(p, app.status, app.chrome, status_text, app.pointer, app.reduced_motion);
    draw_toolbar_menu(p, app.chrome, app.view.active_format, app.grid.formula_view, app.pointer);
    draw_settings_panel(p, app.chrome, app.view);
    draw_tab_menu(p, app.chrome, app.view, app.pointer);
    draw_rename_label(p, app.chrome);
    draw_palette(p, app.chrome, context.presence);
}

} // namespace zellix
