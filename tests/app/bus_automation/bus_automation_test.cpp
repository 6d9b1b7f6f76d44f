// Automation and a screen reader drive the real program through the
// accessibility bus: the sample workbook opened in a window on a private X
// server, the desktop's accessibility service on a private session bus,
// everything read and pressed through libatspi. Buttons are pressed by
// name, the grid walked as a table, the name box typed into, a cell given
// the focus, and a cell typed into from the keyboard is heard changing.

#include "app/sample_workbook.hpp"
#include "automerge/document.hpp"
#include "bus_client.hpp"
#include "doc/sheet_cells.hpp"
#include "doc/workbook_schema.hpp"
#include "test_support/accessibility_bus.hpp"
#include "test_support/processes.hpp"
#include "test_support/scratch_folder.hpp"
#include "test_support/session_bus.hpp"
#include "test_support/x_server.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zellix {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using bus_automation::Node;
using test_support::wait_until;

// The sample workbook as the program saves a workbook.
bool write_sample(const fs::path& path)
{
    // The whole sample is written in one transaction; if no transaction is available or the writer
    // fails, nothing reaches disk and false is returned.
    automerge::Document doc;
    auto tx = doc.transaction();
    if (!tx || !write_sample_workbook(*tx)) {
        return false;
    }
    tx->commit();
    // The workbook sits several folders deep under the scratch folder, so those folders are made
    // first.
    fs::create_directories(path.parent_path());
    const std::vector<std::uint8_t> bytes = doc.save();
    // The stream is a temporary, so it is closed and flushed at the end of this statement, before
    // `file_size` reads the size back.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
    // Success means the file on disk has exactly as many bytes as were saved; a short write shows
    // up as a mismatch.
    return fs::file_size(path) == bytes.size();
}

// The sheet names of the saved workbook.
std::vector<std::string> saved_sheets(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A file that fails to load gives an empty list, not an error.
    auto doc = automerge::Document::load(bytes);
    std::vector<std::string> names;
    if (!doc) {
        return names;
    }
    // Every index below the count is tried, and indices whose sheet map is absent are skipped, so
    // the list can be shorter than the count.
    for (std::uint64_t i = 0; i < doc_sheet_count_existing(*doc); ++i) {
        if (const auto map = doc_existing_sheet_map(*doc, i)) {
            names.push_back(read_sheet_contents(*doc, *map, 0).name);
        }
    }
    return names;
}

std::vector<std::string> names_of(const std::vector<Node>& nodes)
{
    std::vector<std::string> names;
    for (const Node& node : nodes) {
        names.push_back(node.name());
    }
    return names;
}

