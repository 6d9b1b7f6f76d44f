/*
 * Pins the exact text dump of a Scene holding a fill, a dashed stroke and a clipped layer with
 * text and a path, and checks fixed-width text measurement and empty text.
 */
#include "varo_ui/scene.hpp"

#include <limits>

#include "varo_ui/text_render.hpp"

#include <gtest/gtest.h>

namespace varo_ui::scene {
namespace {

TEST(Scene, DumpIsStableWithTwoDecimals)
{
    const text_render::TextRenderer text = text_render::TextRenderer::fixed_width(0.5);
    Scene scene;
    // 10.005 rounds up to 10.01 and -0.001 prints as 0.00; alpha 0.15 × 255 = 38.25 is stored as
    // 0x26.
    scene.fill({}, Color::from_hex(0x549BF5).with_alpha_factor(0.15f), Rect{0, 0, 10.005, -0.001});
    scene.stroke(Stroke::of_width(1.5).with_dashes(0, {4, 3}), Transform::translate(1, 2), Color::white(),
                 Line{{0, 0.5}, {std::numeric_limits<double>::infinity(), 0.5}});
    scene.push_clip({}, RoundedRect{Rect{0, 0, 5, 5}, 2});
    // Four characters at 0.5 × 10 each give a width of 20; the quote is escaped and the newline
    // dumped as \x0a.
    EXPECT_EQ(text.draw_text_weighted(scene, "a\"b\n", 10, Color::black(), {}, false, FontWeight::semibold, {3, 4}), 20);
    BezPath path;
    path.move_to({0, 0}).curve_to({1, 1}, {2, 2}, {3, 3}).close();
    scene.fill({}, Color::black(), path);
    // Only one layer was pushed, yet the second pop still appears in the dump while open_layers
    // stays at zero.
    scene.pop_layer();
    scene.pop_layer();
    EXPECT_EQ(scene.open_layers(), 0u);
    EXPECT_EQ(dump(scene),
              "fill rect 0.00 0.00 10.01 0.00 #549bf526\n"
              "stroke line 0.00 0.50 inf 0.50 #ffffffff width 1.50 join round caps round/round dash 4.00 3.00 offset 0.00 transform [1.00 0.00 0.00 1.00 1.00 2.00]\n"
              "push opacity 1.00 clip rounded 0.00 0.00 5.00 5.00 radius 2.00\n"
              "  text \"a\\\"b\\x0a\" size 10.00 weight 2 at 3.00 4.00 width 20.00 #000000ff\n"
              "  fill path M 0.00 0.00 C 1.00 1.00 2.00 2.00 3.00 3.00 Z #000000ff\n"
              "pop\n"
              "pop\n");
}

TEST(TextRenderer, MeasuresScalarValuesAndRecordsNothingForEmptyText)
{
    const text_render::TextRenderer text = text_render::TextRenderer::fixed_width(0.5);
    // 15 = 3 × 0.5 × 10, so the width counts scalar values rather than the seven bytes; a NaN size
    // measures 0.
    EXPECT_EQ(text.measure("\xC3\xA9t\xC3\xA9", 10), 15);
    EXPECT_EQ(text.measure("abc", std::numeric_limits<double>::quiet_NaN()), 0);
    Scene scene;
    EXPECT_EQ(text.draw_text(scene, "", 10, Color::white(), {}), 0);
    EXPECT_TRUE(scene.empty());
}

} // namespace
} // namespace varo_ui::scene
