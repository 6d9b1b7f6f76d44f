/*
 * Drives StatusBubble's opacity against a test clock: after a poke it holds full opacity for its
 * hold time, then fades to zero over fade_duration, hover pins it at full, and reduced motion
 * drops the fade. Each check reads is_visible, alpha and needs_frame at a chosen instant rather
 * than waiting, so the bubble's state depends only on its pokes, hover changes and the instant
 * passed in. The pill tests check that pill_size fits the text within a cap and that draw_pill
 * shortens text that does not fit.
 */
#include "varo_ui_widgets/status_bubble.hpp"

#include <gtest/gtest.h>

namespace varo_ui::status_bubble {
namespace {

using std::chrono::milliseconds;

// The test's clock: instants counted from an arbitrary start.
Instant at(long long ms) { return Instant{} + milliseconds(1'000'000 + ms); }

TEST(StatusBubble, HoldsFullOpacityThenFadesSmoothly)
{
    StatusBubble bubble;
    // The default hold is 1900 ms.
    EXPECT_EQ(bubble.hold(), milliseconds(1900));
    // Before any poke the bubble is hidden, fully transparent and asks for no frames.
    EXPECT_FALSE(bubble.is_visible(at(0)));
    EXPECT_EQ(bubble.alpha(at(0)), 0);
    EXPECT_FALSE(bubble.needs_frame(at(0)));

    bubble.poke(at(0));
    struct Sample {
        long long ms;
        bool visible;
        float alpha;
        bool frames;
    };
    // The fade length is read in fractional milliseconds so the samples can sit at its middle and
    // its end whatever fade_duration is.
    const double fade_ms = std::chrono::duration<double, std::milli>(fade_duration).count();
    // "visible" covers only the hold: at 1900 it is false while alpha is still 1; frames are
    // wanted until the fade reaches zero.
    const Sample samples[] = {
        {-5, true, 1, true}, // a clock read before the poke
        {0, true, 1, true},
        {1899, true, 1, true},
        {1900, false, 1, true}, // the fade starts at full opacity
        {1900 + static_cast<long long>(fade_ms / 2), false, 0.5f, true},
        {1900 + static_cast<long long>(fade_ms), false, 0, false},
        {60'000, false, 0, false},
    };
    for (const Sample& sample : samples) {
        SCOPED_TRACE(sample.ms);
        EXPECT_EQ(bubble.is_visible(at(sample.ms)), sample.visible);
        EXPECT_NEAR(bubble.alpha(at(sample.ms)), sample.alpha, 1e-6);
        EXPECT_EQ(bubble.needs_frame(at(sample.ms)), sample.frames);
    }
    // Opacity only falls during the fade.
    float previous = 1;
    // Sampling every 25 ms across the fade, alpha never rises.
    for (long long ms = 1900; ms <= 1900 + static_cast<long long>(fade_ms); ms += 25) {
        const float alpha = bubble.alpha(at(ms));
        EXPECT_LE(alpha, previous);
        previous = alpha;
    }
    // A new poke, even mid-fade, shows it fully again.
    bubble.poke(at(2000));
    // The poke at 2000 restarts the hold, so at 3899 (2000 + 1899) the bubble is still fully
    // opaque.
    EXPECT_EQ(bubble.alpha(at(2000 + 1899)), 1);
}

TEST(StatusBubble, HoverKeepsFullOpacityAndHoldsAgainWhenItEnds)
{
    StatusBubble bubble;
    bubble.set_hover(true, at(0));
    EXPECT_EQ(bubble.alpha(at(10)), 0) << "hovering shows nothing before the first poke";
    bubble.set_hover(false, at(20));

    bubble.poke(at(0));
    // Hover after a poke keeps it at full opacity long past hold and fade (30 s), and with nothing
    // animating no frame is needed.
    bubble.set_hover(true, at(1000));
    EXPECT_TRUE(bubble.is_visible(at(30'000)));
    EXPECT_EQ(bubble.alpha(at(30'000)), 1);
    EXPECT_FALSE(bubble.needs_frame(at(30'000))) << "nothing moves while hovered";

    // Only a change of hover counts: leaving at 40,000 starts a fresh 1900 ms hold, so alpha is 1
    // at 41,899, already below 1 at 42,000 and 0 by 45,000.
    bubble.set_hover(true, at(31'000)); // unchanged: no new hold
    bubble.set_hover(false, at(40'000));
    EXPECT_EQ(bubble.alpha(at(40'000 + 1899)), 1);
    EXPECT_TRUE(bubble.needs_frame(at(40'000 + 1899)));
    EXPECT_LT(bubble.alpha(at(40'000 + 2000)), 1);
    EXPECT_EQ(bubble.alpha(at(40'000 + 5000)), 0);
}

TEST(StatusBubble, ReducedMotionShowsThenHidesWithoutFading)
{
    // With a one-second hold and reduced motion, alpha steps from 1 at 999 ms straight to 0 at
    // 1000 ms and no frame is ever needed.
    StatusBubble bubble(std::chrono::seconds(1));
    bubble.set_reduced_motion(true);
    bubble.poke(at(0));
    EXPECT_EQ(bubble.alpha(at(999)), 1);
    EXPECT_TRUE(bubble.is_visible(at(999)));
    EXPECT_EQ(bubble.alpha(at(1000)), 0);
    EXPECT_FALSE(bubble.is_visible(at(1000)));
    EXPECT_FALSE(bubble.needs_frame(at(0)));
    bubble.set_hover(true, at(5000));
    EXPECT_EQ(bubble.alpha(at(5000)), 1);

    // A negative hold is clamped to zero.
    EXPECT_EQ(StatusBubble(std::chrono::seconds(-3)).hold(), std::chrono::nanoseconds(0));
}

TEST(StatusPill, SizeFitsTheTextAndRespectsTheCap)
{
    const text_render::TextRenderer text = text_render::TextRenderer::fixed_width(0.5);
    // A cap of 0 means uncapped; the natural pill is wider than its text and taller than the text
    // size.
    const Size size = pill_size("Ready", 12, 0, text);
    EXPECT_GT(size.width, text.measure("Ready", 12));
    EXPECT_GT(size.height, 12);
    // A 40 cap wins over the natural width but never makes the pill narrower than it is tall.
    EXPECT_EQ(pill_size("Ready", 12, 40, text).width, std::max(40.0, size.height));
    EXPECT_GE(pill_size("", 12, 0, text).width, size.height) << "never narrower than round";
    // A negative text size yields an empty Size.
    EXPECT_EQ(pill_size("x", -1, 0, text), Size{});

    // A capped pill shortens its text with an ellipsis.
    scene::Scene scene;
    const Size capped = pill_size("A long status message that does not fit", 12, 120, text);
    draw_pill(scene, {}, text, theme::Theme::dark(), Rect::from_origin_size({0, 0}, capped),
              "A long status message that does not fit", 12);
    // The text run is the last command draw_pill emits, and it must fit within the capped width.
    const auto* run = std::get_if<scene::TextRun>(&scene.commands().back());
    ASSERT_NE(run, nullptr);
    EXPECT_TRUE(run->text.ends_with("\xE2\x80\xA6"));
    EXPECT_LE(run->width, capped.width);
}

} // namespace
} // namespace varo_ui::status_bubble
