/*
 * Feeds the scene recorder, the text renderer and the offscreen rasterizer with NaN, infinite,
 * huge, empty, malformed and unbalanced input. The checks go through the RasterReport counts
 * (drawn, skipped, unbalanced) and a few sampled pixels, so each bad command must be dropped on
 * its own while the rest still draws. A last test ties measured text widths to the inked pixels at
 * scales 1 and 2.
 */
#include <cmath>
#include <limits>
#include <string>

#include "ui_probe/pinned_fonts.hpp"
#include "varo_ui/scene.hpp"
#include "varo_ui/text_render.hpp"
#include "varo_ui_render/offscreen.hpp"
#include "varo_ui_render/pango_text.hpp"

#include <gtest/gtest.h>

namespace {

using namespace varo_ui;
using namespace varo_ui::scene;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

class HostileScene : public ::testing::Test {
protected:
    // Fonts are pinned once for the suite, so every test shapes text with the same fonts.
    static void SetUpTestSuite() { ui_probe::pin_fonts(ZELLIX_SOURCE_DIR); }
};

TEST_F(HostileScene, NonFiniteCoordinatesAreSkippedAndTheRestIsDrawn)
{
    const text_render::TextRenderer text = text_render::make_text_renderer();
    Scene scene;
    const Transform none;
    // The eleven skipped commands are this fill and the next three, both transformed fills, the
    // circle, the path and the three texts below. Pushing and popping layers is not counted.
    scene.fill(none, Color::white(), Rect{nan, 0, 10, 10});
    scene.fill(none, Color::white(), Rect{0, 0, inf, 10});
    scene.stroke(Stroke::of_width(nan), none, Color::white(), Line{{0, 0}, {10, 10}});
    scene.stroke(Stroke::of_width(2), none, Color::white(), Line{{0, 0}, {-inf, 10}});
    // Unusable dash settings do not drop the line: it is drawn solid and counts as drawn.
    scene.stroke(Stroke::of_width(2).with_dashes(nan, {nan, -1}), none, Color::white(), Line{{0, 5}, {20, 5}});
    scene.stroke(Stroke::of_width(2).with_dashes(0, {0, 0}), none, Color::white(), Line{{0, 6}, {20, 6}});
    scene.fill(Transform{nan, 0, 0, 1, 0, 0}, Color::white(), Rect{0, 0, 5, 5});
    // An all-zero matrix collapses every point to the origin and is skipped like the NaN one.
    scene.fill(Transform{0, 0, 0, 0, 0, 0}, Color::white(), Rect{0, 0, 5, 5});
    scene.fill(none, Color{std::nanf(""), HUGE_VALF, -3, std::nanf("")}, Circle{{5, 5}, nan});
    BezPath path;
    path.curve_to({nan, 0}, {1, 1}, {2, 2}).close();
    scene.fill(none, Color::white(), path);
    scene.text(TextRun{none, "nan origin", 12, {}, Color::white(), {nan, 0}, 10});
    scene.text(TextRun{none, "huge", 1e300, {}, Color::white(), {0, 0}, 10});
    scene.text(TextRun{Transform::scale(inf), "inf", 12, {}, Color::white(), {0, 0}, 10});
    scene.push_layer(std::numeric_limits<float>::quiet_NaN(), none, Rect{nan, nan, nan, nan});
    scene.fill(none, Color::white(), Rect{0, 0, 64, 64}); // hidden: its clip is broken
    scene.pop_layer();
    // Far away but finite: cut to the image, drawn.
    scene.fill(none, Color{1, 0, 0, 1}, Rect{-1e300, -1e300, 8, 8});
    text.draw_text(scene, "ok", 12, Color::white(), none, {20, 20});

    offscreen::OffscreenRenderer renderer(64, 64);
    const raster::RasterReport report = renderer.render_resilient(scene);
    // Drawn: the two lines with unusable dashes (solid), the fill inside the
    // broken clip (cut away), the far rectangle and the text.
    EXPECT_EQ(report.drawn, 5u);
    EXPECT_EQ(report.skipped, 11u);
    EXPECT_EQ(renderer.pixel(4, 4), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
    // (40, 4) stays opaque black because the 64x64 white fill under the broken clip was cut away
    // entirely.
    EXPECT_EQ(renderer.pixel(40, 4), (std::array<std::uint8_t, 4>{0, 0, 0, 255}));
    EXPECT_FALSE(renderer.encode_png().empty());
}

TEST_F(HostileScene, EmptyHugeAndBrokenTextsRender)
{
    const text_render::TextRenderer text = text_render::make_text_renderer();
    Scene scene;
    const std::string long_text(100'000, 'W');
    // Mixes invalid bytes, an embedded NUL and a truncated sequence. Measuring and drawing it must
    // still give a positive width.
    const std::string broken = std::string("a\xff\xfe") + '\0' + "b\xc3";
    EXPECT_EQ(text.measure("", 13), 0);
    // 100,000 glyphs at size 13 must measure above 100,000, that is, more than 1 unit per glyph,
    // so the text is not cut short.
    EXPECT_GT(text.measure(long_text, 13), 100'000.0);
    EXPECT_GT(text.measure(broken, 13), 0);
    text.draw_text(scene, "", 13, Color::white(), {}, {0, 0});
    // Starts 5000 units left of the image, so almost all of it lies outside and is clipped.
    text.draw_text(scene, long_text, 13, Color::white(), {}, {-5000, 10});
    text.draw_text(scene, broken, 13, Color::white(), {}, {0, 30});
    text.draw_text(scene, "line\nbreaks\tand\rcontrols", 13, Color::white(), {}, {0, 50});
    EXPECT_EQ(scene.size(), 3u); // the empty text records nothing

    offscreen::OffscreenRenderer renderer(200, 80);
    const raster::RasterReport report = renderer.render_resilient(scene);
    EXPECT_EQ(report.drawn, 3u);
}

TEST_F(HostileScene, UnbalancedLayersAreClosedAndStrayPopsIgnored)
{
    Scene scene;
    // The scene ignores a pop with nothing open, but the rasterizer counts it as unbalanced.
    scene.pop_layer();
    for (int i = 0; i < 10'000; ++i) {
        scene.push_layer(i % 2 == 0 ? 0.9f : 1.0f, {}, Rect{0, 0, 100, 100});
        scene.fill({}, Color{0, 0, 1, 0.01f}, Rect{0, 0, 10, 10});
    }
    EXPECT_EQ(scene.open_layers(), 10'000u);

    offscreen::OffscreenRenderer renderer(100, 100);
    const raster::RasterReport report = renderer.render_resilient(scene);
    // 10,001 is the stray pop plus the 10,000 layers that were left open and closed by the
    // rasterizer.
    EXPECT_EQ(report.unbalanced, 10'001u);
    EXPECT_EQ(report.drawn, 10'000u);
    // Later drawing is not affected by what a previous scene left open.
    Scene plain;
    plain.fill({}, Color{0, 1, 0, 1}, Rect{50, 50, 60, 60});
    // (55, 55) lies inside Rect{50, 50, 60, 60} and must be full green on the reused renderer.
    renderer.render_resilient(plain);
    EXPECT_EQ(renderer.pixel(55, 55), (std::array<std::uint8_t, 4>{0, 255, 0, 255}));
}

TEST_F(HostileScene, MeasuredWidthIsWhatIsDrawnAtEveryScale)
{
    const text_render::TextRenderer text = text_render::make_text_renderer();
    const double width = text.measure("Quarterly spend", 13);
    // Doubling the size doubles the width to within 0.01, so widths scale linearly.
    EXPECT_NEAR(text.measure("Quarterly spend", 26), 2 * width, 0.01);
    EXPECT_GT(text.measure_styled("Quarterly spend", 13, TextStyle{FontWeight::bold, false, false, false}), width);
    // Draw a run and find its rightmost inked column: it ends within the
    // measured advance, at scale 1 and 2.
    for (double scale : {1.0, 2.0}) {
        Scene scene;
        text.draw_text(scene, "Quarterly spend", 13, Color::white(), {}, {10, 10});
        // The image is 200x40 logical units at each scale, for example 400x80 device pixels at
        // scale 2. Pixel positions are divided by scale below to compare in logical units.
        offscreen::OffscreenRenderer renderer(static_cast<std::uint32_t>(200 * scale),
                                              static_cast<std::uint32_t>(40 * scale), scale);
        renderer.render_resilient(scene);
        std::uint32_t right = 0;
        std::uint32_t top = renderer.height();
        for (std::uint32_t y = 0; y < renderer.height(); ++y) {
            for (std::uint32_t x = 0; x < renderer.width(); ++x) {
                // The text is white on the black background, so a red channel above 64 marks ink.
                if (renderer.pixel(x, y)[0] > 64) {
                    right = std::max(right, x);
                    top = std::min(top, y);
                }
            }
        }
        // The rightmost ink may end up to 1 unit past, or 3 units before, the measured right edge
        // at 10 + width.
        EXPECT_LE(right / scale, 10 + width + 1);
        EXPECT_GE(right / scale, 10 + width - 3);
        // Capitals start a little below the em box's top, never above it.
        EXPECT_GE(top / scale, 10.0);
        // 13 * 0.25 lets the ink start up to a quarter of the 13-unit size below the run's top at
        // y 10.
        EXPECT_LE(top / scale, 10 + 13 * 0.25);
    }
}

} // namespace