// Each test gets its own X server, session bus and accessibility bus, plus a scratch folder for
// home, data, config and runtime. The program is started as a child process inside that
// environment.
class BusAutomation : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each required tool is checked before anything starts, so a machine without one skips the
        // test instead of failing it.
        for (const char* tool : {"Xvfb", "xdotool", "dbus-daemon"}) {
            if (!test_support::on_path(tool)) {
                GTEST_SKIP() << tool << " is not installed (scripts/setup installs it)";
            }
        }
        ASSERT_FALSE(scratch_.path().empty());
        xvfb_ = test_support::XServer::start();
        ASSERT_TRUE(xvfb_) << "Xvfb did not start";
        bus_ = test_support::PrivateSessionBus::start();
        ASSERT_TRUE(bus_) << "dbus-daemon did not start";
        // The runtime folder is made owner-only, as the XDG base directory rules require of
        // `XDG_RUNTIME_DIR`.
        const fs::path runtime = scratch_.path() / "runtime";
        fs::create_directory(runtime);
        fs::permissions(runtime, fs::perms::owner_all);
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        ::setenv("DBUS_SESSION_BUS_ADDRESS", bus_->address().c_str(), 1);
        ::unsetenv("AT_SPI_BUS_ADDRESS");
        // The variables set just above point this test process at the private buses, so the
        // libatspi client in `connect_to_bus` reaches the same accessibility bus that the program
        // will use.
        accessibility_ = test_support::PrivateAccessibilityBus::start(bus_->address());
        if (!accessibility_) {
            GTEST_SKIP() << "at-spi2-core is not installed or its bus did not start";
        }
        // The child program's environment: the private display and bus, and home, data, config and
        // runtime all under the scratch folder. A fixed fontconfig file from the source tree
        // decides which fonts it sees.
        env_.set = {{"DISPLAY", xvfb_->display()},
                    {"DBUS_SESSION_BUS_ADDRESS", bus_->address()},
                    {"HOME", scratch_.path().string()},
                    {"XDG_DATA_HOME", (scratch_.path() / "data").string()},
                    {"XDG_CONFIG_HOME", (scratch_.path() / "config").string()},
                    {"XDG_RUNTIME_DIR", runtime.string()},
                    {"FONTCONFIG_FILE", ZELLIX_SOURCE_DIR "/tests/platform/fonts/fonts.conf"}};
        // These are removed from the child's environment, so only the values set above decide its
        // display, scale and accessibility bus.
        env_.unset = {"WAYLAND_DISPLAY", "VARO_UI_SCALE", "VARO_DEVICE_SCALE", "GDK_SCALE", "AT_SPI_BUS_ADDRESS"};
        // Connecting comes last, after the environment names the private buses.
        ASSERT_TRUE(bus_automation::connect_to_bus());
    }

    // This lies under the `XDG_DATA_HOME` given to the program, at the place where the program
    // reads and saves its workbook.
    fs::path workbook() const { return scratch_.path() / "data/varo/zellix/workbook.automerge"; }
    std::string err() const { return test_support::read_text(scratch_.path() / "zellix.err"); }

    void start()
    {
        // The program's standard output and error go to files in the scratch folder; `err()` reads
        // the latter back.
        program_ = std::make_unique<test_support::Started>(test_support::spawn(
            {ZELLIX_PROGRAM}, env_, (scratch_.path() / "zellix.out").string(), (scratch_.path() / "zellix.err").string()));
        ASSERT_TRUE(program_->started());
    }

    // Focuses the program's window for the keyboard.
    bool focus_window()
    {
        std::string window;
        // The search is retried for up to 30 seconds, keeping only the first line of its output.
        // The pattern is anchored, so only a visible window titled exactly "Zellix" matches.
        const bool shown = wait_until(
            [&] {
                const test_support::RunResult found = test_support::run(
                    {"xdotool", "search", "--onlyvisible", "--name", "^Zellix$"}, env_, scratch_.path());
                window = found.out.substr(0, found.out.find('\n'));
                return !window.empty();
            },
            30s);
        // False if no window appeared in time or if `windowfocus` exits with a nonzero status.
        return shown && test_support::run({"xdotool", "windowfocus", "--sync", window}, env_, scratch_.path()).status == 0;
    }

    void xdo(std::vector<std::string> args)
    {
        args.insert(args.begin(), "xdotool");
        // The exit status is not checked; each test waits on the program's visible reaction
        // instead.
        test_support::run(args, env_, scratch_.path());
    }

    // Members are destroyed in reverse order, so the program is released first, then the
    // environment, the accessibility bus, the session bus, the X server, and last the scratch
    // folder.
    test_support::ScratchFolder scratch_;
    std::optional<test_support::XServer> xvfb_;
    std::optional<test_support::PrivateSessionBus> bus_;
    std::optional<test_support::PrivateAccessibilityBus> accessibility_;
    test_support::Environment env_;
    std::unique_ptr<test_support::Started> program_;
};

