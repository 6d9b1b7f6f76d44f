// The real program in a window on a private X server, with private data and
// configuration folders: it creates and saves its workbook, opens it again
// without writing it, and after being killed in the middle of saving a
// stream of edits it opens a workbook holding every edit whose save had
// completed.

#include "../../platform/varo_ui_launch/xvfb.hpp"
#include "automerge/document.hpp"
#include "doc/sheet_cells.hpp"
#include "doc/sheet_list.hpp"
#include "doc/workbook_schema.hpp"
#include "formula/evaluator.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace zellix {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using launch_test::Environment;
using launch_test::on_path;
using launch_test::read_text;

std::vector<std::uint8_t> read_bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (done()) {
            return true;
        }
        std::this_thread::sleep_for(20ms);
    }
    return done();
}

// A program the test started, ended (by SIGKILL at the latest) with the test.
class Program {
public:
    Program(const std::string& path, const Environment& env, const fs::path& out, const fs::path& err)
        : pid_(launch_test::spawn({path}, env, out.string(), err.string()).value_or(-1))
    {
    }
    ~Program() { end(SIGKILL); }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool started() const { return pid_ > 0; }
    bool running() const { return pid_ > 0 && ::kill(pid_, 0) == 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0; }
    // Sends the signal and waits: the exit status, -1 when killed.
    int end(int signal)
    {
        if (pid_ <= 0) {
            return -1;
        }
        ::kill(pid_, signal);
        const int status = launch_test::wait_for(pid_, 10s);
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
        for (const char* tool : {"Xvfb", "xdotool"}) {
            if (!on_path(tool)) {
                GTEST_SKIP() << tool << " is not installed (scripts/setup installs it)";
            }
        }
        xvfb_ = std::make_unique<launch_test::Xvfb>();
        ASSERT_FALSE(xvfb_->display().empty()) << "Xvfb did not start";
        ASSERT_FALSE(scratch_.path().empty());
        env_.set = {{"DISPLAY", xvfb_->display()},
                    {"XDG_DATA_HOME", (scratch_.path() / "data").string()},
                    {"XDG_CONFIG_HOME", (scratch_.path() / "config").string()},
                    {"ZELLIX_EDIT_LOG", (scratch_.path() / "saved-edits.log").string()}};
        env_.unset = {"WAYLAND_DISPLAY", "VARO_UI_SCALE", "VARO_DEVICE_SCALE", "GDK_SCALE"};
    }

    // The program's window id on the display; empty until it shows.
    std::string window_id()
    {
        const launch_test::RunResult found =
            launch_test::run({"xdotool", "search", "--onlyvisible", "--name", "^Zellix$"}, env_, scratch_.path());
        return found.out.substr(0, found.out.find('\n'));
    }

    launch_test::RunResult xdo(std::vector<std::string> args)
    {
        args.insert(args.begin(), "xdotool");
        return launch_test::run(args, env_, scratch_.path());
    }

    std::optional<launch_test::XwdImage> window_pixels(const std::string& window, const std::string& name)
    {
        const fs::path dump = scratch_.path() / (name + ".xwd");
        const launch_test::RunResult xwd =
            launch_test::run({"xwd", "-silent", "-id", window, "-out", dump.string()}, env_, scratch_.path());
        if (xwd.status != 0) {
            return std::nullopt;
        }
        return launch_test::read_xwd(read_text(dump));
    }

    fs::path workbook() const { return scratch_.path() / "data" / "varo" / "zellix" / "workbook.automerge"; }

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
        const launch_test::RunResult found =
            launch_test::run({"xdotool", "search", "--onlyvisible", "--name", "^Zellix$"}, env_, scratch_.path());
        return !found.out.empty();
    }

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

    launch_test::ScratchFolder scratch_;
    std::unique_ptr<launch_test::Xvfb> xvfb_;
    Environment env_;
};

std::optional<automerge::Document> load(const fs::path& path)
{
    auto doc = automerge::Document::load(read_bytes(path));
    if (!doc) {
        return std::nullopt;
    }
    return std::move(*doc);
}

