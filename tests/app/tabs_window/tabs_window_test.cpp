// The real program on a private X server, driven by the pointer and the
// keyboard as a user drives it: a toolbar menu's item adds a sheet, a tab is
// renamed through its menu, "+" adds another sheet and the name box goes to
// a cell that is then typed into. Screenshots of each step are kept in the
// build folder (shots/); after a restart the workbook file holds it all.

#include "automerge/document.hpp"
#include "doc/sheet_cells.hpp"
#include "doc/sheet_list.hpp"
#include "doc/workbook_schema.hpp"
#include "test_support/processes.hpp"
#include "test_support/scratch_folder.hpp"
#include "test_support/x_server.hpp"
#include "test_support/xwd_image.hpp"

#include <cairo.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace zellix {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::on_path;
using test_support::wait_until;
using test_support::read_text;

// Writes the image as a PNG file.
bool write_png(const test_support::XwdImage& image, const fs::path& path)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(image.width),
                                                          static_cast<int>(image.height));
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return false;
    }
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (std::uint32_t y = 0; y < image.height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (std::uint32_t x = 0; x < image.width; ++x) {
            const auto& p = image.at(x, y);
            row[x] = (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | std::uint32_t{p[2]};
        }
    }
    cairo_surface_mark_dirty(surface);
    const bool written = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return written;
}

// The saved workbook's sheets: names, and the raw text of one cell of each.
struct SavedSheet {
    std::string name;
    std::string cell;
    bool operator==(const SavedSheet&) const = default;
};

class TabsWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* tool : {"Xvfb", "xdotool", "xwd"}) {
            if (!on_path(tool)) {
                GTEST_SKIP() << tool << " is not installed (scripts/setup installs it)";
            }
        }
        xvfb_ = test_support::XServer::start();
        ASSERT_TRUE(xvfb_) << "Xvfb did not start";
        ASSERT_FALSE(scratch_.path().empty());
        env_.set = {{"DISPLAY", xvfb_->display()},
                    {"XDG_DATA_HOME", (scratch_.path() / "data").string()},
                    {"XDG_CONFIG_HOME", (scratch_.path() / "config").string()},
                    {"FONTCONFIG_FILE", ZELLIX_SOURCE_DIR "/tests/platform/fonts/fonts.conf"},
                    {"LSAN_OPTIONS", "print_suppressions=0:suppressions=" ZELLIX_SOURCE_DIR "/tests/app/window/lsan.supp"}};
        env_.unset = {"WAYLAND_DISPLAY", "VARO_UI_SCALE", "VARO_DEVICE_SCALE", "GDK_SCALE"};
        fs::create_directories(SHOTS_FOLDER);
    }
    void TearDown() override { stop(SIGKILL); }

    test_support::RunResult xdo(std::vector<std::string> args)
    {
        args.insert(args.begin(), "xdotool");
        return test_support::run(args, env_, scratch_.path());
    }

    std::string window_id()
    {
        const test_support::RunResult found = xdo({"search", "--onlyvisible", "--name", "^Zellix$"});
        return found.out.substr(0, found.out.find('\n'));
    }

    // Starts the program and waits for its window and its opened workbook;
    // the window is placed at the screen's corner at the screen's size.
    std::string start(const std::string& name)
    {
        name_ = name;
        pid_ = test_support::spawn({ZELLIX_PROGRAM}, env_, (scratch_.path() / (name + ".out")).string(),
                                  (scratch_.path() / (name + ".err")).string())
                   .value_or(-1);
        std::string window;
        if (pid_ <= 0 || !wait_until([&] { return !(window = window_id()).empty(); }, 30s)
            || !wait_until([&] { return fs::exists(workbook()); }, 30s)) {
            return {};
        }
        xdo({"windowmove", "--sync", window, "0", "0"});
        xdo({"windowsize", "--sync", window, "800", "600"});
        xdo({"windowfocus", "--sync", window});
        std::this_thread::sleep_for(500ms);
        return window;
    }

    // Ends the program; its exit status (-1 when it had to be killed).
    int stop(int signal)
    {
        if (pid_ <= 0) {
            return -1;
        }
        ::kill(pid_, signal);
        const int status = test_support::wait_for(pid_, 10s);
        pid_ = -1;
        return status;
    }

    std::string err() const { return read_text(scratch_.path() / (name_ + ".err")); }

    void click(int x, int y, const char* button = "1")
    {
        xdo({"mousemove", "--sync", std::to_string(x), std::to_string(y)});
        xdo({"click", button});
    }
    void type(const std::string& text) { xdo({"type", "--delay", "40", text}); }
    void key(const std::string& name) { xdo({"key", name}); }

    // Keeps a screenshot of the window as shots/{name}.png.
    void shot(const std::string& window, const std::string& name)
    {
        std::this_thread::sleep_for(400ms); // the frame after the last event
        const fs::path dump = scratch_.path() / (name + ".xwd");
        ASSERT_EQ(test_support::run({"xwd", "-silent", "-id", window, "-out", dump.string()}, env_, scratch_.path())
                      .status,
                  0);
        const std::optional<test_support::XwdImage> image = test_support::read_xwd(read_text(dump));
        ASSERT_TRUE(image.has_value()) << name;
        EXPECT_TRUE(write_png(*image, fs::path(SHOTS_FOLDER) / (name + ".png"))) << name;
    }

    fs::path workbook() const { return scratch_.path() / "data" / "varo" / "zellix" / "workbook.automerge"; }

    // The saved sheets with the raw text of cell C5 each; none while the
    // file is missing or unreadable.
    std::optional<std::vector<SavedSheet>> saved()
    {
        std::ifstream in(workbook(), std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        auto doc = automerge::Document::load(bytes);
        if (!doc) {
            return std::nullopt;
        }
        std::vector<SavedSheet> sheets;
        for (std::uint64_t i = 0; i < doc_sheet_count_existing(*doc); ++i) {
            const SheetContents contents = read_sheet_contents(*doc, *doc_existing_sheet_map(*doc, i), i);
            const std::string* c5 = contents.raw.find({2, 4});
            sheets.push_back({contents.name, c5 != nullptr ? *c5 : std::string()});
        }
        return sheets;
    }
    // The saved raw text of one cell; empty while the file is unreadable.
    std::string saved_cell(std::uint64_t sheet, std::uint32_t col, std::uint32_t row)
    {
        std::ifstream in(workbook(), std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        auto doc = automerge::Document::load(bytes);
        if (!doc || sheet >= doc_sheet_count_existing(*doc)) {
            return {};
        }
        const SheetContents contents = read_sheet_contents(*doc, *doc_existing_sheet_map(*doc, sheet), sheet);
        const std::string* raw = contents.raw.find({col, row});
        return raw != nullptr ? *raw : std::string();
    }
    bool saved_is(const std::vector<SavedSheet>& expected)
    {
        const auto sheets = saved();
        return sheets && *sheets == expected;
    }

    test_support::ScratchFolder scratch_;
    std::optional<test_support::XServer> xvfb_;
    test_support::Environment env_;
    pid_t pid_ = -1;
    std::string name_;
};

// Where things lie in an 800 by 600 window at scale 1: the toolbar's "File"
// button from x 10 to 66 with its menu's rows 34 apart from y 48; the name
// box from x 6 to 92 in the formula bar (y 48 to 80); the tab strip from
// y 560, tabs from x 8 (7.5 per character + 26, at least 64), 4 apart, and
// "+" after them; a tab's menu 262 high ending 6 above the tab, rows 34
// apart from its top + 6, "Rename" first.
TEST_F(TabsWindow, MenusTabsAndTheNameBoxWorkByPointerAndKeyboardAndAreSaved)
{
    const std::string window = start("driving");
    ASSERT_FALSE(window.empty()) << err();
    shot(window, "1-opened");

    click(38, 22); // File
    shot(window, "2-file-menu");
    click(80, 64); // New sheet
    ASSERT_TRUE(wait_until([&] { return saved_is({{"Sheet1", ""}, {"Sheet2", ""}}); }, 20s)) << err();

    click(40, 580, "3"); // the menu of Sheet1's tab
    shot(window, "3-tab-menu");
    click(100, 318); // Rename
    shot(window, "4-renaming");
    type("Plan");
    key("Return");
    ASSERT_TRUE(wait_until([&] { return saved_is({{"Plan", ""}, {"Sheet2", ""}}); }, 20s)) << err();

    // Tabs "Plan" (8 to 72) and "Sheet2" (76 to 147), then "+".
    click(166, 580);
    ASSERT_TRUE(wait_until([&] { return saved_is({{"Plan", ""}, {"Sheet2", ""}, {"Sheet3", ""}}); }, 20s))
        << err();

    click(40, 64); // the name box
    shot(window, "5-name-box");
    type("c5");
    key("Return");
    type("77");
    key("Return");
    ASSERT_TRUE(wait_until([&] { return saved_is({{"Plan", ""}, {"Sheet2", ""}, {"Sheet3", "77"}}); }, 20s))
        << err();
    shot(window, "6-went-to-c5");
    EXPECT_EQ(stop(SIGTERM), 0);
    EXPECT_EQ(err(), "");

    const std::string reopened = start("reopened");
    ASSERT_FALSE(reopened.empty()) << err();
    shot(reopened, "7-reopened");
    EXPECT_EQ(stop(SIGTERM), 0);
    EXPECT_TRUE(saved_is({{"Plan", ""}, {"Sheet2", ""}, {"Sheet3", "77"}}));
}


// A cell typed into and not yet entered when "+" is pressed keeps its text;
// a cut of two cells pasted at the last column is refused, says why, and
// stays cut: a paste elsewhere then moves it.
TEST_F(TabsWindow, TypedTextSurvivesANewSheetAndARefusedPasteKeepsTheCut)
{
    const std::string window = start("refusals");
    ASSERT_FALSE(window.empty()) << err();

    click(40, 64); // the name box
    type("c5");
    key("Return");
    type("kept");
    // Tab "Sheet1" from 8 to 79, "+" right after it.
    click(98, 580);
    ASSERT_TRUE(wait_until([&] { return saved_is({{"Sheet1", "kept"}, {"Sheet2", ""}}); }, 20s)) << err();
    shot(window, "refusal-1-typed-then-plus");

    click(40, 580); // back to Sheet1
    click(40, 64);
    type("c5:d5");
    key("Return");
    key("ctrl+x");
    click(40, 64);
    type("xfd1");
    key("Return");
    key("ctrl+v");
    shot(window, "refusal-2-paste-past-the-last-column");
    click(40, 64);
    type("e5");
    key("Return");
    key("ctrl+v");
    ASSERT_TRUE(wait_until([&] { return saved_cell(0, 4, 4) == "kept"; }, 20s)) << err();
    EXPECT_TRUE(saved_is({{"Sheet1", ""}, {"Sheet2", ""}}));
    EXPECT_EQ(saved_cell(0, 16383, 0), "");
    shot(window, "refusal-3-cut-pasted-into-e5");
    EXPECT_EQ(stop(SIGTERM), 0);
    EXPECT_EQ(err(), "");
}

} // namespace
} // namespace zellix
