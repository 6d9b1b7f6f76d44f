// Imports and exports in the running application: a job from the menus
// applied when its result arrives, the refusals of a second job, results
// that are stale, cancelled or belong to an operation that has ended dropped
// with their temporary files, a menu job never staged, and the typing and
// limits of an imported workbook.
#include "app/interchange_steps.hpp"

#include "actions/action_builders.hpp"
#include "app/document_changes.hpp"
#include "app/sheet_selection.hpp"
#include "app_test_support.hpp"
#include "cell_text/number_format.hpp"
#include "doc/workbook_schema.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace zellix {
namespace {

using namespace app_test;
namespace op = varo_ui::operation;

// Workbook fixtures live under the source tree, so the tests do not depend on the working
// directory.
const fs::path fixtures = fs::path(ZELLIX_SOURCE_DIR) / "tests/interchange/fixtures/import";

// Each test gets private folders from PrivateFolders and an app that has been polled until it
// settles. Imports and exports read and write only inside files_.
class Interchange : public PrivateFolders {
protected:
    void SetUp() override
    {
        PrivateFolders::SetUp();
        // The test stops if the app never settles, so it never starts a job against unfinished
        // startup work.
        ASSERT_TRUE(poll_until_settled(app_, doc_));
        // temporaries() counts files in this folder, so any temporary the tests create must be
        // written here to be seen.
        files_ = root_ / "files";
        fs::create_directories(files_);
    }

    fs::path write(const std::string& name, const std::string& text) const
    {
        // Binary mode keeps "\n" as written, and an existing file is truncated. For example,
        // out.csv holding "old\n" is replaced whole.
        std::ofstream(files_ / name, std::ios::binary) << text;
        return files_ / name;
    }

    void set_cells(std::vector<CellEdit> edits)
    {
        // The edits go to the active sheet by both index and id. refresh_after_change updates the
        // grid so that later reads and exports see the new cells.
        ASSERT_TRUE(dispatch_action(app_.dispatch_state, doc_,
                                    make_set_cells_action(app_.view.active_sheet, sheet_id_at(app_.view, app_.view.active_sheet),
                                                          std::move(edits)))
                        .ok());
        refresh_after_change(app_, doc_);
    }

    // Starts a menu job (one without an operation) on the fixture's workbook.
    std::optional<std::string> start_job(InterchangeDirection direction, SpreadsheetFormat format,
                                         const fs::path& path)
    {
        // Returns std::nullopt when the job started, or the refusal text otherwise; the tests
        // below compare against both.
        return start_interchange_job(app_.interchange, app_.persistence.status_message, app_.view, doc_, direction,
                                     format, path, std::nullopt);
    }

    // Runs the update until the job's result was taken.
    void finish_job()
    {
        // The receiver is emptied once the result has been taken, whether that result was applied
        // or dropped.
        ASSERT_TRUE(poll_until(app_, doc_, [&] { return !app_.interchange.receiver; }));
    }

    // Every temporary these tests create has a name that starts with ".", so this lists exactly
    // the leftovers.
    std::vector<fs::path> temporaries() const { return files_starting(files_, "."); }

    // A result of the generation given, as if from a worker, with a real
    // temporary file.
    InterchangeResult export_result(std::uint64_t generation, const fs::path& destination)
    {
        // The file holds "x\n". When the result is accepted, the destination ends up with exactly
        // that text, which is how a test proves the file was moved.
        const fs::path temporary = write(".out.csv.varo-export-" + std::to_string(generation) + "-u.tmp", "x\n");
        InterchangeResult result;
        result.direction = InterchangeDirection::Export;
        result.generation = generation;
        result.path = destination;
        // The outcome carries the temporary's path. On acceptance it is moved to result.path; on a
        // drop it is deleted.
        result.outcome = InterchangePayload(ExportedFile(temporary));
        return result;
    }

    // Puts a running job in place whose result the test sends.
    InterchangeSender fake_job(std::uint64_t generation, InterchangeOrigin origin = std::nullopt)
    {
        // The test keeps the sender, and the app's poll reads the receiver. running holds the
        // generation the app accepts, so a result with a different generation counts as stale.
        auto [sender, receiver] = platform_threads::channel<InterchangeResult>();
        app_.interchange.receiver.emplace(std::move(receiver));
        app_.interchange.running = generation;
        app_.interchange.running_origin = origin;
        return std::move(sender);
    }

