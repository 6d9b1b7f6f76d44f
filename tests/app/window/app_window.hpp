/*
 * Runs the real program against a private Xvfb display, with its XDG data and config folders
 * inside a per-test scratch folder, and inspects it from outside. AppWindow's SetUp fills env_,
 * and every later spawn, xdotool run and xwd run reuses it. Tests start a Program, poll window_id
 * or window_shown until the window appears, drive or capture it, then read the saved workbook with
 * load and look for set-aside files with kept_aside. Program's destructor kills the child, so a
 * failed assertion that leaves the test early still ends the program.
 */
#pragma once
// The real program in a window on a private X server, with private data and
// configuration folders: the program started and ended with the test, its
// window found and pressed with xdotool, its saved workbook read back.

#include "automerge/document.hpp"
#include "doc/sheet_cells.hpp"
#include "doc/sheet_list.hpp"
#include "doc/workbook_schema.hpp"
#include "test_support/processes.hpp"
#include "test_support/scratch_folder.hpp"
#include "test_support/x_server.hpp"
#include "test_support/xwd_image.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace zellix::window_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::Environment;
using test_support::on_path;
using test_support::wait_until;
using test_support::read_text;

// A file that cannot be opened gives an empty vector, because the stream yields no characters.
inline std::vector<std::uint8_t> read_bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A program the test started, ended (by SIGKILL at the latest) with the test.
class Program {
public:
    // spawn's empty result becomes -1, which started() and end() treat as no process; the child's
    // stdout and stderr go to the out and err files.
    Program(const std::string& path, const Environment& env, const fs::path& out, const fs::path& err)
        : pid_(test_support::spawn({path}, env, out.string(), err.string()).value_or(-1))
    {
    }
    // After an earlier end() this does nothing, because end() has set pid_ to -1.
    ~Program() { end(SIGKILL); }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool started() const { return pid_ > 0; }
    // kill with signal 0 only checks that the pid exists; waitpid with WNOHANG returns 0 while the
    // child has not exited, and reaps it once it has.
    bool running() const { return pid_ > 0 && ::kill(pid_, 0) == 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0; }
    // Sends the signal and waits: the exit status, -1 when killed.
    int end(int signal)
    {
        // A program that never started, or was already ended, reports -1, the same as a killed
        // one.
        if (pid_ <= 0) {
            return -1;
        }
        ::kill(pid_, signal);
        // The wait is bounded to 10 s by wait_for, whose result is returned as the status.
        const int status = test_support::wait_for(pid_, 10s);
        // Cleared so that neither the destructor nor a second end() signals this pid again.
        pid_ = -1;
        return status;
    }

private:
    pid_t pid_;
};

class AppWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Missing tools skip the test rather than fail it.
        for (const char* tool : {"Xvfb", "xdotool"}) {
            if (!on_path(tool)) {
                GTEST_SKIP() << tool << " is not installed (scripts/setup installs it)";
            }
        }
        xvfb_ = test_support::XServer::start();
        ASSERT_TRUE(xvfb_) << "Xvfb did not start";
        ASSERT_FALSE(scratch_.path().empty());
        // XDG_DATA_HOME decides where the program saves, which is the path workbook() builds from
        // the same scratch folder.
        env_.set = {{"DISPLAY", xvfb_->display()},
                    {"XDG_DATA_HOME", (scratch_.path() / "data").string()},
                    {"XDG_CONFIG_HOME", (scratch_.path() / "config").string()},
                    {"ZELLIX_EDIT_LOG", (scratch_.path() / "saved-edits.log").string()},
                    // The tests' own fonts, and under the leak checker the
                    // system libraries' buffers that are never freed.
                    {"FONTCONFIG_FILE", ZELLIX_SOURCE_DIR "/tests/platform/fonts/fonts.conf"},
                    {"LSAN_OPTIONS", "print_suppressions=0:suppressions=" ZELLIX_SOURCE_DIR "/tests/app/window/lsan.supp"}};
        // Removed so the caller's Wayland session and scale settings cannot change how the program
        // connects or sizes its window.
        env_.unset = {"WAYLAND_DISPLAY", "VARO_UI_SCALE", "VARO_DEVICE_SCALE", "GDK_SCALE"};
    }

    // The program's window id on the display; empty until it shows.
    std::string window_id()
    {
        // The title pattern is anchored, so only a window named exactly Zellix matches; several
        // matches keep the first line, and none gives an empty id.
        const test_support::RunResult found =
            test_support::run({"xdotool", "search", "--onlyvisible", "--name", "^Zellix$"}, env_, scratch_.path());
        return found.out.substr(0, found.out.find('\n'));
    }

    // args is taken by value so the tool name can be put in front of it.
    test_support::RunResult xdo(std::vector<std::string> args)
    {
        args.insert(args.begin(), "xdotool");
        return test_support::run(args, env_, scratch_.path());
    }

    // Each capture is written to its own name.xwd in the scratch folder; a failing xwd run gives
    // nullopt instead of a stale image.
    std::optional<test_support::XwdImage> window_pixels(const std::string& window, const std::string& name)
    {
        const fs::path dump = scratch_.path() / (name + ".xwd");
        const test_support::RunResult xwd =
            test_support::run({"xwd", "-silent", "-id", window, "-out", dump.string()}, env_, scratch_.path());
        if (xwd.status != 0) {
            return std::nullopt;
        }
        return test_support::read_xwd(read_text(dump));
    }

    fs::path workbook() const { return scratch_.path() / "data" / "varo" / "zellix" / "workbook.automerge"; }

    // EXPECT rather than ASSERT lets the caller go on, and the Program is returned even when it
    // failed to start.
    std::unique_ptr<Program> start(const char* program, const std::string& name)
    {
        auto started = std::make_unique<Program>(program, env_, scratch_.path() / (name + ".out"),
                                                 scratch_.path() / (name + ".err"));
        EXPECT_TRUE(started->started());
        return started;
    }

    std::string err(const std::string& name) const { return read_text(scratch_.path() / (name + ".err")); }

    // Whether the program's window shows on the display.
    bool window_shown()
    {
        const test_support::RunResult found =
            test_support::run({"xdotool", "search", "--onlyvisible", "--name", "^Zellix$"}, env_, scratch_.path());
        return !found.out.empty();
    }

    // The error_code overload makes a missing workbook folder give an empty list instead of
    // throwing.
    std::vector<fs::path> kept_aside() const
    {
        std::vector<fs::path> found;
        std::error_code ignored;
        for (const auto& entry : fs::directory_iterator(workbook().parent_path(), ignored)) {
            if (entry.path().filename().string().find("unreadable") != std::string::npos) {
                found.push_back(entry.path());
            }
        }
        return found;
    }

    // Declared first, so it is built before the X server and destroyed after it.
    test_support::ScratchFolder scratch_;
    std::optional<test_support::XServer> xvfb_;
    Environment env_;
};

// A missing file reads as no bytes, so it fails to load like a corrupt one and gives nullopt.
inline std::optional<automerge::Document> load(const fs::path& path)
{
    auto doc = automerge::Document::load(read_bytes(path));
    if (!doc) {
        return std::nullopt;
    }
    return std::move(*doc);
}

} // namespace zellix::window_test
