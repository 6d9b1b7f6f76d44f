// The real program in a window on a private X server, its file chooser
// answered by the fake portal on a private session bus: a CSV, an XLSX and
// an ODS file imported from the File menu (each import's sheets appear and
// the last one becomes active), a block with formulas copied and pasted
// (references moved), tab-separated text that xclip put on the X clipboard
// pasted and typed, and the workbook exported to each format and read back
// by LibreOffice headless.

#include "interchange/csv_reader.hpp"
#include "interchange/spreadsheet_import.hpp"
#include "test_support/processes.hpp"
#include "test_support/scratch_folder.hpp"
#include "test_support/session_bus.hpp"
#include "test_support/x_server.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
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

// Fixture folder found through the source tree, so the test runs from any build folder; the XLSX
// and ODS fixtures are copied out of it before the program sees them.
const fs::path fixtures = fs::path(ZELLIX_SOURCE_DIR) / "tests/interchange/fixtures/import";

// The sheets LibreOffice wrote for each converted file, as rows of fields.
using Converted = std::map<std::string, std::vector<std::vector<std::vector<std::string>>>>;

// Turns CSV text into a dense grid of rows. Each parsed field carries its cell address, and the
// grid grows to fit it, so gaps become empty strings and rows with no fields stay empty vectors.
// For example, fields at (row 0, col 1) and (row 5, col 0) give six rows: row 0 holds "" and the
// field, rows 1 to 4 are empty, and row 5 holds one field. The order of the fields does not
// matter.
std::vector<std::vector<std::string>> csv_rows(const std::string& text)
{
    const CsvFields fields = parse_csv(text);
    std::vector<std::vector<std::string>> rows;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const CellAddress at = fields.key_at(i);
        // The resizes below only grow, so a later field in a lower column or row never shrinks
        // what is there.
        if (rows.size() <= at.row) {
            rows.resize(at.row + 1);
        }
        if (rows[at.row].size() <= at.col) {
            rows[at.row].resize(at.col + 1);
        }
        rows[at.row][at.col] = fields.value_at(i);
    }
    return rows;
}

