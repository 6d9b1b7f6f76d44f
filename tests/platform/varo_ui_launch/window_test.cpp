/*
 * Runs the probe window on a private Xvfb server and checks it end to end. The fixture starts the
 * server, spawns the probe with a pinned environment and an event log, waits for its window and
 * focuses it, then kills it afterwards. One test drives input with xdotool and compares the logged
 * presses, clicks and wheel steps line by line. The other dumps the window with xwd and compares
 * it pixel by pixel with an offscreen render of the same composed scene.
 */
#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "test_support/processes.hpp"
#include "test_support/scratch_folder.hpp"
#include "test_support/x_server.hpp"
#include "test_support/xwd_image.hpp"
#include "ui_probe/pinned_fonts.hpp"
#include "ui_probe/probe_app.hpp"
#include "varo_ui/frame.hpp"
#include "varo_ui/theme.hpp"
#include "varo_ui_render/offscreen.hpp"
#include "varo_ui_render/pango_text.hpp"

#include <gtest/gtest.h>

namespace launch_test {
namespace {

using namespace test_support;

using namespace std::chrono_literals;

// The log lines of presses, clicks and wheel steps (modifier keys alone,
// releases and pointer moves left out).
std::vector<std::string> input_lines(const std::string& log)
{
    std::vector<std::string> lines;
    std::istringstream in(log);
    std::string line;
    while (std::getline(in, line)) {
        // Shift and Control presses are sent around shifted characters and chords, and they are
        // dropped here; their effect shows as mods on the character's own line. The rfind(prefix,
        // 0) == 0 checks below are prefix tests.
        const bool modifier_key = line.find("named Shift") != std::string::npos
            || line.find("named Control") != std::string::npos;
        if ((line.rfind("key pressed", 0) == 0 && !modifier_key) || line.rfind("button", 0) == 0
            || line.rfind("wheel", 0) == 0) {
            lines.push_back(line);
        }
    }
    return lines;
}

class ProbeWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp, so a missing tool skips the test before any server or
        // process is started.
        for (const char* tool : {"Xvfb", "xdotool", "xwd"}) {
            if (!on_path(tool)) {
                GTEST_SKIP() << tool << " is not installed (scripts/setup installs it)";
            }
        }
        xvfb_ = XServer::start();
        ASSERT_TRUE(xvfb_) << "Xvfb did not start";
        env_.set["DISPLAY"] = xvfb_->display();
        // The probe gets the same pinned fonts the offscreen render uses later, and the pixel
        // comparison depends on that.
        env_.set["FONTCONFIG_FILE"] = ui_probe::pinned_fonts_file(ZELLIX_SOURCE_DIR);
        env_.unset = {"WAYLAND_DISPLAY", "VARO_UI_SCALE", "VARO_DEVICE_SCALE", "GDK_SCALE",
                      // nothing of the desktop: no session or accessibility bus
                      "DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS"};
        // Only the probe gets the log path; xdotool and xwd run with env_ alone.
        Environment probe_env = env_;
        probe_env.set["VARO_PROBE_LOG"] = (scratch_.path() / "events.log").string();
        const auto pid = spawn({PROBE_WINDOW_PATH}, probe_env, (scratch_.path() / "probe.out").string(),
                               (scratch_.path() / "probe.err").string());
        ASSERT_TRUE(pid.has_value());
        probe_ = *pid;
        // Polls up to 200 times, 50 ms apart (about 10 s), for a visible window titled exactly
        // probe. The first line of the search output is its id.
        for (int attempt = 0; attempt < 200 && window_.empty(); ++attempt) {
            const RunResult found = xdo({"search", "--onlyvisible", "--name", "^probe$"});
            window_ = found.out.substr(0, found.out.find('\n'));
            if (window_.empty()) {
                std::this_thread::sleep_for(50ms);
            }
        }
        ASSERT_FALSE(window_.empty()) << "the probe window did not appear: " << read_text(scratch_.path() / "probe.err");
        // --sync waits until the focus has taken, so the keys typed next go to the probe.
        xdo({"windowfocus", "--sync", window_});
    }

    void TearDown() override
    {
        // probe_ stays -1 when SetUp skipped or failed before spawning, so nothing is killed then.
        if (probe_ > 0) {
            ::kill(probe_, SIGTERM);
            wait_for(probe_, 5s);
        }
    }

    // args is taken by value so that xdotool can be put in front. It runs with env_, whose DISPLAY
    // points at the private server.
    RunResult xdo(std::vector<std::string> args)
    {
        args.insert(args.begin(), "xdotool");
        return run(args, env_, scratch_.path());
    }

    std::string log() const { return read_text(scratch_.path() / "events.log"); }

    ScratchFolder scratch_;
    std::optional<XServer> xvfb_;
    Environment env_;
    pid_t probe_ = -1;
    std::string window_;
};