TEST_F(AppWindow, SavesANewWorkbookAndOpensItAgainWithoutWritingIt)
{
    {
        auto program = start(ZELLIX_PROGRAM, "first");
        ASSERT_TRUE(wait_until([&] { return fs::exists(workbook()); }, 30s)) << err("first");
        EXPECT_TRUE(wait_until([&] { return window_shown(); }, 10s));
        // Let the save that follows the first refresh finish.
        std::this_thread::sleep_for(1s);
        EXPECT_EQ(program->end(SIGTERM), 0);
        EXPECT_EQ(err("first"), "");
        EXPECT_EQ(read_text(scratch_.path() / "first.out"), "");
    }
    const auto saved = load(workbook());
    ASSERT_TRUE(saved);
    EXPECT_EQ(doc_sheet_count_existing(*saved), 1u);
    EXPECT_EQ(read_sheet_contents(*saved, *doc_existing_sheet_map(*saved, 0), 0).name, "Sheet1");

    const std::vector<std::uint8_t> bytes = read_bytes(workbook());
    const auto written_at = fs::last_write_time(workbook());
    {
        auto program = start(ZELLIX_PROGRAM, "second");
        ASSERT_TRUE(wait_until([&] { return window_shown(); }, 30s));
        std::this_thread::sleep_for(2s);
        EXPECT_TRUE(program->running());
        EXPECT_EQ(program->end(SIGTERM), 0);
        EXPECT_EQ(err("second"), "");
    }
    EXPECT_EQ(read_bytes(workbook()), bytes);
    EXPECT_EQ(fs::last_write_time(workbook()), written_at);
    EXPECT_TRUE(kept_aside().empty());
}

TEST_F(AppWindow, AKillDuringSavesLosesNoCompletedSave)
{
    const fs::path log = scratch_.path() / "saved-edits.log";
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        std::uint64_t confirmed = 0;
        {
            auto driver = start(ZELLIX_EDIT_DRIVER, "driver");
            // Several saves complete; then the kill comes at no chosen moment.
            ASSERT_TRUE(wait_until(
                [&] {
                    std::istringstream lines(read_text(log));
                    std::string line;
                    int count = 0;
                    while (std::getline(lines, line)) {
                        ++count;
                    }
                    return count >= 4 + 4 * round;
                },
                60s))
                << err("driver");
            std::this_thread::sleep_for(std::chrono::milliseconds(137 + 211 * round));
            driver->end(SIGKILL);
        }
        std::istringstream lines(read_text(log));
        std::string line;
        while (std::getline(lines, line)) {
            confirmed = std::max<std::uint64_t>(confirmed, std::stoull(line));
        }
        ASSERT_GT(confirmed, 0u);

        const auto saved = load(workbook());
        ASSERT_TRUE(saved) << "the workbook file does not load";
        const SheetContents sheet = read_sheet_contents(*saved, *doc_existing_sheet_map(*saved, 0), 0);
        for (std::uint64_t n = 1; n <= confirmed; ++n) {
            const std::string* raw = sheet.raw.find({0, static_cast<std::uint32_t>(n - 1)});
            ASSERT_NE(raw, nullptr) << "edit " << n << " of " << confirmed << " is missing";
            // A later round starts again from A1: its edits overwrite.
            if (round == 0) {
                ASSERT_EQ(*raw, std::to_string(n));
            }
        }

        // The program opens that workbook: it is neither moved aside nor
        // written again.
        const std::vector<std::uint8_t> bytes = read_bytes(workbook());
        auto program = start(ZELLIX_PROGRAM, "after-kill");
        ASSERT_TRUE(wait_until([&] { return window_shown(); }, 30s));
        std::this_thread::sleep_for(1500ms);
        EXPECT_EQ(program->end(SIGTERM), 0);
        EXPECT_TRUE(kept_aside().empty());
        EXPECT_EQ(read_bytes(workbook()), bytes);
        fs::remove(log);
    }
}