// Puts the program under test in its own world: a private Xvfb display, a private session bus, and
// the fake portal on that bus, which answers file choosers from a file the test rewrites. SetUp
// builds these in a fixed order: tools, then display, then bus, then environment, then answer
// file, then portal.
class InterchangeWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp at the first missing tool, and the test body does not run.
        for (const char* tool : {"Xvfb", "xdotool", "xclip", "dbus-daemon", "soffice"}) {
            if (!on_path(tool)) {
                GTEST_SKIP() << tool << " is not installed (scripts/setup installs it)";
            }
        }
        // Every path used below lives under the scratch folder, so it has to exist before anything
        // starts.
        ASSERT_FALSE(scratch_.path().empty());
        xvfb_ = test_support::XServer::start();
        ASSERT_TRUE(xvfb_) << "Xvfb did not start";
        bus_ = test_support::PrivateSessionBus::start();
        ASSERT_TRUE(bus_) << "dbus-daemon did not start";
        // Children get only the private display and bus. HOME and the XDG folders point into the
        // scratch folder, and ZELLIX_DRIVER_LOG names the log that logged() and active() read.
        env_.set = {{"DISPLAY", xvfb_->display()},
                    {"DBUS_SESSION_BUS_ADDRESS", bus_->address()},
                    {"XDG_DATA_HOME", (scratch_.path() / "data").string()},
                    {"XDG_CONFIG_HOME", (scratch_.path() / "config").string()},
                    {"HOME", scratch_.path().string()},
                    {"ZELLIX_DRIVER_LOG", log_path().string()}};
        // These are removed from the children's environment, so display and scale settings from
        // the surrounding session do not carry into the test.
        env_.unset = {"WAYLAND_DISPLAY", "VARO_UI_SCALE", "VARO_DEVICE_SCALE", "GDK_SCALE"};
        // The answer file must exist before the portal starts. Until choose() writes a path, any
        // chooser that opens is answered with cancel.
        answer("cancel");
        // The portal's stdout goes to portal.out and its stderr is dropped. The wait below polls
        // portal.out for up to 10 s for "ready", so the program does not open a chooser before the
        // portal is serving.
        portal_ = std::make_unique<Started>(test_support::spawn(
            {FAKE_PORTAL_PROGRAM, "--answer-file", answer_path().string(), "--log",
             (scratch_.path() / "portal.log").string()},
            env_, (scratch_.path() / "portal.out").string(), "/dev/null"));
        ASSERT_TRUE(portal_->started());
        ASSERT_TRUE(wait_until([&] { return read_text(scratch_.path() / "portal.out").starts_with("ready"); }, 10s));
    }

    // file("") yields the files folder itself, which the test creates first.
    fs::path file(const std::string& name) const { return scratch_.path() / "files" / name; }
    fs::path log_path() const { return scratch_.path() / "driver.log"; }
    fs::path answer_path() const { return scratch_.path() / "answer"; }
    // Each call truncates the file and writes one line, so only the newest answer is present.
    void answer(const std::string& text) const { std::ofstream(answer_path()) << text << '\n'; }

    // Rereads the whole driver log on each call and compares complete lines, so a line that only
    // starts with `line` does not count.
    bool logged(const std::string& line) const
    {
        std::istringstream lines(read_text(log_path()));
        std::string each;
        while (std::getline(lines, each)) {
            if (each == line) {
                return true;
            }
        }
        return false;
    }

    // The last "active" line of the log.
    std::string active() const
    {
        std::istringstream lines(read_text(log_path()));
        std::string each;
        std::string last;
        while (std::getline(lines, each)) {
            if (each.starts_with("active ")) {
                last = each.substr(7);
            }
        }
        return last;
    }

    // Runs xdotool with env_ so it acts on the private display. Its result is not checked.
    void xdo(std::vector<std::string> args)
    {
        args.insert(args.begin(), "xdotool");
        test_support::run(args, env_, scratch_.path());
    }

    // Focuses window_ once, with --sync waiting for the focus to land, then sends each
    // space-separated key as its own xdotool call, 100 ms apart. "Down Down ctrl+v" gives three
    // presses. window_ must already hold the id the test found.
    void keys(const std::string& sequence)
    {
        xdo({"windowfocus", "--sync", window_});
        std::istringstream each(sequence);
        std::string key;
        while (each >> key) {
            xdo({"key", key});
            std::this_thread::sleep_for(100ms);
        }
    }

    // Presses keys in the window and waits for the log line it should bring.
    void press(const std::string& sequence, const std::string& expected)
    {
        // EXPECT rather than ASSERT: a missing line fails the test but later steps still run. The
        // message carries the whole log.
        keys(sequence);
        EXPECT_TRUE(wait_until([&] { return logged(expected); }, 20s))
            << "after " << sequence << ", waiting for: " << expected << "\n" << read_text(log_path());
    }

    // Chooses `path` in the chooser the key opens.
    void choose(const std::string& key, const fs::path& path, const std::string& expected)
    {
        // The answer has to be in place before the key opens the chooser that reads it.
        answer("path " + path.string());
        press(key, expected);
    }

    // Converts all inputs in one soffice run into CSV files in lo-csv, one file per sheet. It then
    // parses soffice's stdout to map each input's file name to its sheets, as rows from csv_rows.
    Converted libreoffice_read(const std::vector<fs::path>& inputs)
    {
        const fs::path out = scratch_.path() / "lo-csv";
        fs::create_directories(out);
        // -env:UserInstallation points soffice at a profile folder inside the scratch folder,
        // separate from any existing profile.
        std::vector<std::string> argv{"soffice", "--headless", "--norestore", "--nolockcheck",
                                      "-env:UserInstallation=file://" + (scratch_.path() / "lo-profile").string(),
                                      "--convert-to",
                                      "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1",
                                      "--outdir", out.string()};
        for (const fs::path& input : inputs) {
            argv.push_back(input.string());
        }
        // The set list holds HOME in the scratch folder; the unset list drops DISPLAY, so the
        // headless run gets no X display.
        test_support::Environment env{{{"HOME", scratch_.path().string()}}, {"DISPLAY"}};
        const auto pid = test_support::spawn(argv, env, (scratch_.path() / "lo.out").string(),
                                            (scratch_.path() / "lo.err").string());
        EXPECT_TRUE(pid);
        // Waits up to 150 s for soffice to exit. The output is parsed even after a failure, so the
        // map may be partial.
        EXPECT_EQ(test_support::wait_for(*pid, 150s), 0) << read_text(scratch_.path() / "lo.err");
        // "convert IN ... using filter", then "Writing sheet NAME -> PATH" per sheet.
        Converted converted;
        std::istringstream lines(read_text(scratch_.path() / "lo.out"));
        std::string line;
        std::string current;
        while (std::getline(lines, line)) {
            // A "convert " line opens a new input. Its path runs from offset 8 to the next space,
            // and only the file name is kept: "convert /x/files/out.csv …" becomes "out.csv".
            // converted[current] creates the entry, so an input with no sheets still counts once.
            if (line.starts_with("convert ")) {
                const std::string input = line.substr(8, line.find(' ', 8) - 8);
                current = fs::path(input).filename().string();
                converted[current];
            } else if (const std::size_t arrow = line.rfind(" -> ");
                       line.starts_with("Writing sheet ") && arrow != std::string::npos && !current.empty()) {
                // The CSV path of a sheet follows the last " -> ". Sheets are appended in the
                // order soffice reports them, and lines before any convert line are skipped.
                converted[current].push_back(csv_rows(read_text(line.substr(arrow + 4))));
            }
        }
        return converted;
    }

    // Members are destroyed in reverse order, so portal_ goes before bus_ and xvfb_, and scratch_
    // goes last.
    test_support::ScratchFolder scratch_;
    std::optional<test_support::XServer> xvfb_;
    std::optional<test_support::PrivateSessionBus> bus_;
    std::unique_ptr<Started> portal_;
    test_support::Environment env_;
    // The xdotool window id, empty until the test's search finds the window.
    std::string window_;
};

