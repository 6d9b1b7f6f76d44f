// The window over the sample workbook as the screenshot mode draws it,
// compared pixel by pixel with its golden picture (fonts pinned, so the
// picture is the same on every machine). Set ZELLIX_UPDATE_GOLDENS=1 to
// write the golden from the current output.

#include "app/entry.hpp"
#include "test_support/golden.hpp"
#include "test_support/processes.hpp"
#include "tests/platform/varo_ui_render/image_compare.hpp"

#include <cairo.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <variant>

namespace zellix {
namespace {

namespace fs = std::filesystem;

const fs::path golden = ZELLIX_SOURCE_DIR "/tests/app/shot/golden/sample_workbook.png";

TEST(SampleShot, PixelsMatchTheGoldenWithinTolerance)
{
    ::setenv("FONTCONFIG_FILE", ZELLIX_SOURCE_DIR "/tests/platform/fonts/fonts.conf", 1);
    ::unsetenv("VARO_SHOTS_THEME");
    const fs::path out = fs::temp_directory_path() / ("zellix-sample-shot-" + std::to_string(::getpid()) + ".png");
    varo_ui::shot::ShotRequest request;
    request.output = out;
    request.size = varo_ui::shot::PixelSize{1280, 800};
    ASSERT_TRUE(std::holds_alternative<varo_ui::shot::Written>(render_shot(request)));
    test_support::update_golden(golden, test_support::read_text(out));
    cairo_surface_t* drawn = cairo_image_surface_create_from_png(out.c_str());
    cairo_surface_t* expected = cairo_image_surface_create_from_png(golden.c_str());
    ASSERT_EQ(cairo_surface_status(drawn), CAIRO_STATUS_SUCCESS);
    ASSERT_EQ(cairo_surface_status(expected), CAIRO_STATUS_SUCCESS) << golden;
    const ui_render_test::ImageDiff diff = ui_render_test::compare_surfaces(drawn, expected, 24);
    cairo_surface_destroy(drawn);
    cairo_surface_destroy(expected);
    fs::remove(out);
    EXPECT_TRUE(diff.same_size);
    // Anti-aliased edges may move a little with another Cairo or FreeType
    // build: 0.1 % of the pixels may differ.
    EXPECT_LE(diff.changed_pixels, std::uint64_t{1280} * 800 / 1000) << "largest difference " << diff.largest_difference;
}

} // namespace
} // namespace zellix
