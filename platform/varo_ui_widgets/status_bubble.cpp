/*
 * StatusBubble holds only timing: the start of the current hold, the hover flag and the
 * reduced-motion flag, with every instant supplied by the caller. A poke, or the end of a hover
 * after a poke, restarts the hold. is_visible, alpha and needs_frame are all read from the hold's
 * start plus hold_ and fade_duration. pill_size and draw_pill share the padding constants, so a
 * pill sized by one has room for its text in the other.
 */
#include "varo_ui_widgets/status_bubble.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "varo_ui_widgets/text_fit.hpp"

namespace varo_ui::status_bubble {
namespace {

// Room on each side of the text, and above and below it, as shares of the
// text size.
constexpr double side_padding_em = 1.15;
constexpr double vertical_padding_em = 0.62;

} // namespace

// A negative hold is clamped to zero.
StatusBubble::StatusBubble(std::chrono::nanoseconds hold) : hold_(std::max(hold, std::chrono::nanoseconds::zero())) {}

void StatusBubble::poke(Instant now) { shown_at_ = now; }

void StatusBubble::set_hover(bool hovered, Instant now)
{
    // Repeating the same hover state does nothing, so it cannot restart the hold.
    if (hovered == hovered_) {
        return;
    }
    hovered_ = hovered;
    // Ending a hover restarts the hold only once the bubble has been poked. A bubble that was
    // never poked stays hidden.
    if (!hovered && shown_at_) {
        shown_at_ = now;
    }
}

bool StatusBubble::is_visible(Instant now) const
{
    if (!shown_at_) {
        return false;
    }
    // A clock read before the poke counts as the moment of the poke.
    return hovered_ || now < *shown_at_ + hold_;
}

float StatusBubble::alpha(Instant now) const
{
    if (is_visible(now)) {
        return 1;
    }
    // Under reduced motion the alpha drops straight to 0 when the hold ends.
    if (!shown_at_ || reduced_motion_) {
        return 0;
    }
    const auto faded_for = now - (*shown_at_ + hold_);
    if (faded_for >= fade_duration) {
        return 0;
    }
    // Halfway through the fade, t is 0.5 and 1 - 0.25 × 2 gives an alpha of 0.5.
    const double t = std::chrono::duration<double>(faded_for) / std::chrono::duration<double>(fade_duration);
    // Smoothstep: the fade starts and ends gently.
    return static_cast<float>(1 - t * t * (3 - 2 * t));
}

bool StatusBubble::needs_frame(Instant now) const
{
    // No frames are needed while hovered, since nothing changes then.
    return shown_at_ && !hovered_ && !reduced_motion_ && now < *shown_at_ + hold_ + fade_duration;
}

Size pill_size(std::string_view text, double text_size, double max_width, const text_render::TextRenderer& renderer)
{
    if (!std::isfinite(text_size) || text_size <= 0) {
        return {};
    }
    // At size 13 the height is round(29.12) = 29. Text 100 wide gives a width of ceil(129.9) =
    // 130.
    const double height = std::round(text_size * (1 + 2 * vertical_padding_em));
    const double width = std::ceil(renderer.measure(text, text_size) + 2 * side_padding_em * text_size);
    const double capped = std::isfinite(max_width) && max_width > 0 ? std::min(width, max_width) : width;
    // The width never drops below the height, so very short text still gets a round-ended pill.
    return {std::max(capped, height), height};
}

void draw_pill(scene::Scene& scene, const Transform& transform, const text_render::TextRenderer& renderer,
               const theme::Theme& theme, const Rect& pill, std::string_view text, double text_size)
{
    if (!pill.is_finite() || pill.is_empty() || !std::isfinite(text_size) || text_size <= 0) {
        return;
    }
    const theme::ThemeColors& colors = theme.colors;
    const double radius = pill.height() / 2;
    // A soft shadow: two widening rounded rectangles below the body.
    scene.fill(transform, Color::black().with_alpha(0.16f), scene::RoundedRect{pill.translate(0, 3).inset(-2), radius + 2});
    scene.fill(transform, Color::black().with_alpha(0.22f), scene::RoundedRect{pill.translate(0, 1.5), radius});
    scene.fill(transform, colors.raised, scene::RoundedRect{pill, radius});
    scene.stroke(scene::Stroke::of_width(1), transform, colors.border, scene::RoundedRect{pill.inset(0.5), radius - 0.5});

    // Uses the same side padding as pill_size, so text that pill_size fitted is not cut short
    // here.
    const double room = pill.width() - 2 * side_padding_em * text_size;
    const std::string shown = widget::fit_text(renderer, text, text_size, {}, room);
    const double width = renderer.measure(shown, text_size);
    renderer.draw_text(scene, shown, text_size, colors.text, transform,
                       {pill.center().x - width / 2, pill.y0 + (pill.height() - text_size) / 2});
}

} // namespace varo_ui::status_bubble