    ZellixApp app_;
    automerge::Document doc_;
    fs::path files_;
};

// Three rows of two columns make the 6 cells. The new sheet takes the file's stem as its name and
// becomes active at index 1.
TEST_F(Interchange, MenuImportOfCsvTypesCellsAndShowsTheNewSheet)
{
    const fs::path path = write("budget.csv", "Item,Cost\nTea,$5\nShare,12%\n");
    EXPECT_EQ(start_job(InterchangeDirection::Import, SpreadsheetFormat::Csv, path), std::nullopt);
    EXPECT_EQ(app_.persistence.status_message, "Importing .csv…");
    // The first job of a fresh app gets generation 1.
    EXPECT_EQ(app_.interchange.running, 1u);
    finish_job();
    EXPECT_EQ(app_.persistence.status_message, "Imported 6 cells from .csv budget.csv");
    EXPECT_EQ(app_.view.sheet_names, (std::vector<std::string>{"Sheet1", "budget"}));
    EXPECT_EQ(app_.view.active_sheet, 1u);
    // The text stays as it came; only its format is inferred.
    EXPECT_EQ(*app_.grid.raw_inputs->find({1, 1}), "$5");
    // {1, 1} is column 1, row 1, i.e. B2 holding "$5"; {1, 2} is B3 holding "12%".
    EXPECT_EQ(app_.grid.formats->find({1, 1})->kind, NumberFormatKind::Currency);
    EXPECT_EQ(*app_.grid.raw_inputs->find({1, 2}), "12%");
    EXPECT_FALSE(app_.interchange.running);
}

TEST_F(Interchange, ImportOfAWorkbookMakesItsLastSheetActive)
{
    // Both imports run on the same app and each adds sheets, so the checks below count from the
    // end of the sheet list.
    for (const auto& [file, format] :
         {std::pair{"cell_kinds.xlsx", SpreadsheetFormat::Xlsx}, std::pair{"cell_kinds.ods", SpreadsheetFormat::Ods}}) {
        SCOPED_TRACE(file);
        ASSERT_EQ(start_job(InterchangeDirection::Import, format, fixtures / file), std::nullopt);
        finish_job();
        EXPECT_TRUE(app_.persistence.status_message.starts_with("Imported ")) << app_.persistence.status_message;
        // The imported workbook's last sheet is active, and "Kinds" is the sheet just before it.
        ASSERT_EQ(app_.view.active_sheet + 1, app_.view.sheet_names.size());
        ASSERT_EQ(app_.view.sheet_names[app_.view.active_sheet - 1], "Kinds");
        // A formula keeps its text; its value is computed here.
        DocumentChanges changes{app_, doc_};
        // The grid reads only the active sheet, so Kinds must be selected before its cells are
        // inspected.
        select_sheet(app_.grid, app_.view, changes, app_.view.active_sheet - 1);
        ASSERT_NE(app_.grid.raw_inputs->find({0, 3}), nullptr);
        EXPECT_EQ(*app_.grid.raw_inputs->find({0, 3}), "=A1+B1");
        EXPECT_EQ(shown(app_, "A4"), "30");
    }
}

TEST_F(Interchange, MenuExportWritesTheDestinationAndLeavesNoTemporaryFile)
{
    // Edits are {text, column, row}. A1 is 5 and B1 is =A1*2, so the export writes the values
    // "5,10", not the formula.
    set_cells({{"5", 0, 0, std::nullopt}, {"=A1*2", 1, 0, std::nullopt}});
    const fs::path destination = write("out.csv", "old\n");
    ASSERT_EQ(start_job(InterchangeDirection::Export, SpreadsheetFormat::Csv, destination), std::nullopt);
    EXPECT_EQ(app_.persistence.status_message, "Exporting .csv…");
    finish_job();
    EXPECT_EQ(app_.persistence.status_message, "Exported .csv to out.csv");
    EXPECT_EQ(persistence_test::read_file(destination), "5,10\n");
    // The worker's temporary was moved onto out.csv, not copied, so none is left behind.
    EXPECT_TRUE(temporaries().empty());
}

TEST_F(Interchange, OneJobAtATimeAndFailuresReported)
{
    const fs::path path = write("a.csv", "1\n");
    ASSERT_EQ(start_job(InterchangeDirection::Import, SpreadsheetFormat::Csv, path), std::nullopt);
    // Cancelled or not, a job counts until it answers.
    app_.interchange.cancelled = app_.interchange.running;
    EXPECT_EQ(start_job(InterchangeDirection::Export, SpreadsheetFormat::Ods, path),
              "a spreadsheet import or export is already in progress");
    finish_job();
    // Taking the cancelled job's result clears the mark and throws away the import.
    EXPECT_FALSE(app_.interchange.cancelled);
    EXPECT_EQ(app_.view.sheet_names.size(), 1u); // the cancelled import was dropped

    // A missing file does not stop the job from starting; the failure only shows in the status
    // once the result comes back.
    ASSERT_EQ(start_job(InterchangeDirection::Import, SpreadsheetFormat::Csv, files_ / "missing.csv"), std::nullopt);
    finish_job();
    EXPECT_EQ(app_.persistence.status_message, "Spreadsheet operation failed: cannot inspect missing.csv: No such file or directory");

    // At the maximum value no new generation can be handed out, so the start is refused before any
    // work begins.
    app_.interchange.generation = std::numeric_limits<std::uint64_t>::max();
    EXPECT_EQ(start_job(InterchangeDirection::Import, SpreadsheetFormat::Csv, path),
              "spreadsheet operation generation is exhausted; restart Zellix");
}

TEST_F(Interchange, StaleCancelledAndOrphanedResultsAreDroppedWithTheirFiles)
{
    const fs::path destination = files_ / "out.csv";
    // Each case drops a generation-7 result for its own reason. stale: running is 8. cancelled: 7
    // is marked cancelled. operation ended: the job's operation {1, 2} is not the current {3, 4}.
    // operation gone: no operation is running.
    struct Case {
        const char* name;
        std::uint64_t running;
        std::optional<std::uint64_t> cancelled;
        InterchangeOrigin origin;
        std::optional<op::OperationId> lifecycle;
    };
    const op::OperationId ended{1, 2};
    const op::OperationId current{3, 4};
    const Case cases[] = {
        {"stale", 8, std::nullopt, std::nullopt, std::nullopt},
        {"cancelled", 7, 7, std::nullopt, std::nullopt},
        {"operation ended", 7, std::nullopt, ended, current},
        {"operation gone", 7, std::nullopt, ended, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A marker value, so any status the poll sets would show up.
        app_.persistence.status_message = "unchanged";
        app_.interchange.cancelled = c.cancelled;
        app_.operations.lifecycle_operation = c.lifecycle;
        InterchangeSender sender = fake_job(c.running, c.origin);
        ASSERT_TRUE(sender.send(export_result(7, destination)));
        ASSERT_EQ(temporaries().size(), 1u);
        // A single poll must take the result and drop it.
        app_.poll(doc_);
        EXPECT_FALSE(app_.interchange.receiver);
        EXPECT_FALSE(app_.interchange.running);
        EXPECT_FALSE(app_.interchange.cancelled);
        EXPECT_TRUE(temporaries().empty());
        EXPECT_FALSE(fs::exists(destination));
        EXPECT_EQ(app_.persistence.status_message, "unchanged");
        EXPECT_EQ(app_.interchange.staged.state, StagedState::None);
        EXPECT_FALSE(app_.operations.operation_outcome);
        // Dropping a result never ends or replaces the running operation.
        EXPECT_EQ(app_.operations.lifecycle_operation, c.lifecycle);
    }
}

TEST_F(Interchange, AMenuJobIsAppliedAtOnceEvenWhileAnOperationRuns)
{
    // A menu job has no origin, so its result is applied at once, and the operation is neither
    // staged for nor ended.
    const op::OperationId operation{5, 6};
    app_.operations.lifecycle_operation = operation;
    const fs::path destination = files_ / "out.csv";
    InterchangeSender sender = fake_job(3);
    ASSERT_TRUE(sender.send(export_result(3, destination)));
    app_.poll(doc_);
    EXPECT_EQ(app_.persistence.status_message, "Exported .csv to out.csv");
    EXPECT_EQ(persistence_test::read_file(destination), "x\n");
    EXPECT_EQ(app_.interchange.staged.state, StagedState::None);
    EXPECT_EQ(app_.operations.lifecycle_operation, operation);
    EXPECT_FALSE(app_.operations.operation_outcome);
}

TEST_F(Interchange, AnOperationsJobIsStagedForItsCommitOrEndsItOnFailure)
{
    const op::OperationId operation{5, 6};
    app_.operations.lifecycle_operation = operation;
    const fs::path destination = files_ / "out.csv";
    // This job belongs to the running operation, so its result waits for that operation's commit.
    InterchangeSender sender = fake_job(3, operation);
    ASSERT_TRUE(sender.send(export_result(3, destination)));
    app_.poll(doc_);
    EXPECT_EQ(app_.persistence.status_message, "Spreadsheet export is ready to save");
    EXPECT_EQ(app_.interchange.staged.state, StagedState::ExportReady);
    EXPECT_EQ(app_.interchange.staged.generation, 3u);
    EXPECT_EQ(app_.interchange.staged.path, destination);
    // Until the commit the destination stays untouched and the temporary stays in place.
    EXPECT_FALSE(fs::exists(destination));
    EXPECT_EQ(temporaries().size(), 1u);
    // Emptied without a commit, the staged file goes.
    app_.interchange.staged = StagedInterchangeResult{};
    EXPECT_TRUE(temporaries().empty());

    InterchangeSender failing = fake_job(4, operation);
    InterchangeResult failure;
    failure.generation = 4;
    failure.format = SpreadsheetFormat::Ods;
    failure.outcome = unexpected(std::string("disk full"));
    ASSERT_TRUE(failing.send(std::move(failure)));
    // The commit request is pending when the failure arrives. Both it and the operation are ended,
    // with the failure recorded as the outcome code "zellix.io_failed".
    app_.operations.commit_request = operation;
    app_.poll(doc_);
    EXPECT_EQ(app_.persistence.status_message, "Spreadsheet .ods operation failed: disk full");
    EXPECT_FALSE(app_.operations.lifecycle_operation);
    EXPECT_FALSE(app_.operations.commit_request);
    EXPECT_EQ(app_.operations.operation_outcome,
              (op::OperationOutcome{operation, op::Failed{"zellix.io_failed", "Spreadsheet .ods operation failed: disk full"}}));
}

TEST_F(Interchange, AWorkerGoneWithoutAnswerIsReported)
{
    const op::OperationId operation{5, 6};
    app_.operations.lifecycle_operation = operation;
    { InterchangeSender dropped = fake_job(2, operation); }
    app_.poll(doc_);
    EXPECT_EQ(app_.persistence.status_message, "Spreadsheet worker disconnected");
    EXPECT_FALSE(app_.interchange.running);
    EXPECT_EQ(app_.operations.operation_outcome,
              (op::OperationOutcome{operation, op::Failed{"zellix.io_failed", "Spreadsheet worker disconnected"}}));
}

TEST_F(Interchange, AnImportAboveTheCellLimitChangesNothing)
{
    // 1 cell here plus 256 × 256 = 65,536 below makes 65,537, one over the limit.
    SheetTable first("A", 1, 1);
    SheetTable second("B", 256, 256);
    for (std::uint32_t row = 0; row < 256; ++row) {
        for (std::uint32_t col = 0; col < 256; ++col) {
            second.put_cell(col, row, TableCell{"1", std::nullopt, NumberFormat::general()});
        }
    }
    // 1 + 65,536 cells; 65,536 alone import (the import benchmark's workload).
    const Heads before = doc_.heads();
    first.put_cell(0, 0, TableCell{"1", std::nullopt, NumberFormat::general()});
    DocumentChanges changes{app_, doc_};
    auto refused = apply_imported_workbook(app_.view, app_.dispatch_state, changes, {first, second});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "the workbook contains more than 65536 populated cells");
    EXPECT_EQ(doc_.heads(), before);
}

TEST_F(Interchange, FinishingAnExportThatCannotMoveRemovesTheFile)
{
    const fs::path temporary = write(".t.tmp", "x");
    // "/" has no parent directory, so the export is refused, and the temporary is still removed.
    EXPECT_EQ(finish_export(temporary, "/"), "export destination has no parent directory");
    EXPECT_FALSE(fs::exists(temporary));
    write(".t.tmp", "x");
    fs::create_directory(files_ / "folder");
    write("folder/inside", "");
    // The destination is a directory, so an error comes back. The temporary goes, and the
    // directory's own file survives.
    EXPECT_TRUE(finish_export(temporary, files_ / "folder").has_value());
    EXPECT_FALSE(fs::exists(temporary));
    EXPECT_TRUE(fs::exists(files_ / "folder" / "inside"));
}

} // namespace
} // namespace zellix