TEST_F(BusAutomation, TheWholeWindowIsReadAndDrivenThroughTheBus)
{
    // The sample is on disk before the program starts, so it opens this workbook and does not make
    // a new one.
    ASSERT_TRUE(write_sample(workbook()));
    start();
    // Met as early as the window publishes, while the workbook may still
    // be opening: the cells found then read their texts once it is open.
    const Node root = bus_automation::window_root("Zellix", 30s);
    ASSERT_TRUE(root) << err();
    std::vector<Node> groups = root.children();
    // The test relies on exactly four top-level groups, reading the first three as toolbar, tabs
    // and grid.
    ASSERT_EQ(groups.size(), 4u);
    const Node& actions = groups[0];
    const Node& tabs = groups[1];
    const Node& grid = groups[2];
    Node early;
    // The lambda both stores the cell and tests it, so `early` holds the first cell found once the
    // grid publishes it.
    ASSERT_TRUE(wait_until([&] { return bool(early = grid.cell_at(1, 4)); }, 30s));

    {
        SCOPED_TRACE("the grid walked as a table");
        // Table indices are zero-based, with row 1 as sheet row 2 and column 4 as column E, so
        // `cell_at(1, 4)` is E2. Its text is the shown value followed by its input.
        const std::string e2 = "$3,600.00 (input: =SUM(B2:D2))";
        // The cell was found early and may still be empty, so its text is polled until the
        // workbook has been read.
        EXPECT_TRUE(wait_until([&] { return early.text() == e2; }, 30s)) << early.text();
        const Node cell = grid.cell_at(1, 4);
        EXPECT_EQ(cell.name(), "E2");
        EXPECT_EQ(cell.text(), e2);
        EXPECT_EQ(cell.position(), (std::pair{1, 4}));
        EXPECT_EQ(cell.table().name(), "Budget");
        EXPECT_EQ(grid.column_header(4).text(), "E");
        EXPECT_EQ(cell.action_name(), "activate");
    }
    {
        SCOPED_TRACE("a cell given the focus becomes the active cell");
        // By the same indexing, row 7 and column 1 name B8.
        const Node b8 = grid.cell_at(7, 1);
        ASSERT_EQ(b8.name(), "B8");
        EXPECT_TRUE(b8.focusable());
        EXPECT_TRUE(b8.grab_focus());
        // Focus through the bus must move the app's active cell, which the grid reports in its
        // text.
        EXPECT_TRUE(wait_until([&] { return grid.text() == "Active cell B8" && b8.focused(); }, 20s)) << grid.text();
    }
    {
        SCOPED_TRACE("a toolbar menu button and a toolbar item pressed");
        const Node more = actions.find("Format menu");
        // On failure, the message lists every toolbar child's name, to show what was published in
        // place of the menu button.
        ASSERT_TRUE(more) << [&] {
            std::string text;
            for (const Node& each : actions.children()) {
                text += each.name() + "\n";
            }
            return text;
        }();
        EXPECT_EQ(more.action_name(), "press");
        EXPECT_TRUE(more.act());
        // A second press of the same button closes the menu it opened, so later presses are not
        // hidden behind it.
        EXPECT_TRUE(more.act()); // and closed again
        const Node autosum = actions.find("AutoSum");
        EXPECT_TRUE(autosum.act());
        const Node b8 = grid.cell_at(7, 1);
        // B8 is still active, so AutoSum fills it with the sum of B2:B7 above it. Only the ending
        // of the text is checked, since the summed value is not fixed here.
        EXPECT_TRUE(wait_until([&] { return b8.text().ends_with("(input: =SUM(B2:B7))"); }, 20s)) << b8.text();
    }
    {
        SCOPED_TRACE("the formula view toggled and back");
        const Node toggle = actions.find("Show formulas");
        ASSERT_TRUE(toggle);
        EXPECT_TRUE(toggle.act());
        // The toggle's name flips while the view shows formulas, and E2 then shows its input
        // alone.
        EXPECT_TRUE(wait_until([&] { return toggle.name() == "Show calculated results"; }, 20s)) << toggle.name();
        EXPECT_TRUE(wait_until([&] { return grid.cell_at(1, 4).text() == "=SUM(B2:D2)"; }, 20s));
        EXPECT_TRUE(toggle.act());
        EXPECT_TRUE(wait_until([&] { return toggle.name() == "Show formulas"; }, 20s)) << toggle.name();
    }
    {
        SCOPED_TRACE("the name box typed into through the bus, then Enter");
        // Keys from xdotool go to the focused window, so the window is focused before any typing.
        ASSERT_TRUE(focus_window());
        const Node name_box = actions.find("Name box");
        EXPECT_EQ(name_box.action_name(), "activate");
        EXPECT_TRUE(name_box.set_text("C5"));
        // The name box reads the selection until Enter takes it there.
        EXPECT_TRUE(wait_until([&] { return name_box.focused(); }, 20s));
        // The Enter comes from the keyboard and not from the bus, because the test expects the
        // selection to move only on Enter.
        xdo({"key", "Return"});
        EXPECT_TRUE(wait_until([&] { return grid.text() == "Active cell C5"; }, 20s)) << grid.text();
    }
    {
        SCOPED_TRACE("a cell typed into from the keyboard is heard changing");
        // The listener is set up before typing, so only events from this step are collected.
        bus_automation::TextChanges changes;
        xdo({"type", "--delay", "30", "77"});
        xdo({"key", "Return"});
        EXPECT_TRUE(changes.wait_for(
            [](const bus_automation::HeardEvent& event) {
                // C5 is active from the step above. The typed 77 is announced as an insertion
                // whose text carries the formatted value and the input.
                return event.type == "object:text-changed:insert" && event.source == "C5" && event.text == "$77.00 (input: 77)";
            },
            20s))
            << [&] {
                   std::string text;
                   for (const bus_automation::HeardEvent& event : changes.heard()) {
                       text += event.type + " " + event.source + " " + event.text + "\n";
                   }
                   return text;
               }();
    }
    {
        SCOPED_TRACE("the formula bar given a formula through the bus, then Enter");
        const Node formula_bar = actions.find("Formula bar");
        // Setting the text must also leave the formula bar focused and holding exactly that text
        // before Enter is sent.
        EXPECT_TRUE(formula_bar.set_text("=1+1"));
        EXPECT_TRUE(wait_until([&] { return formula_bar.focused() && formula_bar.text() == "=1+1"; }, 20s))
            << formula_bar.text();
        xdo({"key", "Return"});
        // `cell_at(5, 2)` is C6 by the same indexing as E2 above. Only the input part of its text
        // is checked.
        EXPECT_TRUE(wait_until([&] { return grid.cell_at(5, 2).text().ends_with("(input: =1+1)"); }, 20s))
            << grid.cell_at(5, 2).text();
    }
    {
        SCOPED_TRACE("Add sheet pressed by name: a new tab in the tree and in the document");
        const Node add = actions.find("Add sheet");
        EXPECT_EQ(add.action_name(), "press");
        EXPECT_TRUE(add.act());
        // The sample has two sheets, so a third tab should appear in the tree, and the saved file
        // is polled separately until it holds three too.
        EXPECT_TRUE(wait_until([&] { return tabs.children().size() == 3; }, 20s));
        EXPECT_TRUE(wait_until([&] { return saved_sheets(workbook()).size() == 3; }, 20s));
        const std::vector<std::string> names = names_of(tabs.children());
        // Sheet names in the saved file and tab names in the tree must agree in order.
        EXPECT_EQ(saved_sheets(workbook()), names);
        // A tab pressed by its action: its sheet is shown.
        const Node sales = tabs.find("Sales");
        EXPECT_TRUE(sales.act());
        // The grid's accessible name follows the shown sheet.
        EXPECT_TRUE(wait_until([&] { return grid.name() == "Sales"; }, 20s)) << grid.name();
    }
    // The whole run, from start to this point, must write nothing to standard error.
    EXPECT_EQ(err(), "");
}

} // namespace
} // namespace zellix
