/*
 * Runs the probe window program as a child process with no display and checks its command-line
 * contract: exit status, stdout and stderr text, and the pixel size of the PNG shots it writes.
 * Each test works in its own scratch folder with pinned fonts.
 */
#include <cairo.h>

#include <fstream>
#include <string>

#include "test_support/processes.hpp"
#include "test_support/scratch_folder.hpp"
#include "ui_probe/pinned_fonts.hpp"

#include <gtest/gtest.h>

namespace launch_test {
namespace {

using namespace test_support;

// Removes the display variables so the launcher takes its headless paths, and pins fonts so
// rendering is repeatable.
Environment headless()
{
    Environment env;
    env.unset = {"DISPLAY", "WAYLAND_DISPLAY"};
    env.set["FONTCONFIG_FILE"] = ui_probe::pinned_fonts_file(ZELLIX_SOURCE_DIR);
    return env;
}

// Returns {0, 0} when the file is missing or unreadable, so size checks fail instead of crashing.
std::pair<int, int> png_size(const std::filesystem::path& path)
{
    cairo_surface_t* image = cairo_image_surface_create_from_png(path.c_str());
    std::pair<int, int> size{0, 0};
    if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS) {
        size = {cairo_image_surface_get_width(image), cairo_image_surface_get_height(image)};
    }
    cairo_surface_destroy(image);
    return size;
}

TEST(Launcher, WithoutADisplaySaysSoInOneLineAndFails)
{
    ScratchFolder scratch;
    const RunResult result = run({PROBE_WINDOW_PATH}, headless(), scratch.path());
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    // stderr must begin with this message and hold exactly one newline.
    EXPECT_EQ(result.err.rfind("varo_ui: no display", 0), 0u) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1);
}

TEST(Launcher, RendersEveryConfiguredSceneIntoAFolder)
{
    ScratchFolder scratch;
    const std::filesystem::path folder = scratch.path() / "shots" / "nested";
    // The nested folder does not exist beforehand, so the launcher has to create it.
    const RunResult result = run({PROBE_WINDOW_PATH, "--shots", folder.string()}, headless(), scratch.path());
    EXPECT_EQ(result.status, 0) << result.err;
    // One "wrote" line per scene, first then second, each at the default 640 by 400.
    EXPECT_EQ(result.out, "wrote " + (folder / "first.png").string() + "\nwrote " + (folder / "second.png").string() + "\n");
    EXPECT_EQ(png_size(folder / "first.png"), (std::pair<int, int>{640, 400}));
    EXPECT_EQ(png_size(folder / "second.png"), (std::pair<int, int>{640, 400}));
}

TEST(Launcher, RendersOneShotAtTheRequestedSize)
{
    ScratchFolder scratch;
    const std::filesystem::path shot = scratch.path() / "one.png";
    const RunResult result = run({PROBE_WINDOW_PATH, "--shot", shot.string(), "--scene", "first", "--size", "320x200",
                                  "--text-scale", "1.5"},
                                 headless(), scratch.path());
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(png_size(shot), (std::pair<int, int>{320, 200}));
}

TEST(Launcher, RefusesABadCommandLine)
{
    ScratchFolder scratch;
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--size", "0x10", "--shot", "a.png"}, {"--bogus"}, {"--shot"}, {"--shot", "a.png", "--shots", "b"}}) {
        std::vector<std::string> argv{PROBE_WINDOW_PATH};
        argv.insert(argv.end(), args.begin(), args.end());
        const RunResult result = run(argv, headless(), scratch.path());
        // Status 2 marks a usage error, apart from status 1 for the run failures in the other
        // tests.
        EXPECT_EQ(result.status, 2) << args.front();
        EXPECT_EQ(result.err.rfind("varo_ui: ", 0), 0u) << result.err;
    }
}

TEST(Launcher, AShotThatCannotBeWrittenFails)
{
    ScratchFolder scratch;
    const std::filesystem::path blocker = scratch.path() / "file";
    std::ofstream(blocker) << "x";
    // The shot's parent is a regular file, so writing fails and the launcher exits 1.
    const RunResult result = run({PROBE_WINDOW_PATH, "--shot", (blocker / "shot.png").string()}, headless(), scratch.path());
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("could not render shot"), std::string::npos) << result.err;
}

} // namespace
} // namespace launch_test