TEST_F(InterchangeWindow, ImportsCopiesPastesAndExportsFromTheFileMenu)
{
    // create_directories on file("") creates the files folder.
    fs::create_directories(file(""));
    // Two rows with formulas: A1=2, B1=A1*10 gives 20, A2=3, B2=30. That is four cells, as the
    // import status below expects.
    std::ofstream(file("data.csv")) << "2,=A1*10\n3,=A2*10\n";
    fs::copy_file(fixtures / "cell_kinds.xlsx", file("kinds.xlsx"));
    fs::copy_file(fixtures / "cell_kinds.ods", file("kinds.ods"));
    // The expected cell counts come from running the program's own importers on the same fixtures
    // in process, not from fixed numbers. .value() throws if a fixture cannot be imported.
    const std::vector<SheetTable> kinds = import_xlsx(fixtures / "cell_kinds.xlsx").value();
    // Counts the stored entries that have text, as a decimal string so it can be spliced into the
    // status line.
    const auto cells_with_text = [](const std::vector<SheetTable>& tables) {
        std::uint64_t count = 0;
        for (const SheetTable& table : tables) {
            for (const TableEntry& entry : table.stored()) {
                count += entry.cell.text ? 1 : 0;
            }
        }
        return std::to_string(count);
    };
    const std::string xlsx_cells = cells_with_text(kinds);
    const std::string ods_cells = cells_with_text(import_ods(fixtures / "cell_kinds.ods").value());

    Started program(test_support::spawn({ZELLIX_DRIVER}, env_, (scratch_.path() / "program.out").string(),
                                       (scratch_.path() / "program.err").string()));
    ASSERT_TRUE(program.started());
    // Waits up to 30 s for two things: a visible window whose name is exactly Zellix, and a log
    // line saying Sheet1 is active. The window id is the first line of xdotool's output. Keys are
    // not sent before both hold.
    ASSERT_TRUE(wait_until(
        [&] {
            const test_support::RunResult found = test_support::run(
                {"xdotool", "search", "--onlyvisible", "--name", "^Zellix$"}, env_, scratch_.path());
            window_ = found.out.substr(0, found.out.find('\n'));
            return !window_.empty() && logged("active Sheet1");
        },
        30s))
        << read_text(scratch_.path() / "program.err");

    // A CSV file: one sheet, named after the file, made active.
    choose("F5", file("data.csv"), "status Imported 4 cells from .csv data.csv");
    // The new sheet takes the CSV file's stem as its name.
    EXPECT_EQ(active(), "data");

    // A1:B2 copied and pasted at A6: the formulas read their own rows.
    keys("shift+Right shift+Down");
    press("ctrl+c", "status Copied A1:B2");
    // Down four times and Left goes from B2, the selection's moving corner, to A6. The pasted
    // formulas are moved: B6 reads A6*10 and B7 reads A7*10, giving 20 and 30 again in the
    // read-back.
    press("Down Down Down Down Left ctrl+v", "status Pasted into A6:B7");

    // Text another program put on the clipboard is pasted and typed.
    std::ofstream(file("clip.txt")) << "7\t8\n9\t=A8+B8";
    // With -quiet, xclip stays in the foreground holding the clipboard. Its Started object keeps
    // it alive until the end of the test.
    Started xclip(test_support::spawn({"xclip", "-quiet", "-selection", "clipboard", "-i", file("clip.txt").string()},
                                     env_, "/dev/null", "/dev/null"));
    ASSERT_TRUE(xclip.started());
    // No readiness signal exists, so the test waits 300 ms for xclip to claim the clipboard before
    // pasting.
    std::this_thread::sleep_for(300ms);
    // The expected A8:B9 shows the keys go from B7, the pasted block's far corner, down to B8 and
    // left to A8.
    press("Down Left ctrl+v", "status Pasted into A8:B9");

    // Exported while data is the active sheet. The read-back below expects out.csv to hold exactly
    // that sheet.
    choose("F8", file("out.csv"), "status Exported .csv to out.csv");

    // Workbooks of another program: every sheet, the last one active.
    choose("F6", file("kinds.xlsx"), "status Imported " + xlsx_cells + " cells from .xlsx kinds.xlsx");
    EXPECT_EQ(active(), kinds.back().name);
    choose("F7", file("kinds.ods"), "status Imported " + ods_cells + " cells from .ods kinds.ods");
    // Expects the same name as after the XLSX import, the last sheet name of the XLSX fixture. The
    // test relies on the ODS fixture's last sheet carrying that name.
    EXPECT_EQ(active(), kinds.back().name);

    choose("F9", file("out.xlsx"), "status Exported .xlsx to out.xlsx");
    choose("F10", file("out.ods"), "status Exported .ods to out.ods");
    // The program must exit with status 0 and write nothing to stderr.
    EXPECT_EQ(program.end(), 0);
    EXPECT_EQ(read_text(scratch_.path() / "program.err"), "");

    // The data sheet as the read-back should show it. Rows 1 and 2 are the CSV, rows 3 to 5 are
    // the empty gap, rows 6 and 7 are the pasted copy, and rows 8 and 9 are the clipboard text.
    // The formulas appear as their results.
    const std::vector<std::vector<std::string>> data{{"2", "20"}, {"3", "30"}, {}, {}, {},
                                                     {"2", "20"}, {"3", "30"}, {"7", "8"}, {"9", "15"}};
    const Converted read = libreoffice_read({file("out.csv"), file("out.xlsx"), file("out.ods")});
    ASSERT_EQ(read.count("out.csv"), 1u) << read_text(scratch_.path() / "lo.out");
    ASSERT_EQ(read.at("out.csv").size(), 1u);
    EXPECT_EQ(read.at("out.csv")[0], data);
    for (const char* workbook : {"out.xlsx", "out.ods"}) {
        SCOPED_TRACE(workbook);
        ASSERT_EQ(read.count(workbook), 1u);
        // Sheet1, data, the XLSX file's sheets, the ODS file's sheets.
        const auto& sheets = read.at(workbook);
        // Sheet1 and data, plus kinds.size() sheets from each of the two imports. This relies on
        // the ODS fixture having as many sheets as the XLSX one.
        ASSERT_EQ(sheets.size(), 2 + 2 * kinds.size());
        EXPECT_EQ(sheets[1], data);
    }
}

} // namespace
} // namespace zellix
