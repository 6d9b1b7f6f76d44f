// The file-chooser requests of the application against the fake portal on a
// private session bus: what each request asks, and the four replies.
#include "app/file_chooser.hpp"

#include "app/file_commands.hpp"
#include "app_test_support.hpp"
#include "test_support/child_process.hpp"
#include "test_support/session_bus.hpp"

#include <gtest/gtest.h>

#include <sstream>

namespace zellix {
namespace {

using namespace app_test;
using namespace std::chrono_literals;
namespace op = varo_ui::operation;
using test_support::ChildProcess;
using test_support::PrivateSessionBus;

// Starts a private session bus, points DBUS_SESSION_BUS_ADDRESS at it, and runs the fake portal.
// The portal takes its reply from the "answer" file and writes each request to "log". Both files
// live under the private root.
class FileChooser : public PrivateFolders {
protected:
    void SetUp() override
    {
        PrivateFolders::SetUp();
        bus_ = PrivateSessionBus::start();
        // Without a bus there is nothing to talk to, so the test is skipped rather than failed.
        if (!bus_) {
            GTEST_SKIP() << "dbus-daemon is not installed";
        }
        bus_env_.emplace("DBUS_SESSION_BUS_ADDRESS", bus_->address());
        // The answer file exists before the portal starts, and "cancel" is the default reply until
        // a test writes another.
        answer("cancel");
        portal_ = ChildProcess::start(
            {FAKE_PORTAL_PROGRAM, "--answer-file", (root_ / "answer").string(), "--log", (root_ / "log").string()});
        ASSERT_TRUE(portal_);
        // Requests sent before the portal prints "ready" could reach no one, so setup waits up to
        // 10 s for that line.
        ASSERT_EQ(portal_->read_line(10s), "ready");
        // Lets the app finish its startup updates before a test sends its first request.
        ASSERT_TRUE(poll_until_settled(app_, doc_));
    }
    void TearDown() override
    {
        // Teardown runs in reverse order: the portal stops before the bus address is restored and
        // the bus is shut down.
        portal_.reset();
        bus_env_.reset();
        bus_.reset();
        PrivateFolders::TearDown();
    }

    void answer(const std::string& text) const { std::ofstream(root_ / "answer") << text << '\n'; }
    std::string log() const { return persistence_test::read_file(root_ / "log"); }

    // Updates until the chooser has answered.
    bool replied()
    {
        // True once pending_pick is cleared, meaning the reply has been handled. False if
        // poll_until gives up first.
        return poll_until(app_, doc_, [&] { return !app_.operations.pending_pick; });
    }