TEST_F(ProbeWindow, ReceivesTypedTextNamedKeysShortcutsClicksAndWheelSteps)
{
    xdo({"type", "--delay", "40", "Hi!"});
    xdo({"key", "--delay", "40", "Return", "Escape", "Left", "F2", "BackSpace", "space"});
    xdo({"key", "--delay", "40", "ctrl+b", "ctrl+shift+f"});
    xdo({"mousemove", "--window", window_, "100", "120"});
    // Two clicks 80 ms apart: the second press is counted as a double click (clicks 2), while each
    // release reports clicks 1.
    xdo({"click", "--repeat", "2", "--delay", "80", "1"});
    // X buttons 5 and 4 are wheel steps; the log shows button 5 as a line delta of -1 and button 4
    // as +1.
    xdo({"click", "5"});
    xdo({"click", "5"});
    xdo({"click", "4"});

    const std::vector<std::string> expected{
        R"(key pressed char "H" text "H" mods shift)",
        R"(key pressed char "i" text "i")",
        R"(key pressed char "!" text "!" mods shift)",
        "key pressed named Enter",
        "key pressed named Escape",
        "key pressed named ArrowLeft",
        "key pressed named F2",
        "key pressed named Backspace",
        R"(key pressed named Space text " ")",
        R"(key pressed char "b" mods ctrl)",
        R"(key pressed char "f" mods shift ctrl)",
        "button primary down clicks 1 at 100.00 120.00",
        "button primary up clicks 1 at 100.00 120.00",
        "button primary down clicks 2 at 100.00 120.00",
        "button primary up clicks 1 at 100.00 120.00",
        "wheel lines 0.00 -1.00 at 100.00 120.00",
        "wheel lines 0.00 -1.00 at 100.00 120.00",
        "wheel lines 0.00 1.00 at 100.00 120.00",
    };
    std::vector<std::string> seen;
    // The probe writes the log as it handles events, so the log is reread until it has at least as
    // many lines as expected (up to about 10 s). The exact comparison afterwards also catches
    // extra lines.
    for (int attempt = 0; attempt < 200; ++attempt) {
        seen = input_lines(log());
        if (seen.size() >= expected.size()) {
            break;
        }
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_EQ(seen, expected) << "full log:\n" << log();
}

TEST_F(ProbeWindow, WindowShowsTheOffscreenRenderOfTheSameScene)
{
    // Let the first frame land, then dump the window's pixels.
    std::this_thread::sleep_for(300ms);
    const std::filesystem::path dump = scratch_.path() / "window.xwd";
    // -silent keeps xwd from ringing the bell. The dump runs with env_, so it reads from the
    // private server.
    const RunResult xwd = run({"xwd", "-silent", "-id", window_, "-out", dump.string()}, env_, scratch_.path());
    ASSERT_EQ(xwd.status, 0) << xwd.err;
    const std::optional<XwdImage> shown = read_xwd(read_text(dump));
    ASSERT_TRUE(shown.has_value());
    // 640x400 is the size the offscreen render below must match.
    ASSERT_EQ(shown->width, 640u);
    ASSERT_EQ(shown->height, 400u);

    ui_probe::pin_fonts(ZELLIX_SOURCE_DIR);
    ui_probe::ProbeApp app;
    varo_ui::scene::Scene scene;
    const varo_ui::text_render::TextRenderer text = varo_ui::text_render::make_text_renderer();
    const varo_ui::theme::Theme theme = varo_ui::theme::Theme::dark();
    const varo_ui::presence::PresenceCtx presence = ui_probe::probe_presence();
    // These inputs must match what the probe draws: a 640x400 logical size, scale 1, the dark
    // theme and the probe's presence. Changing them on either side breaks the comparison.
    varo_ui::frame::compose(app, varo_ui::frame::FrameInputs{{640, 400}, 1, theme, text, presence, {}}, scene);
    varo_ui::offscreen::OffscreenRenderer offscreen(640, 400);
    offscreen.render_resilient(scene);

    // A pixel counts as changed when any of its first three channels differs by more than 2. Alpha
    // is not compared, and each pixel is counted once.
    std::uint64_t changed = 0;
    for (std::uint32_t y = 0; y < 400; ++y) {
        for (std::uint32_t x = 0; x < 640; ++x) {
            const auto expected = offscreen.pixel(x, y);
            const auto& got = shown->at(x, y);
            for (int channel = 0; channel < 3; ++channel) {
                if (std::abs(static_cast<int>(expected[channel]) - static_cast<int>(got[channel])) > 2) {
                    ++changed;
                    break;
                }
            }
        }
    }
    EXPECT_EQ(changed, 0u);
}

} // namespace
} // namespace launch_test
