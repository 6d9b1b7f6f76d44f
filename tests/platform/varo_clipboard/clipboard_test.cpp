#include "varo_clipboard/clipboard.hpp"

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "test_support/child_process.hpp"
#include "test_support/processes.hpp"
#include "test_support/x_server.hpp"

namespace varo_ui::text_selection {
namespace {

using namespace std::chrono_literals;
using test_support::ChildProcess;
using test_support::XServer;

TEST(Clipboard, WithoutVideoTheStoreIsInsideTheProcess)
{
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    EXPECT_EQ(clipboard_backend(), ClipboardBackend::in_process);

    clipboard_copy("");
    EXPECT_EQ(clipboard_paste(), std::nullopt);
    clipboard_copy("A1\tB1\n\xE2\x82\xAC 12");
    EXPECT_EQ(clipboard_paste(), "A1\tB1\n\xE2\x82\xAC 12");
    EXPECT_EQ(clipboard_paste(), "A1\tB1\n\xE2\x82\xAC 12"); // pasting leaves it there
}

// SDL's video on a private X server with a hidden window, as the
// application runs it; xclip is the other program on the same desktop.
class DesktopClipboardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!test_support::on_path("xclip")) {
            GTEST_SKIP() << "xclip is not installed";
        }
        server_ = XServer::start();
        if (!server_) {
            GTEST_SKIP() << "Xvfb is not installed";
        }
        setenv("DISPLAY", server_->display().c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        setenv("SDL_VIDEODRIVER", "x11", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window_ = SDL_CreateWindow("clipboard test", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
    }

    void TearDown() override
    {
        force_in_process_clipboard(false);
        if (window_ != nullptr) {
            SDL_DestroyWindow(window_);
        }
        SDL_Quit();
        server_.reset();
        unsetenv("DISPLAY");
    }

    // What xclip reads from the clipboard, while this process serves it.
    std::optional<std::string> xclip_output()
    {
        std::optional<ChildProcess> xclip = ChildProcess::start({"xclip", "-selection", "clipboard", "-o"}, true);
        if (!xclip) {
            return std::nullopt;
        }
        return xclip->read_all(10s, [] { SDL_PumpEvents(); });
    }

    std::optional<XServer> server_;
    SDL_Window* window_ = nullptr;
};

TEST_F(DesktopClipboardTest, CopyReachesOtherPrograms)
{
    EXPECT_EQ(clipboard_backend(), ClipboardBackend::desktop);
    const std::string text = "Budget\t\xE2\x82\xAC 1,200\n=SUM(A1:A3)\t\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D";
    clipboard_copy(text);
    // The ownership reaches the server when SDL next flushes its queue, so
    // xclip may find the clipboard empty at first.
    std::optional<std::string> copied;
    for (int i = 0; i < 200 && copied != text; ++i) {
        SDL_PumpEvents();
        copied = xclip_output();
    }
    EXPECT_EQ(copied, text);
    EXPECT_EQ(clipboard_paste(), text);
}

TEST_F(DesktopClipboardTest, PasteReadsWhatOtherProgramsCopied)
{
    const std::string text = "from xclip \xC3\xA9t\xC3\xA9\t42";
    std::optional<ChildProcess> writer = ChildProcess::start(
        {"sh", "-c", "printf '%s' \"$0\" | xclip -selection clipboard -i", text}, true);
    ASSERT_TRUE(writer.has_value());
    // xclip takes the clipboard from a process of its own once it has read
    // its input.
    std::optional<std::string> pasted;
    for (int i = 0; i < 200 && pasted != text; ++i) {
        std::this_thread::sleep_for(20ms);
        pasted = clipboard_paste();
    }
    EXPECT_EQ(pasted, text);
}

TEST_F(DesktopClipboardTest, ForcedInProcessStoreLeavesTheDesktopAlone)
{
    clipboard_copy("on the desktop");
    force_in_process_clipboard(true);
    EXPECT_EQ(clipboard_backend(), ClipboardBackend::in_process);
    clipboard_copy("kept inside");
    EXPECT_EQ(clipboard_paste(), "kept inside");
    EXPECT_EQ(xclip_output(), "on the desktop");

    force_in_process_clipboard(false);
    EXPECT_EQ(clipboard_paste(), "on the desktop");
}

} // namespace
} // namespace varo_ui::text_selection
