/*
 * Composes the probe app's frame at 640x400 and holds it against files in the golden folder: the
 * scene's text dump, and PNG renders in the dark theme at scale 1 and the light theme at scale 2.
 * Renders are compared through compare_surfaces, with a per-channel tolerance and a budget of
 * changed pixels.
 */
#include <cairo.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "image_compare.hpp"
#include "test_support/golden.hpp"
#include "ui_probe/pinned_fonts.hpp"
#include "ui_probe/probe_app.hpp"
#include "varo_ui/frame.hpp"
#include "varo_ui/theme.hpp"
#include "varo_ui_render/offscreen.hpp"
#include "varo_ui_render/pango_text.hpp"

#include <gtest/gtest.h>

namespace {

using namespace varo_ui;

// ZELLIX_SOURCE_DIR must expand to a string literal for this concatenation to compile.
const std::string golden_dir = ZELLIX_SOURCE_DIR "/tests/platform/varo_ui_render/golden";

// Each call builds a fresh app and text renderer. The frame is composed at scale 1 with no
// transform, and the device scale is left to the renderer.
scene::Scene probe_scene(const theme::Theme& theme, Size size)
{
    ui_probe::ProbeApp app;
    scene::Scene scene;
    const text_render::TextRenderer text = text_render::make_text_renderer();
    const presence::PresenceCtx presence = ui_probe::probe_presence();
    frame::compose(app, frame::FrameInputs{size, 1, theme, text, presence, Transform{}}, scene);
    return scene;
}

class ProbeGolden : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ui_probe::pin_fonts(ZELLIX_SOURCE_DIR); }
};

TEST_F(ProbeGolden, SceneDumpMatchesTheGoldenText)
{
    const std::string dump = scene::dump(probe_scene(theme::Theme::dark(), {640, 400}));
    const std::filesystem::path golden = golden_dir + "/probe_scene.txt";
    test_support::expect_golden(golden, dump);
}

TEST_F(ProbeGolden, PixelsMatchTheGoldenImageWithinTolerance)
{
    struct Case {
        const char* name;
        theme::Theme theme;
        double scale;
    };
    const Case cases[] = {
        {"probe_dark.png", theme::Theme::dark(), 1},
        {"probe_light_2x.png", theme::Theme::light(), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        offscreen::OffscreenRenderer renderer(static_cast<std::uint32_t>(640 * c.scale),
                                              static_cast<std::uint32_t>(400 * c.scale), c.scale);
        // The probe scene must draw without a skipped command or an unbalanced layer.
        const raster::RasterReport report = renderer.render_resilient(probe_scene(c.theme, {640, 400}));
        EXPECT_EQ(report.skipped, 0u);
        EXPECT_EQ(report.unbalanced, 0u);
        const std::vector<std::uint8_t> png = renderer.encode_png();
        ASSERT_FALSE(png.empty());
        const std::filesystem::path golden = golden_dir + "/" + c.name;
        test_support::update_golden(golden, std::string(png.begin(), png.end()));
        cairo_surface_t* expected = cairo_image_surface_create_from_png(golden.c_str());
        ASSERT_EQ(cairo_surface_status(expected), CAIRO_STATUS_SUCCESS) << golden;
        // 24 is the per-channel difference a pixel may have before it counts as changed.
        const ui_render_test::ImageDiff diff = ui_render_test::compare_surfaces(renderer.surface(), expected, 24);
        cairo_surface_destroy(expected);
        EXPECT_TRUE(diff.same_size);
        // Anti-aliased edges may move a little with another Cairo or
        // FreeType build; 0.1 % of the pixels may differ.
        const std::uint64_t budget = static_cast<std::uint64_t>(renderer.width()) * renderer.height() / 1000;
        EXPECT_LE(diff.changed_pixels, budget) << "largest channel difference " << diff.largest_difference;
    }
}

} // namespace
