// The README's run command once Zellix is built (scripts/launch, which
// scripts/run ends in): on a machine without a display it draws the 20
// screens into a folder and says where they are; with a display (Xvfb) it
// opens the program's window instead and draws nothing.

#include "app/entry.hpp"
#include "test_support/processes.hpp"
#include "test_support/scratch_folder.hpp"
#include "test_support/x_server.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>

namespace zellix {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The launcher is taken from the source tree through a compile-time macro, and the tests run it
// with bash explicitly, so they use the checked-in script and do not depend on its execute bit.
const std::string launch_script = ZELLIX_SOURCE_DIR "/scripts/launch";

// Returns the variables to set and the ones to remove. Data, config and screens all point inside
// the scratch folder, so a run writes only there, and fonts come from the tests' own fontconfig
// file. Removing DISPLAY and WAYLAND_DISPLAY makes the launcher find no display, and removing the
// two shot variables keeps values inherited from the calling shell out of the run.
test_support::Environment private_environment(const fs::path& scratch)
{
    return {{{"XDG_DATA_HOME", (scratch / "data").string()},
             {"XDG_CONFIG_HOME", (scratch / "config").string()},
             {"ZELLIX_SCREENS_FOLDER", (scratch / "screens").string()},
             {"FONTCONFIG_FILE", ZELLIX_SOURCE_DIR "/tests/platform/fonts/fonts.conf"}},
            {"DISPLAY", "WAYLAND_DISPLAY", "VARO_SHOTS_THEME", "VARO_SHOTS_REDUCE_MOTION"}};
}

TEST(RunCommand, WithoutADisplayDrawsTheTwentyScreensAndSaysWhere)
{
    test_support::ScratchFolder scratch;
    // An empty scratch path would make every later path relative to the working directory, so the
    // test stops before running anything.
    ASSERT_FALSE(scratch.path().empty());
    const test_support::RunResult run =
        test_support::run({"bash", launch_script, ZELLIX_PROGRAM}, private_environment(scratch.path()), scratch.path());
    // The child's stderr is printed on failure, so a broken script shows its own error.
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const fs::path screens = scratch.path() / "screens";
    std::ostringstream expected;
    // Each scene name gives one expected PNG and one stdout line, in shot_scene_names order, so
    // the exact stdout match below also fixes the order the screens are written in. A missing file
    // counts as size 0 and fails the 1000-byte floor, as does an empty or truncated picture.
    for (const std::string& scene : shot_scene_names()) {
        const fs::path picture = screens / (scene + ".png");
        EXPECT_GT(fs::exists(picture) ? fs::file_size(picture) : 0, 1000u) << picture;
        expected << "zellix: wrote shot to " << picture.string() << "\n";
    }
    // The two closing lines come after all the per-shot lines, and the exact comparison means
    // there is no other output.
    expected << "There is no display to open a window on, so Zellix drew its 20 screens instead.\n"
             << "Open the PNG pictures in " << screens.string() << " with any image viewer.\n";
    EXPECT_EQ(run.out, expected.str());
    // No workbook was read or written on the way.
    EXPECT_FALSE(fs::exists(scratch.path() / "data"));
}

TEST(RunCommand, WithADisplayOpensTheWindow)
{
    // A missing tool skips the test rather than failing it, since without both a window can
    // neither be given a display nor found.
    for (const char* tool : {"Xvfb", "xdotool"}) {
        if (!test_support::on_path(tool)) {
            GTEST_SKIP() << tool << " is not installed (scripts/setup installs it)";
        }
    }
    test_support::ScratchFolder scratch;
    std::optional<test_support::XServer> xvfb = test_support::XServer::start();
    ASSERT_TRUE(xvfb) << "Xvfb did not start";
    test_support::Environment env = private_environment(scratch.path());
    // DISPLAY is set to the server's display and taken off the unset list, so the environment no
    // longer asks for it to be removed.
    env.set["DISPLAY"] = xvfb->display();
    std::erase(env.unset, "DISPLAY");
    // spawn starts the launcher without waiting and sends its stdout and stderr to files in the
    // scratch folder, which are read after it ends.
    const auto pid = test_support::spawn({"bash", launch_script, ZELLIX_PROGRAM}, env,
                                        (scratch.path() / "out").string(), (scratch.path() / "err").string());
    ASSERT_TRUE(pid);
    bool shown = false;
    // Polls up to 300 times at 100 ms, so about 30 seconds in all, for a visible window whose
    // title matches the anchored pattern exactly. Any output from xdotool search means a window
    // was found.
    for (int i = 0; i < 300 && !shown; ++i) {
        std::this_thread::sleep_for(100ms);
        shown = !test_support::run({"xdotool", "search", "--onlyvisible", "--name", "^Zellix$"}, env, scratch.path())
                     .out.empty();
    }
    EXPECT_TRUE(shown) << test_support::read_text(scratch.path() / "err");
    ::kill(*pid, SIGTERM);
    EXPECT_EQ(test_support::wait_for(*pid, 10s), 0);
    EXPECT_EQ(test_support::read_text(scratch.path() / "out"), "");
    EXPECT_EQ(test_support::read_text(scratch.path() / "err"), "");
    // With a display nothing is drawn to files, so the screens folder is never created.
    EXPECT_FALSE(fs::exists(scratch.path() / "screens"));
}

} // namespace
} // namespace zellix
