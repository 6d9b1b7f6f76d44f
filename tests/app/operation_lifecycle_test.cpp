// The platform's three operation entries: operations applied at once,
// imports and exports started under the lifecycle, and their polling,
// commit and cancellation, with real files and the interchange worker.
#include "app/operation_lifecycle.hpp"

#include "actions/action_builders.hpp"
#include "actions/action_encoding.hpp"
#include "app/interchange_steps.hpp"
#include "app/file_chooser.hpp"
#include "app/sheet_selection.hpp"
#include "app_test_support.hpp"
#include "actions/operation_json.hpp"
#include "interchange/interchange_job.hpp"

#include <gtest/gtest.h>

namespace zellix {
namespace {

using namespace app_test;
namespace op = varo_ui::operation;
using O = ZellixOperation;

// The interchange fixture folder, found through the source tree.
const fs::path fixtures = fs::path(ZELLIX_SOURCE_DIR) / "tests/interchange/fixtures/import";

// Encodes under the zellix operation kind. value() throws if encoding fails.
EncodedAction encoded(const ZellixOperation& operation)
{
    return encode_operation(zellix_operation_kind, operation).value();
}

// Builds an encoded action with any kind and raw JSON bytes. It reaches payloads encode_operation
// would not produce: foreign kinds and malformed or unknown JSON.
EncodedAction raw(std::string kind, const std::string& json)
{
    return EncodedAction{std::move(kind), std::vector<std::uint8_t>(json.begin(), json.end())};
}

// Reduces an outcome to one string, either the failure id or a marker, so one comparison reports
// both a missing outcome and a wrong result.
std::string failure_id(const std::optional<op::OperationOutcome>& outcome)
{
    if (!outcome) {
        return "no outcome";
    }
    const auto* failed = std::get_if<op::Failed>(&outcome->result);
    return failed ? failed->id : "not failed";
}

// Sets up a document, with a session-bus address whose socket is never created, holding A1=5,
// B1=A1*2 (so 10) and C7="note" on sheet 0. The tests drive the app's three operation entries
// against it.
class Lifecycle : public PrivateFolders {
protected:
    void SetUp() override
    {
        PrivateFolders::SetUp();
        // No session bus: a file chooser fails at once instead of showing.
        bus_.emplace("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (root_ / "no-bus").string());
        ASSERT_TRUE(poll_until_settled(app_, doc_));
        files_ = root_ / "files";
        fs::create_directories(files_);
        sheet_ = sheet_id_at(app_.view, 0);
        // Each entry is text, column, row. "note" at column 2, row 6 is C7, the cell RevealCell
        // finds. B1's value 10 is what the export tests read back.
        ASSERT_TRUE(dispatch_action(app_.dispatch_state, doc_,
                                    make_set_cells_action(0, sheet_, {{"5", 0, 0, std::nullopt},
                                                                      {"=A1*2", 1, 0, std::nullopt},
                                                                      {"note", 2, 6, std::nullopt}}))
                        .ok());
        refresh_after_change(app_, doc_);
    }
    void TearDown() override
    {
        // The bus variable is restored before the base folders are torn down.
        bus_.reset();
        PrivateFolders::TearDown();
    }

    fs::path write(const std::string& name, const std::string& text) const
    {
        std::ofstream(files_ / name, std::ios::binary) << text;
        return files_ / name;
    }

    // Export temporaries start with "." (see exported below). The tests use this list to check
    // that no temporary stays behind.
    std::vector<fs::path> temporaries() const { return files_starting(files_, "."); }

    op::StartResult start(op::OperationId id, const ZellixOperation& operation,
                          op::OperationClass operation_class = op::OperationClass::effect)
    {
        return app_.start_file_operation(doc_, id, operation_class, encoded(operation));
    }

    // Updates and polls the operation as the platform does, until it ends.
    std::optional<op::OperationOutcome> run_to_outcome(op::OperationId id)
    {
        std::optional<op::OperationOutcome> outcome;
        poll_until(app_, doc_, [&] {
            outcome = app_.poll_operation(id, false);
            return outcome.has_value();
        });
        return outcome;
    }

    // Updates until the running job's result has been taken.
    void finish_job()
    {
        // The receiver is released once the job's result has been taken.
        ASSERT_TRUE(poll_until(app_, doc_, [&] { return !app_.interchange.receiver; }));
    }

    // Declared before app_ and doc_, so the bus variable outlives both.
    std::optional<persistence_test::ScopedEnv> bus_;
    ZellixApp app_;
    automerge::Document doc_;
    fs::path files_;
    std::string sheet_;
};

TEST_F(Lifecycle, ApplyOperationOverEveryVariant)
{
    const std::string path = (files_ / "x").string();
    // Operations that carry a path are refused here; they run only through start_file_operation.
    const std::string lifecycle_only = "direct spreadsheet I/O requires lifecycle dispatch";
    struct Case {
        ZellixOperation operation;
        op::ApplyResult expected;
        std::optional<PickKind> chooser; // the chooser it opens
        std::string status;               // the status it leaves, when it sets one
    };
    // GoToCell trims spaces and ignores case ("c7" gives C7), takes the first cell of a range, and
    // keeps $ signs while ignoring trailing words. It rejects sheet-qualified, out-of-range and
    // empty references with a status, yet still answers Handled. RevealCell for D7 (3, 6) fails
    // because only C7 holds a value.
    const std::vector<Case> cases{
        {O::ImportCsv{path}, op::OperationError{lifecycle_only}, {}, {}},
        {O::ImportXlsx{path}, op::OperationError{lifecycle_only}, {}, {}},
        {O::ImportOds{path}, op::OperationError{lifecycle_only}, {}, {}},
        {O::ExportCsv{path}, op::OperationError{lifecycle_only}, {}, {}},
        {O::ExportXlsx{path}, op::OperationError{lifecycle_only}, {}, {}},
        {O::ExportOds{path}, op::OperationError{lifecycle_only}, {}, {}},
        {O::ImportCsv{}, op::Handled{}, PickKind::Import, "Choose a .csv file to import…"},
        {O::ImportXlsx{}, op::Handled{}, PickKind::Import, "Choose a .xlsx file to import…"},
        {O::ImportOds{}, op::Handled{}, PickKind::Import, "Choose a .ods file to import…"},
        {O::ExportCsv{}, op::Handled{}, PickKind::Export, "Choose where to save…"},
        {O::ExportXlsx{}, op::Handled{}, PickKind::Export, "Choose where to save…"},
        {O::ExportOds{}, op::Handled{}, PickKind::Export, "Choose where to save…"},
        {O::OpenCommandPalette{}, op::Handled{}, {}, {}},
        {O::GoToCell{" c7 "}, op::Handled{}, {}, "Jumped to C7"},
        {O::GoToCell{"b2:C9"}, op::Handled{}, {}, "Jumped to B2"},
        {O::GoToCell{" $d$4 here"}, op::Handled{}, {}, "Jumped to $D$4"},
        {O::GoToCell{" Sheet1!A1 "}, op::Handled{}, {}, "'Sheet1!A1' is not a valid cell reference"},
        {O::GoToCell{"XFE1"}, op::Handled{}, {}, "'XFE1' is not a valid cell reference"},
        {O::GoToCell{"A1048577"}, op::Handled{}, {}, "'A1048577' is not a valid cell reference"},
        {O::GoToCell{""}, op::Handled{}, {}, "'' is not a valid cell reference"},
        {O::ToggleFormulaView{}, op::Handled{}, {}, {}},
        {O::RevealSheet{sheet_}, op::Handled{}, {}, {}},
        {O::RevealSheet{"gone"}, op::OperationError{"sheet no longer exists"}, {}, {}},
        {O::RevealCell{sheet_, 2, 6}, op::Handled{}, {}, {}},
        {O::RevealCell{sheet_, 3, 6}, op::OperationError{"cell no longer exists"}, {}, {}},
        {O::RevealCell{"gone", 2, 6}, op::OperationError{"cell no longer exists"}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(write_operation_json(c.operation));
        // The state is reset for each row, so a chooser, reveal or palette seen belongs to that
        // row. "before" shows when a row leaves the status alone.
        app_.operations.pending_pick.reset();
        app_.operations.pending_reveal.reset();
        app_.chrome.palette.close();
        app_.persistence.status_message = "before";
        // True for the variants that have a path member, the file operations. They are sent as
        // effect and the rest as view, matching the class checks of the next test.
        const bool file = std::visit(
            [](const auto& o) { return requires { o.path; }; }, c.operation.value);
        const op::ApplyResult result = app_.apply_operation(
            doc_, file ? op::OperationClass::effect : op::OperationClass::view, encoded(c.operation));
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(app_.operations.pending_pick ? std::optional(app_.operations.pending_pick->kind) : std::nullopt, c.chooser);
        if (!c.status.empty()) {
            EXPECT_EQ(app_.persistence.status_message, c.status);
        }
        // Nothing applied at once runs under the lifecycle.
        EXPECT_FALSE(app_.operations.lifecycle_operation);
    }
    // The effects of the view operations, each after its own row.
    EXPECT_EQ(app_.apply_operation(doc_, op::OperationClass::view, encoded(O::GoToCell{"b2:C9"})),
              op::ApplyResult{op::Handled{}});
    // GoToCell "b2:C9" selects B2, column 1, row 1. The invalid reference after it leaves that
    // selection in place.
    EXPECT_EQ(app_.grid.current_range, SelectionRange::cell(1, 1));
    app_.apply_operation(doc_, op::OperationClass::view, encoded(O::GoToCell{"Sheet1!A1"}));
    EXPECT_EQ(app_.grid.current_range, SelectionRange::cell(1, 1));
    app_.apply_operation(doc_, op::OperationClass::view, encoded(O::OpenCommandPalette{}));
    EXPECT_TRUE(app_.chrome.palette.is_open());
    // A reveal is only recorded as pending_reveal, holding the sheet and C7.
    app_.apply_operation(doc_, op::OperationClass::view, encoded(O::RevealCell{sheet_, 2, 6}));
    ASSERT_TRUE(app_.operations.pending_reveal);
    EXPECT_EQ(app_.operations.pending_reveal->sheet_id, sheet_);
    EXPECT_EQ(app_.operations.pending_reveal->cell, (CellAddress{2, 6}));
    app_.operations.pending_reveal.reset();
    app_.operations.pending_pick.reset();
}

// A document class, or a kind other than zellix.operation, gives NotHandled. Unknown JSON under
// the zellix kind gives an error with a message. A class that does not match the operation gives
// an error in either direction.
TEST_F(Lifecycle, ApplyOperationRefusesWhatIsNotItsOwn)
{
    // The document class and foreign kinds are someone else's.
    EXPECT_EQ(app_.apply_operation(doc_, op::OperationClass::document, encoded(O::ToggleFormulaView{})),
              op::ApplyResult{op::NotHandled{}});
    EXPECT_EQ(app_.apply_operation(doc_, op::OperationClass::view, raw("other.operation", "\"ToggleFormulaView\"")),
              op::ApplyResult{op::NotHandled{}});
    const auto bad = app_.apply_operation(doc_, op::OperationClass::view, raw("zellix.operation", "{\"Nope\":1}"));
    ASSERT_TRUE(std::holds_alternative<op::OperationError>(bad));
    EXPECT_FALSE(std::get<op::OperationError>(bad).message.empty());
    EXPECT_EQ(app_.apply_operation(doc_, op::OperationClass::view, encoded(O::ImportCsv{})),
              op::ApplyResult{op::OperationError{"operation kind View does not match zellix operation kind Effect"}});
    EXPECT_EQ(app_.apply_operation(doc_, op::OperationClass::effect, encoded(O::GoToCell{"A1"})),
              op::ApplyResult{op::OperationError{"operation kind Effect does not match zellix operation kind View"}});
    EXPECT_FALSE(app_.operations.pending_pick);
}

TEST_F(Lifecycle, StartFileOperationAnswersAndRefusals)
{
    const op::OperationId id{7, 1};
    const std::string busy = "a spreadsheet import or export is already in progress";
    const ZellixOperation export_xlsx = O::ExportXlsx{(files_ / "out.xlsx").string()};

    // A foreign kind gives NotHandled and malformed JSON is refused. View operations are applied
    // at once and give Finished ("d5" selects column 3, row 4) or are refused with the apply
    // error.
    EXPECT_EQ(app_.start_file_operation(doc_, id, op::OperationClass::effect, raw("other", "{}")),
              op::StartResult{op::NotHandled{}});
    const auto bad = app_.start_file_operation(doc_, id, op::OperationClass::effect, raw("zellix.operation", "["));
    ASSERT_TRUE(std::holds_alternative<op::Refused>(bad));
    EXPECT_EQ(start(id, O::ImportOds{}, op::OperationClass::view),
              op::StartResult{op::Refused{"operation kind View does not match zellix operation kind Effect"}});
    // View operations are applied at once.
    EXPECT_EQ(start(id, O::GoToCell{"d5"}, op::OperationClass::view), op::StartResult{op::Finished{}});
    EXPECT_EQ(app_.grid.current_range, SelectionRange::cell(3, 4));
    EXPECT_EQ(start(id, O::RevealSheet{"gone"}, op::OperationClass::view),
              op::StartResult{op::Refused{"sheet no longer exists"}});

    // Refused while anything of another import or export is under way.
    struct Busy {
        const char* what;
        std::function<void(ZellixApp&)> set;
    };
    // Each state alone refuses both an export with a path and an import without one. The loop
    // clears all six after each row so no state leaks into the next.
    const std::vector<Busy> states{
        {"request queued", [&](ZellixApp& a) { a.operations.pending_file_request = PendingFileRequest{{1, 1}, O::ImportCsv{}}; }},
        {"receiver held",
         [](ZellixApp& a) { a.interchange.receiver.emplace(platform_threads::channel<InterchangeResult>().second); }},
        {"job running", [](ZellixApp& a) { a.interchange.running = 3; }},
        {"operation running", [](ZellixApp& a) { a.operations.lifecycle_operation = op::OperationId{1, 1}; }},
        {"outcome waiting",
         [](ZellixApp& a) { a.operations.operation_outcome = op::OperationOutcome{{1, 1}, op::Succeeded{}}; }},
        {"chooser open", [](ZellixApp& a) { start_import_picker(a.operations, a.persistence.status_message, SpreadsheetFormat::Csv); }},
    };
    for (const Busy& state : states) {
        SCOPED_TRACE(state.what);
        state.set(app_);
        EXPECT_EQ(start(id, export_xlsx), op::StartResult{op::Refused{busy}});
        EXPECT_EQ(start(id, O::ImportCsv{}), op::StartResult{op::Refused{busy}});
        app_.operations.pending_file_request.reset();
        app_.interchange.receiver.reset();
        app_.interchange.running.reset();
        app_.operations.lifecycle_operation.reset();
        app_.operations.operation_outcome.reset();
        app_.operations.pending_pick.reset();
    }

    // With a path: queued for the next update. A second one is refused.
    EXPECT_EQ(start(id, export_xlsx), op::StartResult{op::Running{}});
    ASSERT_TRUE(app_.operations.pending_file_request);
    EXPECT_EQ(app_.operations.pending_file_request->id, id);
    EXPECT_EQ(app_.operations.pending_file_request->operation, export_xlsx);
    EXPECT_FALSE(app_.interchange.running);
    EXPECT_EQ(start(op::OperationId{7, 2}, export_xlsx), op::StartResult{op::Refused{busy}});
    // The job starts in the next update.
    app_.poll(doc_);
    EXPECT_FALSE(app_.operations.pending_file_request);
    EXPECT_EQ(app_.operations.lifecycle_operation, id);
    EXPECT_EQ(app_.interchange.running_origin, id);
    const auto outcome = run_to_outcome(id);
    EXPECT_EQ(outcome, (op::OperationOutcome{id, op::Succeeded{}}));
    EXPECT_TRUE(fs::exists(files_ / "out.xlsx"));
}

TEST_F(Lifecycle, WithoutAPathTheChooserServesTheOperation)
{
    const op::OperationId id{8, 1};
    // Without a path, the chooser serves the operation: the pick carries the operation as its
    // origin, and the operation counts as running at once.
    EXPECT_EQ(start(id, O::ExportCsv{}), op::StartResult{op::Running{}});
    ASSERT_TRUE(app_.operations.pending_pick);
    EXPECT_EQ(app_.operations.pending_pick->origin, id);
    EXPECT_EQ(app_.operations.lifecycle_operation, id);
    // Without a session bus the chooser cannot show.
    const auto outcome = run_to_outcome(id);
    // After the failure is handed over, the operation and its outcome are both cleared.
    EXPECT_EQ(failure_id(outcome), "zellix.portal_failed");
    EXPECT_FALSE(app_.operations.lifecycle_operation);
    EXPECT_FALSE(app_.operations.operation_outcome);
}

TEST_F(Lifecycle, ImportAndExportThroughTheEntriesWithRealFiles)
{
    std::uint64_t next = 1;
    // Operation ids run {9, 1}, {9, 2} and so on in call order, so succeeded(n) names the nth run.
    const auto run = [&](const ZellixOperation& operation) {
        const op::OperationId id{9, next++};
        EXPECT_EQ(start(id, operation), op::StartResult{op::Running{}});
        return run_to_outcome(id);
    };
    const auto succeeded = [&](std::uint64_t n) { return op::OperationOutcome{{9, n}, op::Succeeded{}}; };

    const fs::path csv = write("people.csv", "name,age\nAda,36\n");
    // Two rows of two fields give 4 cells. The new sheet takes the file's stem, "people", and is
    // appended last.
    EXPECT_EQ(run(O::ImportCsv{csv.string()}), succeeded(1));
    EXPECT_EQ(app_.persistence.status_message, "Imported 4 cells from .csv people.csv");
    EXPECT_EQ(app_.view.sheet_names.back(), "people");
    EXPECT_EQ(run(O::ImportXlsx{(fixtures / "cell_kinds.xlsx").string()}), succeeded(2));
    EXPECT_TRUE(app_.persistence.status_message.starts_with("Imported ")) << app_.persistence.status_message;
    EXPECT_TRUE(app_.persistence.status_message.ends_with(" cells from .xlsx cell_kinds.xlsx")) << app_.persistence.status_message;
    EXPECT_EQ(run(O::ImportOds{(fixtures / "cell_kinds.ods").string()}), succeeded(3));
    EXPECT_TRUE(app_.persistence.status_message.ends_with(" cells from .ods cell_kinds.ods")) << app_.persistence.status_message;
    // Each fixture brings a sheet named Kinds, and both imports keep the name, so it appears
    // twice.
    EXPECT_EQ(std::count(app_.view.sheet_names.begin(), app_.view.sheet_names.end(), "Kinds"), 2);

    // The exports, read back by the importer.
    DocumentChanges changes{app_, doc_};
    // Sheet 0 is selected again. The CSV export's B1 below reads 10, so the CSV carries this
    // sheet; the workbook checks read their first sheet, which is also sheet 0.
    select_sheet(app_.grid, app_.view, changes, 0);
    const std::vector<std::pair<ZellixOperation, SpreadsheetFormat>> exports{
        {O::ExportCsv{(files_ / "out.csv").string()}, SpreadsheetFormat::Csv},
        {O::ExportXlsx{(files_ / "out.xlsx").string()}, SpreadsheetFormat::Xlsx},
        {O::ExportOds{(files_ / "out.ods").string()}, SpreadsheetFormat::Ods},
    };
    for (const auto& [operation, format] : exports) {
        const std::string extension(spreadsheet_format_extension(format));
        SCOPED_TRACE(extension);
        // n is taken before run() advances next.
        const std::uint64_t n = next;
        EXPECT_EQ(run(operation), succeeded(n));
        EXPECT_EQ(app_.persistence.status_message, "Exported ." + extension + " to out." + extension);
        const auto tables = import_workbook(files_ / ("out." + extension), format);
        ASSERT_TRUE(tables) << tables.error();
        ASSERT_FALSE(tables->empty());
        const TableCell& b1 = tables->front().cell(1, 0);
        // CSV carries the value; the workbooks carry the formula too.
        EXPECT_EQ(b1.text, std::optional<std::string>("10"));
    }
    // Each export's temporary file has been renamed or removed.
    EXPECT_TRUE(temporaries().empty());
}

TEST_F(Lifecycle, FailuresEndWithTheirIdsAndLeaveTheDestination)
{
    // An import that cannot be read: the workbook keeps its sheets.
    const op::OperationId missing{10, 1};
    ASSERT_EQ(start(missing, O::ImportXlsx{(files_ / "missing.xlsx").string()}), op::StartResult{op::Running{}});
    // The missing file fails in the job. Only the setup's sheet remains, and the status names the
    // format.
    EXPECT_EQ(failure_id(run_to_outcome(missing)), "zellix.io_failed");
    EXPECT_EQ(app_.view.sheet_names.size(), 1u);
    EXPECT_TRUE(app_.persistence.status_message.starts_with("Spreadsheet .xlsx operation failed: ")) << app_.persistence.status_message;

    // An export whose destination cannot be replaced (a folder holding a
    // file): it fails at the commit, the folder keeps its file and no
    // temporary file stays.
    const fs::path destination = files_ / "taken.csv";
    fs::create_directories(destination);
    std::ofstream(destination / "keep") << "kept";
    const op::OperationId taken{10, 2};
    ASSERT_EQ(start(taken, O::ExportCsv{destination.string()}), op::StartResult{op::Running{}});
    const auto outcome = run_to_outcome(taken);
    // This failure comes at the commit, after the job wrote its temporary file. Its status carries
    // no format, unlike the read failure above.
    EXPECT_EQ(failure_id(outcome), "zellix.io_failed");
    EXPECT_TRUE(app_.persistence.status_message.starts_with("Spreadsheet operation failed: ")) << app_.persistence.status_message;
    EXPECT_EQ(persistence_test::read_file(destination / "keep"), "kept");
    EXPECT_TRUE(temporaries().empty());

    // A job that cannot start fails in the update that would start it.
    const op::OperationId exhausted{10, 3};
    // With the generation at its largest value, the job cannot take a new generation. The start is
    // still accepted because it only queues the request; the update that would start the job fails
    // it instead. The file a.csv is never read.
    app_.interchange.generation = std::numeric_limits<std::uint64_t>::max();
    ASSERT_EQ(start(exhausted, O::ImportCsv{(files_ / "a.csv").string()}), op::StartResult{op::Running{}});
    app_.poll(doc_);
    EXPECT_EQ(app_.persistence.status_message,
              "Spreadsheet operation failed: spreadsheet operation generation is exhausted; restart Zellix");
    EXPECT_EQ(app_.poll_operation(exhausted, false),
              (op::OperationOutcome{exhausted, op::Failed{"zellix.io_failed", app_.persistence.status_message}}));
}

// The lifecycle's states with a job whose result the test sends.
class LifecycleStates : public Lifecycle {
protected:
    // Starts the operation with a path (unless queued already) and runs the
    // update that starts its job, then puts a job in place whose answer the
    // test sends instead.
    InterchangeSender running(op::OperationId id, const fs::path& destination)
    {
        // A request already queued is reused, since a second start would be refused as busy.
        if (!app_.operations.pending_file_request) {
            EXPECT_EQ(start(id, O::ExportCsv{destination.string()}), op::StartResult{op::Running{}});
        }
        app_.poll(doc_);
        finish_job();
        app_.interchange.staged = {};
        app_.operations.lifecycle_operation = id;
        app_.operations.operation_outcome.reset();
        auto [sender, receiver] = platform_threads::channel<InterchangeResult>();
        app_.interchange.receiver.emplace(std::move(receiver));
        app_.interchange.running = ++app_.interchange.generation;
        app_.interchange.running_origin = id;
        return std::move(sender);
    }

    // An export's finished temporary file of the running job.
    InterchangeResult exported(const fs::path& destination)
    {
        // The temporary file is named after the running generation and starts with ".", so
        // temporaries() sees it. Its content "new\n" shows whether a commit replaced the
        // destination.
        const std::uint64_t generation = *app_.interchange.running;
        const fs::path temporary = write(".out.csv.varo-export-" + std::to_string(generation) + "-u.tmp", "new\n");
        InterchangeResult result;
        result.direction = InterchangeDirection::Export;
        result.generation = generation;
        result.path = destination;
        result.outcome = InterchangePayload(ExportedFile(temporary));
        return result;
    }

    const std::string cancelled_text = "spreadsheet operation cancelled before it changed data or files";
};

TEST_F(LifecycleStates, PendingRunningStagedAndCommitted)
{
    const op::OperationId id{20, 1};
    const fs::path destination = write("out.csv", "old\n");

    // Queued: nothing to commit yet.
    ASSERT_EQ(start(id, O::ExportCsv{destination.string()}), op::StartResult{op::Running{}});
    // While queued, poll_operation neither returns an outcome nor asks for a commit.
    EXPECT_EQ(app_.poll_operation(id, false), std::nullopt);
    EXPECT_FALSE(app_.operations.commit_request);

    InterchangeSender sender = running(id, destination);
    // Running: the commit asked for finds nothing staged and waits.
    EXPECT_EQ(app_.poll_operation(id, false), std::nullopt);
    // Running: the commit request is recorded. The next update finds nothing staged, drops the
    // request, and leaves the operation running.
    EXPECT_EQ(app_.operations.commit_request, id);
    app_.poll(doc_);
    EXPECT_FALSE(app_.operations.commit_request);
    EXPECT_EQ(app_.operations.lifecycle_operation, id);
    EXPECT_FALSE(app_.operations.operation_outcome);

    // Staged: the destination is untouched until the commit.
    ASSERT_TRUE(sender.send(exported(destination)));
    app_.poll(doc_);
    EXPECT_EQ(app_.interchange.staged.state, StagedState::ExportReady);
    EXPECT_EQ(app_.persistence.status_message, "Spreadsheet export is ready to save");
    // Staged exports do not touch the destination before the commit.
    EXPECT_EQ(persistence_test::read_file(destination), "old\n");
    // Polling for another operation changes nothing; nor does its cancel.
    EXPECT_EQ(app_.poll_operation(op::OperationId{20, 9}, true), std::nullopt);
    EXPECT_EQ(app_.operations.lifecycle_operation, id);
    EXPECT_FALSE(app_.operations.commit_request);

    // The commit is asked for here and done in the next update, which replaces the destination
    // with the temporary file's content.
    EXPECT_EQ(app_.poll_operation(id, false), std::nullopt);
    app_.poll(doc_);
    EXPECT_EQ(persistence_test::read_file(destination), "new\n");
    EXPECT_EQ(app_.persistence.status_message, "Exported .csv to out.csv");
    // Committed: the outcome is handed over once.
    EXPECT_EQ(app_.poll_operation(id, false), (op::OperationOutcome{id, op::Succeeded{}}));
    EXPECT_EQ(app_.poll_operation(id, false), std::nullopt);
    EXPECT_FALSE(app_.operations.lifecycle_operation);
    EXPECT_TRUE(temporaries().empty());
}

TEST_F(LifecycleStates, AFailedJobEndsTheOperation)
{
    const op::OperationId id{21, 1};
    InterchangeSender sender = running(id, files_ / "out.csv");
    InterchangeResult failed;
    // The failure carries the running generation, so it is taken as this job's. The status names
    // .csv, the running export's format.
    failed.generation = *app_.interchange.running;
    failed.outcome = unexpected(std::string("disk full"));
    ASSERT_TRUE(sender.send(std::move(failed)));
    app_.poll(doc_);
    EXPECT_EQ(app_.poll_operation(id, false),
              (op::OperationOutcome{id, op::Failed{"zellix.io_failed", "Spreadsheet .csv operation failed: disk full"}}));
}

TEST_F(LifecycleStates, CancelledWhileQueuedRunningOrStaged)
{
    const fs::path destination = write("out.csv", "old\n");

    // Queued: the request goes.
    const op::OperationId queued{22, 1};
    ASSERT_EQ(start(queued, O::ExportCsv{destination.string()}), op::StartResult{op::Running{}});
    // Cancelling a queued request answers at once and removes it. The next update starts nothing.
    EXPECT_EQ(app_.poll_operation(queued, true), (op::OperationOutcome{queued, op::Cancelled{cancelled_text}}));
    EXPECT_FALSE(app_.operations.pending_file_request);
    app_.poll(doc_);
    EXPECT_FALSE(app_.interchange.running);

    // Running: the late result is dropped with its temporary file.
    const op::OperationId busy{22, 2};
    InterchangeSender sender = running(busy, destination);
    const std::uint64_t generation = *app_.interchange.running;
    // A running job cannot be stopped. The operation ends at once, and its generation is marked
    // cancelled so the late result can be recognised.
    EXPECT_EQ(app_.poll_operation(busy, true), (op::OperationOutcome{busy, op::Cancelled{cancelled_text}}));
    EXPECT_EQ(app_.persistence.status_message, "Spreadsheet operation cancelled");
    EXPECT_EQ(app_.interchange.cancelled, generation);
    EXPECT_FALSE(app_.operations.lifecycle_operation);
    // Until the job answers, nothing else starts.
    EXPECT_EQ(start(op::OperationId{22, 3}, O::ImportCsv{}),
              op::StartResult{op::Refused{"a spreadsheet import or export is already in progress"}});
    ASSERT_TRUE(sender.send(exported(destination)));
    // The late result of the cancelled generation is dropped: nothing is staged, the marks are
    // cleared, and its temporary file is deleted.
    app_.poll(doc_);
    EXPECT_FALSE(app_.interchange.running);
    EXPECT_FALSE(app_.interchange.cancelled);
    EXPECT_EQ(app_.interchange.staged.state, StagedState::None);
    EXPECT_TRUE(temporaries().empty());

    // Staged: the temporary file goes at once.
    const op::OperationId staged{22, 4};
    sender = running(staged, destination);
    ASSERT_TRUE(sender.send(exported(destination)));
    app_.poll(doc_);
    ASSERT_EQ(temporaries().size(), 1u);
    // Cancelling a staged export deletes its temporary file at once. The update after it leaves
    // the destination as it was.
    EXPECT_EQ(app_.poll_operation(staged, true), (op::OperationOutcome{staged, op::Cancelled{cancelled_text}}));
    EXPECT_EQ(app_.interchange.staged.state, StagedState::None);
    EXPECT_TRUE(temporaries().empty());
    app_.poll(doc_);
    EXPECT_EQ(persistence_test::read_file(destination), "old\n");
}

TEST_F(LifecycleStates, StaleResultsAreNeverCommitted)
{
    const fs::path destination = write("out.csv", "old\n");
    const op::OperationId id{23, 1};
    InterchangeSender sender = running(id, destination);
    ASSERT_TRUE(sender.send(exported(destination)));
    app_.poll(doc_);
    ASSERT_EQ(app_.interchange.staged.state, StagedState::ExportReady);

    // A commit asked for by another operation does nothing.
    app_.operations.commit_request = op::OperationId{23, 2};
    app_.poll(doc_);
    EXPECT_EQ(app_.interchange.staged.state, StagedState::ExportReady);

    // A staged result of a cancelled generation is dropped at the commit.
    app_.interchange.cancelled = app_.interchange.staged.generation;
    EXPECT_EQ(app_.poll_operation(id, false), std::nullopt);
    app_.poll(doc_);
    EXPECT_EQ(app_.interchange.staged.state, StagedState::None);
    EXPECT_FALSE(app_.interchange.cancelled);
    EXPECT_FALSE(app_.operations.operation_outcome);
    EXPECT_TRUE(temporaries().empty());
    EXPECT_EQ(persistence_test::read_file(destination), "old\n");
}

TEST_F(LifecycleStates, MenuWorkNeitherEndsNorServesALifecycleOperation)
{
    const fs::path destination = write("out.csv", "old\n");
    // A job of the File menu runs while an operation waits in its chooser.
    const op::OperationId id{24, 1};
    // With no path, the operation waits in its chooser, which has not failed yet at this point.
    ASSERT_EQ(start(id, O::ImportCsv{}), op::StartResult{op::Running{}});
    // A job with no running_origin stands for File menu work.
    auto [sender, receiver] = platform_threads::channel<InterchangeResult>();
    app_.interchange.receiver.emplace(std::move(receiver));
    app_.interchange.running = ++app_.interchange.generation;
    // Cancelling the operation leaves the menu job running and applied.
    EXPECT_EQ(app_.poll_operation(id, true), (op::OperationOutcome{id, op::Cancelled{cancelled_text}}));
    EXPECT_FALSE(app_.interchange.cancelled);
    EXPECT_FALSE(app_.operations.pending_pick);
    ASSERT_TRUE(sender.send(exported(destination)));
    // The menu job's export is committed in the update that receives it, with no commit request.
    app_.poll(doc_);
    EXPECT_EQ(persistence_test::read_file(destination), "new\n");
    EXPECT_EQ(app_.persistence.status_message, "Exported .csv to out.csv");

    // A menu chooser that fails while an operation runs leaves it running.
    const op::OperationId other{24, 2};
    ASSERT_EQ(start(other, O::ExportCsv{destination.string()}), op::StartResult{op::Running{}});
    app_.poll(doc_);
    // A menu chooser is opened after the operation's job has started, and it fails because there
    // is no bus.
    start_export_picker(app_.operations, app_.persistence.status_message, app_.view, SpreadsheetFormat::Ods);
    ASSERT_TRUE(poll_until(app_, doc_, [&] { return !app_.operations.pending_pick; }));
    // The failed menu chooser neither ends the operation nor gives it an outcome, and the
    // operation still succeeds.
    EXPECT_EQ(app_.poll_operation(other, false), std::nullopt);
    EXPECT_EQ(app_.operations.lifecycle_operation, other);
    EXPECT_EQ(run_to_outcome(other), (op::OperationOutcome{other, op::Succeeded{}}));
}

} // namespace
} // namespace zellix
