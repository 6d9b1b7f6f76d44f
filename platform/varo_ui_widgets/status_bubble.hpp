#pragma once

#include <chrono>
#include <optional>
#include <string_view>

#include "varo_ui/geometry.hpp"
#include "varo_ui/scene.hpp"
#include "varo_ui/text_render.hpp"
#include "varo_ui/theme.hpp"

// The status bubble: a pill that shows the latest status line for a while
// after it changes, then fades away. The bubble holds only the timing; the
// host measures and draws the pill with pill_size and draw_pill, inside a
// layer whose opacity is the bubble's alpha. Every time comes from the
// caller, so the timing can be tested with a clock the test sets.
namespace varo_ui::status_bubble {

using Clock = std::chrono::steady_clock;
using Instant = Clock::time_point;

// How long a poked bubble stays at full opacity: 1.9 s.
inline constexpr std::chrono::nanoseconds default_hold = std::chrono::seconds(1) + std::chrono::nanoseconds(900'000'000);
// How long it then takes to fade out.
inline constexpr std::chrono::nanoseconds fade_duration = std::chrono::milliseconds(450);

class StatusBubble {
public:
    // A bubble showing nothing, which stays at full opacity for `hold`
    // after each poke (a negative duration counts as zero).
    explicit StatusBubble(std::chrono::nanoseconds hold = default_hold);

    // The status changed at `now`: show the bubble at full opacity again.
    void poke(Instant now);
    // The pointer is over the bubble (or the host forces it shown). While
    // hovered a bubble that was ever poked stays at full opacity; when the
    // hover ends at `now` it holds again from `now`, then fades.
    void set_hover(bool hovered, Instant now);
    // Without motion the bubble never fades: it is fully shown while
    // visible and gone afterwards, and it asks for no animation frames.
    void set_reduced_motion(bool on) { reduced_motion_ = on; }

    // Shown at full opacity: poked less than the hold ago, or hovered after
    // a poke. Never true before the first poke.
    bool is_visible(Instant now) const;
    // The opacity to draw the pill with: 1 while visible, falling smoothly
    // to 0 during the fade, 0 before the first poke and after the fade
    // (and at once after the hold under reduced motion).
    float alpha(Instant now) const;
    // Whether the host should keep drawing frames to show the fade: from a
    // poke until the fade ends, except while hovered or under reduced
    // motion, when nothing moves.
    bool needs_frame(Instant now) const;

    std::chrono::nanoseconds hold() const noexcept { return hold_; }
    bool hovered() const noexcept { return hovered_; }
    bool reduced_motion() const noexcept { return reduced_motion_; }

private:
    std::chrono::nanoseconds hold_;
    // When the current hold started (the last poke or the end of a hover).
    std::optional<Instant> shown_at_;
    bool hovered_ = false;
    bool reduced_motion_ = false;
};

// The size of the pill that shows `text` at `text_size`: the text's width
// with room on both sides, and a height that fits the text. A positive
// `max_width` caps the width (the pill then shortens its text with an
// ellipsis); 0 means no cap.
Size pill_size(std::string_view text, double text_size, double max_width, const text_render::TextRenderer& renderer);

// Draws the pill filling `pill` (as pill_size gave it): a soft shadow, a
// fully rounded body in the theme's raised colour with a border, and the
// text centred in the text colour, cut short with "…" when it does not
// fit. Nothing is drawn for an empty or non-finite rectangle.
void draw_pill(scene::Scene& scene, const Transform& transform, const text_render::TextRenderer& renderer,
               const theme::Theme& theme, const Rect& pill, std::string_view text, double text_size);

} // namespace varo_ui::status_bubble
