// Zellix end to end, as a user meets it: the real program in a window on a
// private X server, driven with xdotool through its grid, toolbar, File
// menu and sheet tabs, its file chooser answered by the fake portal on a
// private session bus, in a temporary home. Values and formulas are typed, a
// series filled with the fill handle, cells copied and pasted, a sheet added
// and renamed, an XLSX workbook imported and the workbook exported as ODS;
// the window is closed, and the program started again finds everything
// there, as a screen reader reads the window on the accessibility bus.
// LibreOffice headless reads the exported file and finds the computed
// values.
//
// Positions follow the window's layout at scale 1, its top-left corner at
// the screen's: toolbar 44 high, formula bar 40, then the grid (56-wide row
// headers, 28-high column headers, 108 by 26 cells) and the 40-high tab
// strip at the bottom.

#include "automerge/document.hpp"
#include "base/a1.hpp"
#include "close_window.hpp"
#include "screen_reader.hpp"
#include "doc/sheet_cells.hpp"
#include "doc/sheet_list.hpp"
#include "doc/workbook_schema.hpp"
#include "test_support/accessibility_bus.hpp"
#include "test_support/processes.hpp"
#include "test_support/scratch_folder.hpp"
#include "test_support/session_bus.hpp"
#include "test_support/x_server.hpp"

#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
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
using test_support::on_path;
using test_support::wait_until;
using test_support::Started;
using test_support::read_text;
using end_to_end::close_window;
using end_to_end::read_announced_window;

const fs::path fixtures = fs::path(ZELLIX_SOURCE_DIR) / "tests/interchange/fixtures/import";

// A sheet of the saved workbook: its name and raw texts by A1 name.
struct SavedSheet {
    std::string name;
    std::map<std::string, std::string> raw;
};

std::vector<SavedSheet> read_workbook(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto doc = automerge::Document::load(bytes);
    if (!doc) {
        return {};
    }
    std::vector<SavedSheet> sheets;
    for (std::uint64_t i = 0; i < doc_sheet_count_existing(*doc); ++i) {
        const auto map = doc_existing_sheet_map(*doc, i);
        if (!map) {
            continue;
        }
        const SheetContents contents = read_sheet_contents(*doc, *map, 0);
        SavedSheet sheet{contents.name, {}};
        for (std::size_t k = 0; k < contents.raw.size(); ++k) {
            const CellAddress at = contents.raw.key_at(k);
            sheet.raw[format_a1(at.col, at.row)] = contents.raw.value_at(k);
        }
        sheets.push_back(std::move(sheet));
    }
    return sheets;
}

std::vector<std::string> names_of(const std::vector<SavedSheet>& sheets)
{
    std::vector<std::string> names;
    for (const SavedSheet& sheet : sheets) {
        names.push_back(sheet.name);
    }
    return names;
}

