/*
 * Paints the open palette: a shadowed panel, then either the argument prompt (title, resource
 * label, caption, field and footer) or the list (search field, rows, collaborator dots, scroll bar
 * and footer). Rectangles come from prompt_layout and list_layout, and each draw also moves the
 * text inputs into their field rectangles, so the inputs' hit tests in handle_event use the places
 * from the last draw. Rows are drawn from first_visible_ with the same shown count that row_at
 * uses. The presence overload forwards to the DrawState one with focus on.
 */
#include <algorithm>
#include <string>

#include "varo_ui_widgets/command_palette.hpp"
#include "varo_ui_widgets/palette_layout.hpp"
#include "varo_ui_widgets/text_fit.hpp"

namespace varo_ui::widget::command_palette {
namespace {

// The most collaborators' dots a row shows.
constexpr std::size_t max_peer_dots = 3;

void draw_panel(scene::Scene& scene, const Transform& transform, const theme::Theme& theme, const Rect& panel)
{
    // Each rectangle grown by inset(-n) gets radius + n, so the shadow corners stay concentric
    // with the panel's.
    const double radius = theme.radius.panel;
    // A layered shadow: wide and faint, then close and darker.
    scene.fill(transform, Color::black().with_alpha(0.18f), scene::RoundedRect{panel.translate(0, 10).inset(-8), radius + 8});
    scene.fill(transform, Color::black().with_alpha(0.30f), scene::RoundedRect{panel.translate(0, 3).inset(-1), radius + 1});
    scene.fill(transform, theme.colors.raised, scene::RoundedRect{panel, radius});
    // Inset by half the stroke width so the 1-unit border lies just inside the panel edge.
    scene.stroke(scene::Stroke::of_width(1), transform, theme.colors.border,
                 scene::RoundedRect{panel.inset(0.5), radius - 0.5});
}

void draw_field_box(scene::Scene& scene, const Transform& transform, const theme::Theme& theme, const Rect& box)
{
    const double radius = theme.radius.corner + 2;
    scene.fill(transform, theme.colors.canvas, scene::RoundedRect{box, radius});
    // The 1.5 stroke is likewise inset by 0.75, half its width, so it stays inside the box.
    scene.stroke(scene::Stroke::of_width(1.5), transform, theme.colors.accent,
                 scene::RoundedRect{box.inset(0.75), radius - 0.75});
}

// A magnifying glass at the field's left.
void draw_search_glyph(scene::Scene& scene, const Transform& transform, const theme::Theme& theme, const Rect& box)
{
    // Placed from the field box's left edge; the handle starts at about 5.9 from the centre (4.2
    // on each axis), just outside the 5.5 circle.
    const Point center{box.x0 + 17, box.center().y - 1.5};
    const scene::Stroke stroke = scene::Stroke::of_width(1.6);
    scene.stroke(stroke, transform, theme.colors.muted_text, scene::Circle{center, 5.5});
    scene.stroke(stroke, transform, theme.colors.muted_text,
                 scene::Line{{center.x + 4.2, center.y + 4.2}, {center.x + 8, center.y + 8}});
}

// Key hints along the footer: each key in a small key cap, then what it does.
void draw_footer(scene::Scene& scene, const Transform& transform, const text_render::TextRenderer& text,
                 const theme::Theme& theme, const Rect& footer,
                 std::initializer_list<std::pair<std::string_view, std::string_view>> hints)
{
    const theme::ThemeColors& colors = theme.colors;
    // A 1-unit rule on the footer's top edge; the hint text is centred in the height left below
    // it.
    scene.fill(transform, colors.border, Rect{footer.x0, footer.y0, footer.x1, footer.y0 + 1});
    const double size = theme.text.card_button;
    const double y = footer.y0 + 1 + (footer.height() - 1 - size) / 2;
    double x = footer.x0 + 16;
    for (const auto& [key, meaning] : hints) {
        const double key_width = text.measure(key, size);
        // The cap adds 5 on each side of the key text and 3 above and below; the meaning follows 6
        // after the cap, and the next hint starts 18 after the meaning's advance.
        const Rect cap{x, y - 3, x + key_width + 10, y + size + 3};
        scene.fill(transform, colors.control.with_alpha_factor(0.55f), scene::RoundedRect{cap, 4});
        text.draw_text(scene, key, size, colors.text, transform, {x + 5, y});
        x = cap.x1 + 6;
        x += text.draw_text(scene, meaning, size, colors.muted_text, transform, {x, y});
        x += 18;
    }
}

// Dots in the colours of the collaborators on `resource_id`, right to left
// from `right`; returns the x left of them.
double draw_peer_dots(scene::Scene& scene, const Transform& transform, const presence::PresenceCtx* presence,
                      const std::string& resource_id, double right, double middle)
{
    // Without a presence context no dots are drawn and the right edge does not move.
    if (presence == nullptr) {
        return right;
    }
    const std::vector<presence::Peer> peers = presence->peers_on(presence::ResourceLocation{resource_id});
    double x = right;
    // At most max_peer_dots dots of radius 4, stepping 11 left. From right 300 with two peers the
    // dots span 292 to 300 and 281 to 289, and 274 is returned.
    for (std::size_t i = 0; i < std::min(peers.size(), max_peer_dots); ++i) {
        scene.fill(transform, peers[i].color, scene::Circle{{x - 4, middle}, 4});
        x -= 11;
    }
    return peers.empty() ? right : x - 4;
}

} // namespace

void CommandPalette::draw(scene::Scene& scene, const Transform& transform, const text_render::TextRenderer& text,
                          const theme::Theme& theme, const DrawState& state)
{
    // Nothing is drawn while closed or while the rectangle is empty or non-finite.
    if (!open_ || rect().is_empty() || !rect().is_finite()) {
        return;
    }
    const theme::ThemeColors& colors = theme.colors;
    const double body = theme.text.body;
    const double small = theme.text.small;
    draw_panel(scene, transform, theme, rect());

    if (prompt_) {
        const PaletteLayout layout = prompt_layout(rect());
        const CommandEntry& entry = prompt_->entry;
        const double title_y = layout.title.y0 + (layout.title.height() - body) / 2;
        // The resource label takes at most a third of the title width; the title gets the rest,
        // less a 12-unit gap.
        const double resource_width = std::min(text.measure(entry.resource_label, small), layout.title.width() / 3);
        const std::string resource = fit_text(text, entry.resource_label, small, {}, resource_width);
        text.draw_text(scene, resource, small, colors.muted_text, transform,
                       {layout.title.x1 - text.measure(resource, small), layout.title.y0 + (layout.title.height() - small) / 2});
        scene::TextStyle title_style;
        title_style.weight = scene::FontWeight::semibold;
        const double title_room = layout.title.width() - resource_width - 12;
        text.draw_text_styled(scene, fit_text(text, entry.label, body, title_style, title_room), body, colors.text,
                              transform, title_style, {layout.title.x0, title_y});
        // The caption shows only when the argument has a non-empty label.
        if (entry.argument && !entry.argument->label.empty()) {
            text.draw_text(scene, fit_text(text, entry.argument->label, small, {}, layout.caption.width()), small,
                           colors.muted_text, transform,
                           {layout.caption.x0, layout.caption.y0 + (layout.caption.height() - small) / 2});
        }
        draw_field_box(scene, transform, theme, layout.field);
        // Placing the field here is what fixes its hit-test rectangle for the next events.
        argument_.move_panel_rect(layout.field_text);
        argument_.set_text_size(body);
        argument_.draw(scene, transform, text, theme, DrawState{state.focused, nullptr});
        draw_footer(scene, transform, text, theme, layout.footer,
                    {{"Enter", "run"}, {"Esc", prompt_->from_list ? "back" : "cancel"}});
        return;
    }

    // The same shown count as row_at, so presses land on the rows drawn here.
    const std::size_t shown = std::min(visible_rows, rows_.size() - std::min(first_visible_, rows_.size()));
    const PaletteLayout layout = list_layout(rect(), shown);
    draw_field_box(scene, transform, theme, layout.field);
    draw_search_glyph(scene, transform, theme, layout.field);
    query_.move_panel_rect(layout.field_text);
    query_.set_text_size(body);
    query_.draw(scene, transform, text, theme, DrawState{state.focused, nullptr});

    if (rows_.empty()) {
        // The empty message tells "no entries at all" apart from "none match the filter".
        const std::string_view message = entries_.empty() ? "No commands" : "No matching commands";
        const Rect row = layout.row(0);
        text.draw_text(scene, message, body, colors.muted_text, transform,
                       {row.x0 + 12, row.y0 + (row.height() - body) / 2});
    }
    // When the list scrolls, rows lose 8 units on the right to make room for the track along the
    // list's right edge.
    const bool scrolls = rows_.size() > visible_rows;
    for (std::size_t i = 0; i < shown; ++i) {
        const std::size_t index = first_visible_ + i;
        const CommandEntry& entry = entries_[rows_[index]];
        Rect row = layout.row(i);
        if (scrolls) {
            row.x1 -= 8;
        }
        // The cursor row gets a tinted fill and a 3-unit accent bar inset 8 from top and bottom;
        // hover shows only on rows other than the cursor's.
        if (index == cursor_) {
            scene.fill(transform, colors.accent.with_alpha_factor(0.24f), scene::RoundedRect{row, theme.radius.corner});
            scene.fill(transform, colors.accent, scene::RoundedRect{Rect{row.x0, row.y0 + 8, row.x0 + 3, row.y1 - 8}, 1.5});
        } else if (hovered_ == index) {
            scene.fill(transform, colors.text.with_alpha_factor(0.06f), scene::RoundedRect{row, theme.radius.corner});
        }
        const double middle = row.center().y;
        // Space is taken from the right edge leftward: dots first, then the resource label (at
        // most 35% of the row, then a 16-unit gap), and the label gets whatever is left from x0 +
        // 14.
        double right = draw_peer_dots(scene, transform, state.presence, entry.resource_id, row.x1 - 12, middle);
        if (!entry.resource_label.empty()) {
            const double room = row.width() * 0.35;
            const std::string resource = fit_text(text, entry.resource_label, small, {}, room);
            const double width = text.measure(resource, small);
            text.draw_text(scene, resource, small, colors.muted_text, transform,
                           {right - width, row.y0 + (row.height() - small) / 2});
            right -= width + 16;
        }
        const std::string label = fit_text(text, entry.label, body, {}, right - (row.x0 + 14));
        // Destructive entries draw their label in the error colour.
        text.draw_text(scene, label, body, entry.destructive ? colors.error : colors.text, transform,
                       {row.x0 + 14, row.y0 + (row.height() - body) / 2});
    }
    if (scrolls) {
        const Rect track{layout.list.x1 - 5, layout.list.y0 + 4, layout.list.x1 - 1, layout.list.y1 - 4};
        const double total = static_cast<double>(rows_.size());
        // The thumb shows the visible fraction, but never less than 24: on a 200-unit track, 8 of
        // 40 rows give 40, and 8 of 100 give 16, raised to 24.
        const double thumb = std::max(24.0, track.height() * static_cast<double>(visible_rows) / total);
        // Maps first_visible_ from 0 to its last value onto the track's top to bottom; scrolls
        // guarantees a nonzero divisor.
        const double top = track.y0 + (track.height() - thumb) * static_cast<double>(first_visible_)
            / static_cast<double>(rows_.size() - visible_rows);
        scene.fill(transform, colors.control, scene::RoundedRect{Rect{track.x0, top, track.x1, top + thumb}, 2});
    }
    draw_footer(scene, transform, text, theme, layout.footer, {{"\xE2\x86\x91\xE2\x86\x93", "move"}, {"Enter", "run"}, {"Esc", "close"}});
}

void CommandPalette::draw(scene::Scene& scene, const Transform& transform, const text_render::TextRenderer& text,
                          const theme::Theme& theme, const presence::PresenceCtx* presence)
{
    // Drawn as focused, with the given presence context for the collaborator dots.
    draw(scene, transform, text, theme, DrawState{true, presence});
}

} // namespace varo_ui::widget::command_palette