    std::optional<PrivateSessionBus> bus_;
    std::optional<persistence_test::ScopedEnv> bus_env_;
    std::optional<ChildProcess> portal_;
    ZellixApp app_;
    automerge::Document doc_;
};

TEST(FileFilterForFormat, LabelsAndPatterns)
{
    // Each format maps to one labelled filter with a single glob.
    EXPECT_EQ(file_filter_for_format(SpreadsheetFormat::Csv), varo_ui::portal::FileFilter("CSV").glob("*.csv"));
    EXPECT_EQ(file_filter_for_format(SpreadsheetFormat::Xlsx),
              varo_ui::portal::FileFilter("Excel workbook").glob("*.xlsx"));
    EXPECT_EQ(file_filter_for_format(SpreadsheetFormat::Ods),
              varo_ui::portal::FileFilter("Calc spreadsheet").glob("*.ods"));
}

TEST_F(FileChooser, ExportSuggestsTheSheetsNameAndAChosenPathRunsTheJob)
{
    // The slash in the sheet name is kept as-is in the suggested current_name, as the log check
    // below shows.
    app_.view.sheet_names = {"Budget/2024"};
    const fs::path destination = root_ / "chosen.ods";
    answer("path " + destination.string());
    ASSERT_TRUE(run_file_menu_command(app_.operations, app_.persistence.status_message, app_.view, menu_command::ExportOds{}));
    EXPECT_EQ(app_.persistence.status_message, "Choose where to save…");
    // A second request while this one is open changes nothing.
    ASSERT_TRUE(run_file_menu_command(app_.operations, app_.persistence.status_message, app_.view, menu_command::ImportCsv{}));
    EXPECT_EQ(app_.operations.pending_pick->kind, PickKind::Export);
    EXPECT_EQ(app_.persistence.status_message, "Choose where to save…");
    ASSERT_TRUE(replied());
    // The chosen path starts an interchange job, and the status is checked only after it stops
    // running.
    ASSERT_TRUE(poll_until(app_, doc_, [&] { return !app_.interchange.running; }));
    EXPECT_EQ(app_.persistence.status_message, "Exported .ods to chosen.ods");
    EXPECT_TRUE(fs::exists(destination));
    EXPECT_NE(log().find("SaveFile title=Export spreadsheet|accept_label=Export"), std::string::npos) << log();
    EXPECT_NE(log().find("current_name=Budget/2024.ods"), std::string::npos) << log();
    EXPECT_NE(log().find("Calc spreadsheet:*.ods"), std::string::npos) << log();
    EXPECT_EQ(log().find("OpenFile"), std::string::npos) << log();
    // NewSheet is not a file-menu command, so run_file_menu_command returns false.
    EXPECT_FALSE(run_file_menu_command(app_.operations, app_.persistence.status_message, app_.view, menu_command::NewSheet{}));
}

TEST_F(FileChooser, ImportOffersAllFilesAndImportsTheChosenFile)
{
    const fs::path source = root_ / "people.csv";
    // Two lines of two fields give the "4 cells" below, and the new sheet takes the file's stem,
    // "people".
    std::ofstream(source) << "name,age\nAda,36\n";
    answer("path " + source.string());
    run_file_menu_command(app_.operations, app_.persistence.status_message, app_.view, menu_command::ImportCsv{});
    EXPECT_EQ(app_.persistence.status_message, "Choose a .csv file to import…");
    ASSERT_TRUE(replied());
    ASSERT_TRUE(poll_until(app_, doc_, [&] { return !app_.interchange.running; }));
    EXPECT_EQ(app_.persistence.status_message, "Imported 4 cells from .csv people.csv");
    EXPECT_EQ(app_.view.sheet_names.back(), "people");
    // An import offers its own format plus a catch-all filter, while the export above listed only
    // its own.
    EXPECT_NE(log().find("OpenFile title=Import spreadsheet|accept_label=Import|filters=CSV:*.csv;All files:*"),
              std::string::npos)
        << log();
}

TEST_F(FileChooser, CancelAndFailureReplies)
{
    // A cancelled menu chooser: the status keeps its text, nothing starts.
    answer("cancel");
    start_import_picker(app_.operations, app_.persistence.status_message, SpreadsheetFormat::Xlsx);
    // Set after the request starts, so the check shows that the cancel reply leaves the status as
    // it was.
    app_.persistence.status_message = "before";
    ASSERT_TRUE(replied());
    EXPECT_EQ(app_.persistence.status_message, "before");
    EXPECT_FALSE(app_.interchange.running);
    // Generation 0 shows that no import job was started.
    EXPECT_EQ(app_.interchange.generation, 0u);

    // Under an operation, each reply ends it.
    const op::OperationId operation{1, 1};
    answer("cancel");
    start_import_picker(app_.operations, app_.persistence.status_message, SpreadsheetFormat::Csv);
    app_.operations.lifecycle_operation = operation;
    // Marking the operation both as the lifecycle operation and as the pick's origin is what lets
    // the reply settle it.
    app_.operations.pending_pick->origin = operation;
    ASSERT_TRUE(replied());
    EXPECT_EQ(app_.operations.operation_outcome,
              (op::OperationOutcome{operation, op::Cancelled{"spreadsheet file selection was cancelled"}}));
    EXPECT_FALSE(app_.operations.lifecycle_operation);

    // An error reply sets a status built from a fixed prefix and the failure's message, as the
    // last check shows.
    answer("error org.freedesktop.DBus.Error.Failed: no dialog today");
    start_export_picker(app_.operations, app_.persistence.status_message, app_.view, SpreadsheetFormat::Csv);
    app_.operations.lifecycle_operation = operation;
    app_.operations.pending_pick->origin = operation;
    ASSERT_TRUE(replied());
    EXPECT_TRUE(app_.persistence.status_message.starts_with("File chooser unavailable: ")) << app_.persistence.status_message;
    ASSERT_TRUE(app_.operations.operation_outcome);
    const auto* failed = std::get_if<op::Failed>(&app_.operations.operation_outcome->result);
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->id, "zellix.portal_failed");
    EXPECT_EQ("File chooser unavailable: " + failed->message, app_.persistence.status_message);
}

TEST_F(FileChooser, AChosenPathThatCannotStartEndsTheOperation)
{
    const op::OperationId operation{2, 2};
    answer("path " + (root_ / "x.csv").string());
    start_export_picker(app_.operations, app_.persistence.status_message, app_.view, SpreadsheetFormat::Csv);
    app_.operations.lifecycle_operation = operation;
    app_.operations.pending_pick->origin = operation;
    // A non-zero running value makes the chosen path's job refuse to start.
    app_.interchange.running = 99; // another job still runs
    ASSERT_TRUE(replied());
    EXPECT_EQ(app_.persistence.status_message, "Spreadsheet operation failed: a spreadsheet import or export is already in progress");
    // The refusal both sets the status and fails the bound operation with the I/O failure id.
    EXPECT_EQ(app_.operations.operation_outcome,
              (op::OperationOutcome{operation,
                                    op::Failed{"zellix.io_failed", "a spreadsheet import or export is already in progress"}}));
}

} // namespace
} // namespace zellix