std::string raw_of(const std::vector<SavedSheet>& sheets, const std::string& sheet, const std::string& a1)
{
    for (const SavedSheet& each : sheets) {
        if (each.name == sheet) {
            const auto found = each.raw.find(a1);
            return found == each.raw.end() ? "" : found->second;
        }
    }
    return "<no sheet " + sheet + ">";
}

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* tool : {"Xvfb", "xdotool", "dbus-daemon", "soffice"}) {
            if (!on_path(tool)) {
                GTEST_SKIP() << tool << " is not installed (scripts/setup installs it)";
            }
        }
        ASSERT_FALSE(scratch_.path().empty());
        // A screen large enough for the whole 1280x800 window.
        xvfb_ = test_support::XServer::start("1280x1024x24");
        ASSERT_TRUE(xvfb_) << "Xvfb did not start";
        bus_ = test_support::PrivateSessionBus::start();
        ASSERT_TRUE(bus_) << "dbus-daemon did not start";
        const fs::path home = scratch_.path() / "home";
        fs::create_directories(home);
        // The desktop's accessibility service on the private bus, so that the
        // test reads the window as a screen reader does.
        const fs::path runtime = scratch_.path() / "runtime";
        fs::create_directory(runtime);
        fs::permissions(runtime, fs::perms::owner_all);
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        ::setenv("DBUS_SESSION_BUS_ADDRESS", bus_->address().c_str(), 1);
        ::unsetenv("AT_SPI_BUS_ADDRESS");
        accessibility_ = test_support::PrivateAccessibilityBus::start(bus_->address());
        env_.set = {{"DISPLAY", xvfb_->display()},
                    {"DBUS_SESSION_BUS_ADDRESS", bus_->address()},
                    {"HOME", home.string()},
                    {"XDG_DATA_HOME", (home / ".local/share").string()},
                    {"XDG_CONFIG_HOME", (home / ".config").string()},
                    {"XDG_RUNTIME_DIR", runtime.string()},
                    {"FONTCONFIG_FILE", ZELLIX_SOURCE_DIR "/tests/platform/fonts/fonts.conf"}};
        env_.unset = {"WAYLAND_DISPLAY", "VARO_UI_SCALE", "VARO_DEVICE_SCALE", "GDK_SCALE", "AT_SPI_BUS_ADDRESS"};
        answer("cancel");
        portal_ = std::make_unique<Started>(test_support::spawn(
            {FAKE_PORTAL_PROGRAM, "--answer-file", answer_path().string()}, env_,
            (scratch_.path() / "portal.out").string(), "/dev/null"));
        ASSERT_TRUE(portal_->started());
        ASSERT_TRUE(wait_until([&] { return read_text(scratch_.path() / "portal.out").starts_with("ready"); }, 10s));
        fs::create_directories(files());
    }

    fs::path files() const { return scratch_.path() / "files"; }
    fs::path answer_path() const { return scratch_.path() / "answer"; }
    void answer(const std::string& text) const { std::ofstream(answer_path()) << text << '\n'; }
    fs::path workbook() const { return scratch_.path() / "home/.local/share/varo/zellix/workbook.automerge"; }
    std::string err(const std::string& name) const { return read_text(scratch_.path() / (name + ".err")); }

    // Starts the program and waits for its window, moved to the screen's
    // top-left corner and focused.
    std::unique_ptr<Started> start(const std::string& name)
    {
        auto program = std::make_unique<Started>(test_support::spawn(
            {ZELLIX_PROGRAM}, env_, (scratch_.path() / (name + ".out")).string(),
            (scratch_.path() / (name + ".err")).string()));
        EXPECT_TRUE(program->started());
        window_.clear();
        EXPECT_TRUE(wait_until(
            [&] {
                const test_support::RunResult found =
                    test_support::run({"xdotool", "search", "--onlyvisible", "--name", "^Zellix$"}, env_, scratch_.path());
                window_ = found.out.substr(0, found.out.find('\n'));
                return !window_.empty();
            },
            30s))
            << err(name);
        xdo({"windowmove", "--sync", window_, "0", "0"});
        xdo({"windowfocus", "--sync", window_});
        return program;
    }

    void xdo(std::vector<std::string> args)
    {
        args.insert(args.begin(), "xdotool");
        test_support::run(args, env_, scratch_.path());
    }

    void click(int x, int y, const char* button = "1")
    {
        xdo({"mousemove", "--sync", std::to_string(x), std::to_string(y)});
        xdo({"click", button});
        std::this_thread::sleep_for(150ms);
    }

    // The centre of a cell of the grid, scrolled to its start.
    void click_cell(const std::string& a1, const char* button = "1")
    {
        const auto at = parse_a1(a1);
        click(56 + 108 * static_cast<int>(at->col) + 54, 84 + 28 + 26 * static_cast<int>(at->row) + 13, button);
    }

    void keys(const std::string& sequence)
    {
        std::istringstream each(sequence);
        std::string key;
        while (each >> key) {
            xdo({"key", key});
            std::this_thread::sleep_for(80ms);
        }
    }

    // Types each line into the active cell and moves down with Enter.
    void type_down(const std::vector<std::string>& lines)
    {
        for (const std::string& line : lines) {
            xdo({"type", "--delay", "30", line});
            keys("Return");
        }
    }

    // The File menu's row (0 New sheet ... 6 Export Calc), with the chooser
    // answering `path`.
    void file_menu(int row, const fs::path& path)
    {
        answer("path " + path.string());
        click(38, 22);
        click(100, 42 + 6 + 34 * row + 16);
    }

    bool saved_holds(const std::function<bool(const std::vector<SavedSheet>&)>& holds, std::chrono::seconds limit = 20s)
    {
        return wait_until([&] { return fs::exists(workbook()) && holds(read_workbook(workbook())); }, limit);
    }

    std::string saved_text() const
    {
        std::ostringstream text;
        for (const SavedSheet& sheet : read_workbook(workbook())) {
            text << "[" << sheet.name << "]";
            for (const auto& [a1, raw] : sheet.raw) {
                text << " " << a1 << "=" << raw;
            }
            text << "\n";
        }
        return text.str();
    }

    test_support::ScratchFolder scratch_;
    std::optional<test_support::XServer> xvfb_;
    std::optional<test_support::PrivateSessionBus> bus_;
    std::optional<test_support::PrivateAccessibilityBus> accessibility_;
    std::unique_ptr<Started> portal_;
    test_support::Environment env_;
    std::string window_;
};

