// The whole window, back to front: background, toolbar, formula bar with
// the name box and the coloured formula text, tab strip, grid, then the
// cards and overlays. The draw keeps what the next events need from this
// frame: the formula bar's caret stops, the card buttons, the widgets'
// rectangles and the palette's.

#include "app/window_drawing.hpp"

#include "app/card_drawing.hpp"
#include "app/chrome_painter.hpp"
#include "app/menus/command_buttons.hpp"
#include "app/overlay_drawing.hpp"
#include "app/sheet_tabs.hpp"
#include "app/zellix_app.hpp"

#include "base/unicode_text.hpp"
#include "grid/cell_editor.hpp"
#include "grid/grid_paint.hpp"
#include "grid/grid_selection.hpp"
#include "grid/label_fit.hpp"
#include "varo_ui/text_render.hpp"

#include <string>
#include <vector>

namespace zellix {

namespace {

using varo_ui::Color;
using varo_ui::Point;
using varo_ui::Rect;
using varo_ui::scene::FontWeight;

void draw_toolbar(const ChromePainter& p, const ZellixApp& app)
{
    const auto& colors = p.theme.colors;
    const double radius = p.theme.radius.corner;
    p.fill(app.chrome.toolbar_rect, colors.header);
    for (const ToolbarButton& button : app.chrome.toolbar_buttons) {
        // Buttons that open a menu get a trailing down-arrow in their label.
        const std::string label = button.menu ? button.label + " ▾" : button.label;
        const bool open = button.menu && button.menu == app.chrome.open_menu();
        // The open menu's button is filled with the accent and labelled in white. Other buttons
        // use the header colour, or the accent at alpha factor 0.18 when their toolbar command is
        // accented.
        if (open) {
            p.fill_rounded(button.rect, radius, colors.accent);
            p.stroke_rounded(button.rect, radius, 1, colors.accent);
        } else {
            const ToolbarCommandButton* command = button.command ? toolbar_command_button(*button.command) : nullptr;
            const bool accented = command != nullptr && command->accented;
            p.fill_rounded(button.rect, radius, accented ? colors.accent.with_alpha_factor(0.18f) : colors.header);
            p.stroke_rounded(button.rect, radius, 1, colors.border);
        }
        p.centred(label, button.rect, p.theme.text.small, open ? Color::white() : colors.text);
    }
    const Rect& bar = app.chrome.toolbar_rect;
    p.line({bar.x0, bar.y1}, {bar.x1, bar.y1}, 1, colors.border);
}

void draw_name_box(const ChromePainter& p, ZellixApp& app)
{
    const auto& colors = p.theme.colors;
    const Rect& box = app.chrome.name_box_rect;
    p.fill_rounded(box, p.theme.radius.corner, colors.header);
    // While the name box is edited, its input is resized and re-placed on every draw, then drawn
    // in place of the label under a 2-wide accent outline.
    if (app.chrome.name_box) {
        p.stroke_rounded(box, p.theme.radius.corner, 2, colors.accent);
        app.chrome.name_box->set_text_size(p.theme.text.small);
        app.chrome.name_box->move_panel_rect(box.inset(8, 2, 4, 2));
        app.chrome.name_box->draw(p.scene, p.t, p.text, p.theme, varo_ui::widget::DrawState{});
        return;
    }
    p.stroke_rounded(box, p.theme.radius.corner, 1, colors.border);
    // The label stays inside the box, short of "fx": a long one is drawn
    // smaller, and clipped below the least size.
    const Rect room = name_box_input_rect(app.chrome);
    const std::string label = selection_label(app.grid);
    const varo_ui::scene::TextStyle style{FontWeight::semibold, false, false, false};
    const double width = p.text.measure_styled(label, p.theme.text.small, style);
    const double size = label_size_to_fit(width, p.theme.text.small, room.width());
    // The label is measured again at the fitted size. The clip layer is pushed only when it still
    // overflows, and popped after the text.
    const bool clipped = p.text.measure_styled(label, size, style) > room.width();
    if (clipped) {
        p.scene.push_clip(p.t, room);
    }
    p.text.draw_text_weighted(p.scene, label, size, colors.text, p.t, false, FontWeight::semibold,
                              {room.x0, box.y0 + (box.height() - size) / 2});
    if (clipped) {
        p.scene.pop_layer();
    }
}

// The x of every caret position of `text` from x: one per character and
// one more. Only what the box shows is measured: the stops past its right
// edge all take the first stop beyond it, where a press never lands.
std::vector<double> caret_stops(const ChromePainter& p, std::string_view text, double size, double x, double right)
{
    // The first stop is x itself, before any character.
    std::vector<double> stops{x};
    stops.reserve(varo_ui::text_render::count_chars(text) + 1);
    for (std::size_t end = 1; end <= text.size(); ++end) {
        // A byte of the form 10xxxxxx continues a UTF-8 character, so stops fall only after whole
        // characters: "é" (two bytes) gives stops x and x plus its width.
        if (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
            continue; // inside a character
        }
        // Once a stop lies past `right`, each later stop copies it instead of measuring, which
        // bounds the work on long text.
        stops.push_back(stops.back() > right ? stops.back() : x + p.text.measure(text.substr(0, end), size));
    }
    return stops;
}

void draw_formula_bar(const ChromePainter& p, ZellixApp& app)
{
    const auto& colors = p.theme.colors;
    const Rect& bar = app.chrome.formula_bar_rect;
    p.fill(bar, colors.canvas);
    draw_name_box(p, app);
    // 8 into the "fx" box (100 and 8 into the bar at scale 1), so that it
    // stays in its box at every scale.
    p.text.draw_text_styled(p.scene, "fx", p.theme.text.body, colors.muted_text, p.t,
                            {FontWeight::regular, false, true, false}, {app.chrome.fx_box_rect.x0 + 8, app.chrome.fx_box_rect.y0 + 4});

    const Rect& box = app.chrome.formula_text_rect;
    const bool editing = app.grid.editor.has_value();
    p.fill_rounded(box, p.theme.radius.corner, colors.canvas);
    p.stroke_rounded(box, p.theme.radius.corner, editing ? 2 : 1, editing ? colors.accent : colors.border);

    const double size = p.theme.text.body;
    const double start = box.x0 + 8;
    const std::string text = formula_bar_text(app.grid);
    // Stored in the chrome so that a later press can be mapped to a caret index by
    // nearest_stop_index.
    app.chrome.formula_caret_stops = caret_stops(p, text, size, start, box.x1);
    const std::vector<double>& stops = app.chrome.formula_caret_stops;
    // Indexes beyond the stops fall back, so the selection and caret drawing stay in range.
    const auto stop_or = [&](std::uint64_t index, double fallback) {
        return index < stops.size() ? stops[index] : fallback;
    };

    // The selection, text and caret are all clipped to the rounded box. The single pop after the
    // caret closes this layer.
    p.scene.push_clip(p.t, ChromePainter::rounded(box, p.theme.radius.corner));
    if (const std::optional<CharRange> selection = editor_selection(app.grid)) {
        const double from = stop_or(selection->start, start);
        p.fill({from, box.y0 + 5, stop_or(selection->end, from), box.y1 - 5}, colors.accent.with_alpha_factor(0.3f));
    }
    const double y = box.y0 + (box.height() - size) / 2;
    // Text starting with "=" goes through draw_formula_text for its colouring; other text is drawn
    // as a plain label.
    if (text.starts_with('=')) {
        draw_formula_text(p.scene, p.t, p.text, text, colors.text, false, 0, size, start, y);
    } else if (!text.empty()) {
        p.label(text, start, y, size, colors.text);
    }
    if (const std::optional<std::uint64_t> caret = editor_caret(app.grid)) {
        const double x = stop_or(*caret, start);
        p.line({x, box.y0 + 5}, {x, box.y1 - 5}, 1.5, colors.accent);
    }
    p.scene.pop_layer();
}

void draw_tab_strip(const ChromePainter& p, const ZellixApp& app)
{
    const auto& colors = p.theme.colors;
    const double radius = p.theme.radius.corner;
    const Rect& strip = app.chrome.tab_strip_rect;
    p.fill(strip, colors.header);
    p.line({strip.x0, strip.y0}, {strip.x1, strip.y0}, 1, colors.border);
    for (const SheetTabRect& tab : app.chrome.tab_rects) {
        const Rect& r = tab.rect;
        const bool active = tab.index == app.view.active_sheet;
        p.fill_rounded(r, radius, active ? colors.canvas : colors.header);
        // Sheets beyond the view's colour list count as uncoloured.
        const std::optional<std::uint32_t> colour =
            tab.index < app.view.sheet_colors.size() ? app.view.sheet_colors[tab.index] : std::nullopt;
        // A 3-high bar along the tab's bottom, inset 4 from each side, shows the tab colour. The
        // active tab with no colour gets the accent instead.
        if (colour || active) {
            p.fill({r.x0 + 4, r.y1 - 3, r.x1 - 4, r.y1}, colour ? sheet_tab_color(*colour) : colors.accent);
        }
        const std::string_view name =
            tab.index < app.view.sheet_names.size() ? std::string_view(app.view.sheet_names[tab.index]) : std::string_view();
        p.centred(name, r, p.theme.text.small, active ? colors.text : colors.muted_text,
                  active ? FontWeight::semibold : FontWeight::regular);
    }
    const Rect& plus = app.chrome.new_sheet_button_rect;
    p.fill_rounded(plus, radius, colors.canvas);
    p.stroke_rounded(plus, radius, 1, colors.border);
    p.label("+", plus.center().x - 4, plus.y0 + 4, p.theme.text.large, colors.muted_text);
}

} // namespace

bool sheet_name_char_filter(char32_t c)
{
    // Refuses white space, control codes below 32, and 127 to 159. A tab character is refused and
    // "A" is accepted.
    return !text::is_white_space(c) && c >= 32 && !(c >= 127 && c <= 159);
}

Color sheet_tab_color(std::uint32_t index)
{
    static constexpr std::uint32_t palette[] = {0xE25B5B, 0xE08A2A, 0x3FBB53, 0x549BF5, 0xB16CF0, 0xE263B0};
    // The index wraps around the six colours, so 7 picks the same colour as 1.
    return Color::from_hex(palette[index % std::size(palette)]);
}

Point rect_center(const Rect& rect) { return {(rect.x0 + rect.x1) / 2, (rect.y0 + rect.y1) / 2}; }

void ZellixApp::draw(varo_ui::app::DrawContext& context)
{
    const ChromePainter p(context);
    // Cleared on every frame before drawing, so card buttons from an earlier frame do not carry
    // over.
    chrome.card_hits.clear();
    // Drawn back to front, so each later step paints over the earlier ones.
    p.fill(chrome.window_rect, context.theme.colors.canvas);
    draw_toolbar(p, *this);
    draw_formula_bar(p, *this);
    draw_tab_strip(p, *this);
    paint_grid(grid, context.scene, context.transform, context.text, context.theme);
    draw_chart_cards(view, chrome, context);
    draw_comment_card(view, chrome, context);
    draw_overlays(*this, context);
}

void ZellixApp::draw_with_presence(varo_ui::app::DrawContext& context, const varo_ui::presence::PresenceCtx& presence)
{
    // Set before draw so the frame's drawing can reach the presence. The peer mist over tabs is
    // added afterwards, on top of everything else.
    context.presence = &presence;
    draw(context);
    for (const SheetTabRect& tab : chrome.tab_rects) {
        // A tab without a name has no location to look peers up by.
        if (tab.index >= view.sheet_names.size()) {
            continue;
        }
        const std::vector<varo_ui::presence::Peer> peers =
            presence.peers_on(varo_ui::presence::NamedLocation{view.sheet_names[tab.index]});
        if (peers.empty()) {
            continue;
        }
        // The tab's corners are mapped through the transform before the mist is drawn.
        const Point a = context.transform.apply({tab.rect.x0, tab.rect.y0});
        const Point b = context.transform.apply({tab.rect.x1, tab.rect.y1});
        for (const varo_ui::presence::Peer& peer : peers) {
            varo_ui::presence::PresenceCtx::draw_peer_mist(presence, context.scene, context.theme, peer,
                                                           {a.x, a.y, b.x, b.y});
        }
    }
}

void ZellixApp::collect_damage_rects(std::vector<varo_ui::Rect>& damage) const
{
    // Any pending redraw marks the whole window as damaged; otherwise nothing is added.
    if (redraw || grid.needs_redraw) {
        damage.push_back(chrome.window_rect);
    }
}

} // namespace zellix
