// The real program in a window on a private X server, with private data and
// configuration folders: it creates and saves its workbook, opens it again
// without writing it, and after being killed in the middle of saving a
// stream of edits it opens a workbook holding every edit whose save had
// completed, and keeps what was typed right before its window closed. Its
// first window fits a small screen, and a FIFO where its
// workbook should be is kept aside without blocking the opening.

#include "app_window.hpp"
#include "formula/evaluator.hpp"

#include <sys/stat.h>

#include <charconv>
#include <map>

namespace zellix {
namespace {

using namespace window_test;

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

// The program wants 1280 by 800; on a screen of 800 by 600 its first window
// still lies wholly on the screen, toolbar and sheet tabs within reach.
TEST_F(AppWindow, TheFirstWindowFitsASmallScreen)
{
    auto program = start(ZELLIX_PROGRAM, "small");
    std::string window;
    ASSERT_TRUE(wait_until([&] { return !(window = window_id()).empty(); }, 30s)) << err("small");
    std::istringstream geometry(xdo({"getwindowgeometry", "--shell", window}).out);
    std::map<std::string, int> at;
    std::string line;
    while (std::getline(geometry, line)) {
        const std::size_t equals = line.find('=');
        int value = 0;
        if (equals != std::string::npos
            && std::from_chars(line.data() + equals + 1, line.data() + line.size(), value).ec == std::errc{}) {
            at[line.substr(0, equals)] = value;
        }
    }
    ASSERT_EQ(at.count("WIDTH") + at.count("HEIGHT") + at.count("X") + at.count("Y"), 4u) << geometry.str();
    EXPECT_GE(at["X"], 0);
    EXPECT_GE(at["Y"], 0);
    EXPECT_LE(at["X"] + at["WIDTH"], 800);
    EXPECT_LE(at["Y"] + at["HEIGHT"], 600);
    EXPECT_EQ(at["WIDTH"], 800);
    EXPECT_EQ(at["HEIGHT"], 600);
    EXPECT_EQ(program->end(SIGTERM), 0);
}

// A FIFO where the workbook file should be neither blocks the opening nor
// is written over: it is kept aside, and a new workbook is saved.
TEST_F(AppWindow, AFifoInPlaceOfTheWorkbookIsKeptAside)
{
    fs::create_directories(workbook().parent_path());
    ASSERT_EQ(::mkfifo(workbook().c_str(), 0600), 0);
    auto program = start(ZELLIX_PROGRAM, "fifo");
    ASSERT_TRUE(wait_until([&] { return fs::is_regular_file(workbook()); }, 30s)) << err("fifo");
    const std::vector<fs::path> kept = kept_aside();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_TRUE(fs::is_fifo(kept[0]));
    EXPECT_TRUE(load(workbook()));
    EXPECT_EQ(program->end(SIGTERM), 0);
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
int drawn_pixels_in_cell(const test_support::XwdImage& image, std::uint32_t row)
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
        std::optional<test_support::XwdImage> image;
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

TEST_F(AppWindow, TextTypedRightBeforeClosingIsSaved)
{
    {
        auto program = start(ZELLIX_PROGRAM, "closing");
        std::string window;
        ASSERT_TRUE(wait_until([&] { return !(window = window_id()).empty(); }, 30s)) << err("closing");
        ASSERT_TRUE(wait_until([&] { return fs::exists(workbook()); }, 30s)); // the workbook is open
        xdo({"windowmove", "--sync", window, "0", "0"});
        xdo({"windowfocus", "--sync", window});
        // One value entered, the next still in the cell editor when the
        // window closes (SIGTERM ends the loop as the window's close does).
        xdo({"type", "--delay", "40", "41"});
        xdo({"key", "Return"});
        xdo({"type", "--delay", "40", "closing"});
        EXPECT_EQ(program->end(SIGTERM), 0);
        EXPECT_EQ(err("closing"), "");
    }
    const auto saved = load(workbook());
    ASSERT_TRUE(saved);
    const auto sheet = doc_existing_sheet_map(*saved, 0);
    ASSERT_TRUE(sheet);
    const SheetContents contents = read_sheet_contents(*saved, *sheet, 0);
    ASSERT_NE(contents.raw.find({0, 0}), nullptr);
    EXPECT_EQ(*contents.raw.find({0, 0}), "41");
    ASSERT_NE(contents.raw.find({0, 1}), nullptr);
    EXPECT_EQ(*contents.raw.find({0, 1}), "closing");
}

} // namespace
} // namespace zellix