// The sheets LibreOffice finds in a file, each as CSV text.
std::vector<std::string> libreoffice_sheets(const fs::path& file, const fs::path& scratch)
{
    const fs::path out = scratch / "lo-csv";
    fs::create_directories(out);
    const std::vector<std::string> argv{
        "soffice", "--headless", "--norestore", "--nolockcheck",
        "-env:UserInstallation=file://" + (scratch / "lo-profile").string(), "--convert-to",
        "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1", "--outdir", out.string(),
        file.string()};
    const test_support::Environment env{{{"HOME", scratch.string()}}, {"DISPLAY"}};
    const auto pid = test_support::spawn(argv, env, (scratch / "lo.out").string(), (scratch / "lo.err").string());
    EXPECT_TRUE(pid);
    EXPECT_EQ(test_support::wait_for(*pid, 150s), 0) << read_text(scratch / "lo.err");
    // "Writing sheet NAME -> PATH" per sheet.
    std::vector<std::string> sheets;
    std::istringstream lines(read_text(scratch / "lo.out"));
    std::string line;
    while (std::getline(lines, line)) {
        if (const std::size_t arrow = line.rfind(" -> "); line.starts_with("Writing sheet ") && arrow != std::string::npos) {
            sheets.push_back(read_text(line.substr(arrow + 4)));
        }
    }
    return sheets;
}

