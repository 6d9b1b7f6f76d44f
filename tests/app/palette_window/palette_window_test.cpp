// The real program in a window on a private X server, driven through its
// command palette: the shortcut opens it, typed words find a command, a
// typed argument goes with it, and a sheet's "open" shows that sheet. What
// each command did is read back from the workbook the program saves.

#include "../../doc/doc_test_support.hpp"
#include "../../platform/varo_ui_launch/xvfb.hpp"
#include "automerge/document.hpp"
#include "doc/sheet_cells.hpp"
#include "doc/sheet_list.hpp"
#include "doc/workbook_schema.hpp"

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

namespace zellix {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using launch_test::Environment;
using launch_test::on_path;
using launch_test::read_text;

bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (done()) {
            return true;
        }
        std::this_thread::sleep_for(50ms);
    }
    return done();
}

class PaletteWindow : public ::testing::Test {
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
                    {"FONTCONFIG_FILE", ZELLIX_SOURCE_DIR "/tests/platform/fonts/fonts.conf"},
                    {"LSAN_OPTIONS",
                     "print_suppressions=0:suppressions=" ZELLIX_SOURCE_DIR "/tests/app/window/lsan.supp"}};
        env_.unset = {"WAYLAND_DISPLAY", "VARO_UI_SCALE", "VARO_DEVICE_SCALE", "GDK_SCALE"};
    }
    void TearDown() override
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            launch_test::wait_for(pid_, 10s);
        }
    }

    fs::path workbook() const { return scratch_.path() / "data" / "varo" / "zellix" / "workbook.automerge"; }

    // The workbook the program opens: "Sheet1" with A2 "x", and "Second".
    void seed_workbook() const
    {
        automerge::Document doc;
        test::edit(doc, [](automerge::Transaction& tx) {
            test::written(doc_add_sheet(tx, "Sheet1", "sheet-one"));
            test::written(doc_add_sheet(tx, "Second", "sheet-two"));
            test::written(set_cell_by_a1(tx, 0, "A2", "x"));
        });
        fs::create_directories(workbook().parent_path());
        const std::vector<std::uint8_t> bytes = doc.save();
        std::ofstream(workbook(), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // The sheet at a position of the saved workbook; none while unreadable.
    std::optional<SheetContents> saved_sheet(std::uint64_t index) const
    {
        const std::string text = read_text(workbook());
        auto doc = automerge::Document::load(std::vector<std::uint8_t>(text.begin(), text.end()));
        if (!doc) {
            return std::nullopt;
        }
        const auto map = doc_existing_sheet_map(*doc, index);
        if (!map) {
            return std::nullopt;
        }
        return read_sheet_contents(*doc, *map, 0);
    }

    launch_test::RunResult xdo(std::vector<std::string> args)
    {
        args.insert(args.begin(), "xdotool");
        return launch_test::run(args, env_, scratch_.path());
    }

    std::string window_id()
    {
        const launch_test::RunResult found = xdo({"search", "--onlyvisible", "--name", "^Zellix$"});
        return found.out.substr(0, found.out.find('\n'));
    }

    // Presses a key, or types a text, into the program's window.
    void key(const std::string& name)
    {
        xdo({"windowfocus", "--sync", window_});
        xdo({"key", "--clearmodifiers", name});
        std::this_thread::sleep_for(150ms);
    }
    void type(const std::string& text)
    {
        xdo({"windowfocus", "--sync", window_});
        xdo({"type", "--delay", "30", text});
        std::this_thread::sleep_for(150ms);
    }

    // Opens the palette with its shortcut, finds the command by typing
    // part of its label and runs it.
    void run_command(const std::string& words)
    {
        key("ctrl+k");
        type(words);
        key("Return");
    }

    launch_test::ScratchFolder scratch_;
    std::unique_ptr<launch_test::Xvfb> xvfb_;
    Environment env_;
    pid_t pid_ = -1;
    std::string window_;
};

// Enabled once the window routes Ctrl+K and the keys of an open palette.
TEST_F(PaletteWindow, DISABLED_CommandsFoundByTypingRunWithTheirArguments)
{
    seed_workbook();
    const fs::path out = scratch_.path() / "zellix.out";
    const fs::path err = scratch_.path() / "zellix.err";
    pid_ = launch_test::spawn({ZELLIX_PROGRAM}, env_, out.string(), err.string()).value_or(-1);
    ASSERT_GT(pid_, 0);
    ASSERT_TRUE(wait_until([&] { return !(window_ = window_id()).empty(); }, 30s)) << read_text(err);
    // The workbook opens and its first save settles.
    std::this_thread::sleep_for(2s);

    // "Insert row above…" of Sheet1, with the row typed in its prompt.
    run_command("insert row above sheet1");
    type("1");
    key("Return");
    ASSERT_TRUE(wait_until(
        [&] {
            const auto sheet = saved_sheet(0);
            return sheet && sheet->raw.find({0, 2}) != nullptr;
        },
        10s))
        << read_text(err);
    const auto first = saved_sheet(0);
    EXPECT_EQ(*first->raw.find({0, 2}), "x");
    EXPECT_EQ(first->raw.find({0, 1}), nullptr);

    // The second sheet's "open" shows it: the next command acts on it.
    run_command("open sheet second");
    run_command("format as currency");
    ASSERT_TRUE(wait_until(
        [&] {
            const auto sheet = saved_sheet(1);
            return sheet && sheet->formats.find({0, 0}) != nullptr;
        },
        10s))
        << read_text(err);
    EXPECT_EQ(saved_sheet(1)->formats.find({0, 0})->kind, NumberFormatKind::Currency);
    EXPECT_EQ(saved_sheet(0)->formats.find({0, 0}), nullptr);

    EXPECT_EQ(read_text(err), "");
    EXPECT_EQ(read_text(out), "");
}

} // namespace
} // namespace zellix