// Pixels in the right part of a cell (where numbers are drawn) that differ
// clearly from the cell's empty left part. The window's grid starts 84
// units down (toolbar and formula bar) with 56-unit row headers, 108-unit
// columns and 26-unit rows below a 28-unit column header.
int drawn_pixels_in_cell(const launch_test::XwdImage& image, std::uint32_t row)
{
    const std::uint32_t top = 84 + 28 + 26 * row;
    const auto background = image.at(70, top + 13);
    int count = 0;
    for (std::uint32_t y = top + 4; y < top + 22; ++y) {
        for (std::uint32_t x = 110; x < 160; ++x) {
            const auto pixel = image.at(x, y);
            int difference = 0;
            for (int channel = 0; channel < 3; ++channel) {
                difference = std::max(difference, std::abs(int{pixel[channel]} - int{background[channel]}));
            }
            count += difference > 60 ? 1 : 0;
        }
    }
    return count;
}

TEST_F(AppWindow, TypedValueAndFormulaShowAndAreSavedAcrossARestart)
{
    if (!on_path("xwd")) {
        GTEST_SKIP() << "xwd is not installed (scripts/setup installs it)";
    }
    const auto saved_cells = [&]() -> std::optional<SheetContents> {
        const auto saved = fs::exists(workbook()) ? load(workbook()) : std::nullopt;
        const auto sheet = saved ? doc_existing_sheet_map(*saved, 0) : std::nullopt;
        if (!sheet) {
            return std::nullopt;
        }
        return read_sheet_contents(*saved, *sheet, 0);
    };
    const auto holds_both = [&] {
        const auto sheet = saved_cells();
        return sheet && sheet->raw.find({0, 0}) != nullptr && sheet->raw.find({0, 1}) != nullptr;
    };
    const auto expect_cells_drawn = [&](const std::string& window, const std::string& name) {
        std::optional<launch_test::XwdImage> image;
        // Let the frame after the last change land.
        ASSERT_TRUE(wait_until(
            [&] {
                image = window_pixels(window, name);
                return image && drawn_pixels_in_cell(*image, 0) > 0 && drawn_pixels_in_cell(*image, 1) > 0;
            },
            10s))
            << name;
        EXPECT_EQ(drawn_pixels_in_cell(*image, 2), 0) << name;
    };
    {
        auto program = start(ZELLIX_PROGRAM, "typing");
        std::string window;
        ASSERT_TRUE(wait_until([&] { return !(window = window_id()).empty(); }, 30s)) << err("typing");
        ASSERT_TRUE(wait_until([&] { return fs::exists(workbook()); }, 30s)); // the workbook is open
        // The window is larger than the screen: its top-left corner goes on it.
        xdo({"windowmove", "--sync", window, "0", "0"});
        xdo({"windowfocus", "--sync", window});
        xdo({"type", "--delay", "40", "12"});
        xdo({"key", "Return"});
        xdo({"type", "--delay", "40", "=A1*2"});
        xdo({"key", "Return"});
        ASSERT_TRUE(wait_until(holds_both, 20s)) << err("typing");
        expect_cells_drawn(window, "typed");
        EXPECT_EQ(program->end(SIGTERM), 0);
        EXPECT_EQ(err("typing"), "");
    }
    const auto sheet = saved_cells();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(*sheet->raw.find({0, 0}), "12");
    EXPECT_EQ(*sheet->raw.find({0, 1}), "=A1*2");
    EXPECT_EQ(*evaluate_sheet_values(sheet->raw).find({0, 1}), CellValue::number(24));
    {
        auto program = start(ZELLIX_PROGRAM, "reopened");
        std::string window;
        ASSERT_TRUE(wait_until([&] { return !(window = window_id()).empty(); }, 30s)) << err("reopened");
        xdo({"windowmove", "--sync", window, "0", "0"});
        expect_cells_drawn(window, "reopened");
        EXPECT_EQ(program->end(SIGTERM), 0);
    }
}

} // namespace
} // namespace zellix