TEST_F(EndToEnd, EditsImportsExportsAndFindsEverythingAfterARestart)
{
    fs::copy_file(fixtures / "cell_kinds.xlsx", files() / "kinds.xlsx");
    const fs::path exported = files() / "out.ods";
    std::vector<std::string> imported_names;
    {
        auto program = start("first");
        ASSERT_FALSE(window_.empty());
        ASSERT_TRUE(saved_holds([](const auto& sheets) { return names_of(sheets) == std::vector<std::string>{"Sheet1"}; }))
            << err("first");

        // Values and formulas.
        click_cell("A1");
        type_down({"10", "=A1*3", "=SUM(A1:A2)"});
        ASSERT_TRUE(saved_holds([](const auto& s) { return raw_of(s, "Sheet1", "A3") == "=SUM(A1:A2)"; }))
            << saved_text();

        // A series of weekdays with the fill handle: B1's bottom-right corner
        // dragged down to B5.
        click_cell("B1");
        type_down({"Mon"});
        click_cell("B1");
        // Later than a double click would be: the press is on B1 too.
        std::this_thread::sleep_for(500ms);
        xdo({"mousemove", "--sync", "271", "137"});
        xdo({"mousedown", "1"});
        xdo({"mousemove", "--sync", "271", "180"});
        xdo({"mousemove", "--sync", "271", "229"});
        xdo({"mouseup", "1"});
        EXPECT_TRUE(saved_holds([](const auto& s) { return raw_of(s, "Sheet1", "B5") == "Fri"; })) << saved_text();

        // A1:A3 copied and pasted at D1: the formulas read their new places.
        click_cell("A1");
        xdo({"keydown", "shift"});
        click_cell("A3");
        xdo({"keyup", "shift"});
        keys("ctrl+c");
        click_cell("D1");
        keys("ctrl+v");
        EXPECT_TRUE(saved_holds([](const auto& s) { return raw_of(s, "Sheet1", "D3") == "=SUM(D1:D2)"; }))
            << saved_text();

        // A sheet added with "+" after the "Sheet1" tab, typed into and
        // renamed from its tab's menu.
        click(98, 781);
        EXPECT_TRUE(saved_holds([](const auto& s) { return s.size() == 2; })) << saved_text();
        click_cell("A1");
        type_down({"note"});
        click(118, 781, "3");
        click(150, 496 + 6 + 16);
        xdo({"type", "--delay", "30", "Results"});
        keys("Return");
        EXPECT_TRUE(saved_holds([](const auto& s) {
            return names_of(s) == std::vector<std::string>{"Sheet1", "Results"} && raw_of(s, "Results", "A1") == "note";
        })) << saved_text();

        // An XLSX workbook imported from the File menu: its sheets follow.
        file_menu(3, files() / "kinds.xlsx");
        EXPECT_TRUE(saved_holds([](const auto& s) { return s.size() > 2; })) << saved_text();
        const std::vector<SavedSheet> after_import = read_workbook(workbook());
        imported_names = names_of(after_import);

        // The workbook exported as ODS.
        file_menu(6, exported);
        EXPECT_TRUE(wait_until([&] { return fs::exists(exported); }, 30s));

        // Closed as a user closes it: the program saves nothing more and ends.
        std::this_thread::sleep_for(1500ms);
        ASSERT_TRUE(close_window(xvfb_->display(), std::stoul(window_)));
        EXPECT_EQ(program->wait(20s), 0);
        EXPECT_EQ(err("first"), "");
        EXPECT_EQ(read_text(scratch_.path() / "first.out"), "");
    }
    const std::vector<SavedSheet> saved = read_workbook(workbook());
    EXPECT_EQ(names_of(saved), imported_names);
    const std::map<std::string, std::string> sheet1{{"A1", "10"}, {"A2", "=A1*3"}, {"A3", "=SUM(A1:A2)"},
                                                    {"B1", "Mon"}, {"B2", "Tue"},   {"B3", "Wed"},
                                                    {"B4", "Thu"}, {"B5", "Fri"},   {"D1", "10"},
                                                    {"D2", "=D1*3"}, {"D3", "=SUM(D1:D2)"}};
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(saved[0].raw, sheet1);

    {
        // Started again: the saved workbook opens as it was left, and is not
        // written again.
        const std::string bytes = read_text(workbook());
        auto program = start("second");
        ASSERT_FALSE(window_.empty()) << err("second");
        // What the window shows, as a screen reader finds it: the sheets, the
        // first sheet active, the typed, filled and pasted cells with their
        // values.
        if (accessibility_) {
            std::optional<end_to_end::AnnouncedWindow> shown;
            // The first tree is published while the workbook still opens;
            // cells met then read their values once it is open.
            wait_until(
                [&] {
                    shown = read_announced_window("Zellix", 3, 20s);
                    return shown && shown->tabs == imported_names && shown->cells["A1"] == "10";
                },
                20s);
            ASSERT_TRUE(shown) << "the window's tree did not reach the accessibility bus";
            EXPECT_EQ(shown->tabs, imported_names);
            EXPECT_EQ(shown->grid, "Sheet1");
            const std::map<std::string, std::string> cells{
                {"A1", "10"},  {"A2", "30 (input: =A1*3)"}, {"A3", "40 (input: =SUM(A1:A2))"},
                {"B1", "Mon"}, {"B2", "Tue"},                {"B3", "Wed"},
                {"C1", ""},    {"D3", "40 (input: =SUM(D1:D2))"}};
            for (const auto& [name, text] : cells) {
                EXPECT_EQ(shown->cells.count(name) ? shown->cells.at(name) : "<not announced>", text) << name;
            }
        }
        EXPECT_EQ(read_text(workbook()), bytes);
        EXPECT_EQ(names_of(read_workbook(workbook())), imported_names);
        ASSERT_TRUE(close_window(xvfb_->display(), std::stoul(window_)));
        EXPECT_EQ(program->wait(20s), 0);
        EXPECT_EQ(err("second"), "");
    }

    // LibreOffice reads the exported workbook: every sheet, with the
    // computed values of the formulas.
    const std::vector<std::string> sheets = libreoffice_sheets(exported, scratch_.path());
    ASSERT_EQ(sheets.size(), imported_names.size());
    EXPECT_EQ(sheets[0], "10,Mon,,10\n30,Tue,,30\n40,Wed,,40\n,Thu,,\n,Fri,,\n");
    EXPECT_EQ(sheets[1], "note\n");
}

} // namespace
} // namespace zellix
