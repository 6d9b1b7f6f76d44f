/*
 * Runs spreadsheet imports and exports on a worker thread and takes their results back on the
 * per-frame poll. start_interchange_job refuses while a job is under way, takes the next
 * generation, snapshots the sheets for an export in one transaction, and spawns the worker with a
 * channel whose receiver the jobs keep. poll_interchange reads that receiver once per call and
 * drops answers that are stale or cancelled. It applies a menu job's result at once, and stages a
 * lifecycle operation's result or fails the operation with it. Imports are typed cell by cell and
 * held to the import cell limit before one import action is dispatched; exports land by renaming a
 * temporary file onto the destination and syncing its directory.
 */
#include "app/interchange_steps.hpp"

#include "app/document_changes.hpp"

#include "actions/action_builders.hpp"
#include "actions/typed_write.hpp"
#include "atomic_file/atomic_file.hpp"
#include "cell_text/currency.hpp"
#include "doc/action_limits.hpp"
#include "doc/workbook_file.hpp"
#include "doc/workbook_schema.hpp"
#include "interchange/export_snapshot.hpp"
#include "interchange/spreadsheet_import.hpp"
#include "threads/named_thread.hpp"

#include <limits>
#include <utility>
#include <variant>

namespace zellix {

namespace {

namespace fs = std::filesystem;

std::string extension(SpreadsheetFormat format) { return std::string(spreadsheet_format_extension(format)); }

std::string too_many_cells(const char* prefix)
{
    // With the prefix "more than " this reads "more than <limit> populated cells", the limit being
    // action_limits::import_cells.
    return prefix + std::to_string(action_limits::import_cells) + " populated cells";
}

// Drops a result nobody applies; an export's temporary file goes with it.
void discard(InterchangeResult result)
{
    // Only a successful export holds a file; release hands over its temporary path so it can be
    // removed, while a failure or an import leaves nothing behind.
    if (result.outcome) {
        if (auto* exported = std::get_if<ExportedFile>(&*result.outcome)) {
            remove_file_quietly(exported->release());
        }
    }
}

void stage(InterchangeJobs& jobs, std::string& status, InterchangeResult result)
{
    StagedInterchangeResult staged;
    staged.format = result.format;
    staged.generation = result.generation;
    staged.path = std::move(result.path);
    // Expects a successful outcome: serve_operation checks it before staging.
    if (auto* imported = std::get_if<ImportedTables>(&*result.outcome)) {
        staged.state = StagedState::ImportReady;
        staged.payload = std::move(imported->tables);
        status = "Spreadsheet import is ready to apply";
    } else {
        staged.state = StagedState::ExportReady;
        // Any outcome that is not imported tables is taken as an exported file; std::get throws if
        // it is neither.
        staged.payload = std::move(std::get<ExportedFile>(*result.outcome));
        status = "Spreadsheet export is ready to save";
    }
    // A result staged before and never committed goes, its file with it.
    jobs.staged = std::move(staged);
}

// A menu job's result, applied as it comes: the status line tells how it went.
void apply_at_once(WorkbookView& view, DispatchState& dispatch, std::string& status, DocumentChanges& changes,
                   InterchangeResult result)
{
    // A menu job has no operation to fail, so the error text say_interchange_outcome returns is
    // dropped once it is on the status line.
    if (!result.outcome) {
        (void)say_interchange_outcome(status, unexpected(std::move(result.outcome).error()));
    } else if (auto* imported = std::get_if<ImportedTables>(&*result.outcome)) {
        (void)say_interchange_outcome(
            status, import_tables(view, dispatch, changes, imported->tables, result.format, result.path));
    } else {
        (void)say_interchange_outcome(
            status, place_export(std::get<ExportedFile>(*result.outcome), result.format, result.path));
    }
}

// A job whose worker went without answering ends, and with it the operation
// it served.
void end_disconnected_job(InterchangeJobs& jobs, OperationRequests& operations, std::string& status)
{
    // Clearing the receiver stops poll_interchange from reading the dead channel, and the origin
    // is taken out in every case.
    jobs.receiver.reset();
    const InterchangeOrigin origin = std::exchange(jobs.running_origin, std::nullopt);
    // A cancel mark naming this job is cleared, since the job will never answer to consume it.
    if (jobs.running && jobs.cancelled == jobs.running) {
        jobs.cancelled.reset();
    }
    jobs.running.reset();
    status = "Spreadsheet worker disconnected";
    // Only the operation that started the job ends with it.
    if (origin && operations.lifecycle_operation == origin) {
        // The status text is passed as the error, so the operation ends Failed with "Spreadsheet
        // worker disconnected".
        finish_file_operation(operations, status);
    }
}

// Ends the running job on an answer; whether the answer is its own and
// still wanted (not stale, not cancelled).
bool end_answered_job(InterchangeJobs& jobs, std::uint64_t generation)
{
    // The running mark is cleared whether or not the answer is its own: with job 4 running, an
    // answer from generation 3 is stale, is dropped, and leaves no job running.
    const bool own = jobs.running == generation;
    jobs.running.reset();
    if (!own) {
        return false;
    }
    // A cancelled job's answer is dropped and its cancel mark cleared, so the mark cannot match a
    // later answer.
    if (jobs.cancelled == generation) {
        jobs.cancelled.reset();
        return false;
    }
    return true;
}

// The result of a job started by a lifecycle operation: staged for that
// operation's commit, or the operation fails with it. Dropped when the
// operation has ended meanwhile: nothing waits for it.
void serve_operation(InterchangeJobs& jobs, OperationRequests& operations, std::string& status,
                     InterchangeResult result, varo_ui::operation::OperationId origin)
{
    // The operation ended or another took its place; discard removes an export's temporary file.
    if (operations.lifecycle_operation != origin) {
        discard(std::move(result));
        return;
    }
    if (!result.outcome) {
        // For a failed .csv job this reads "Spreadsheet .csv operation failed: " followed by the
        // worker's error, which also becomes the operation's failure text.
        status = "Spreadsheet ." + extension(result.format) + " operation failed: " + result.outcome.error();
        finish_file_operation(operations, status);
        return;
    }
    stage(jobs, status, std::move(result));
}

// A table's cells as written: typed from their text, except that the
// file's own format wins over the one read from the text and a formula
// keeps its own text.
std::vector<CellEdit> typed_table_writes(const SheetTable& table, Currency currency)
{
    // The reserve is an upper bound: cells without text are skipped below.
    std::vector<CellEdit> writes;
    writes.reserve(table.stored().size());
    for (const TableEntry& entry : table.stored()) {
        const TableCell& cell = entry.cell;
        if (!cell.text) {
            continue;
        }
        // A non-general format from the file is kept with the text as written; otherwise the text
        // is parsed under the import origin, with `currency` for currency amounts.
        CellEdit write = cell.format != NumberFormat::general()
            ? CellEdit{*cell.text, entry.col, entry.row, cell.format}
            : typed_cell_write(WriteOrigin::Import, *cell.text, entry.col, entry.row, currency);
        if (cell.formula) {
            write.raw = *cell.formula;
        }
        writes.push_back(std::move(write));
    }
    return writes;
}

// The named sheets' writes and how many cells they hold.
struct TypedImport {
    std::vector<std::pair<std::string, std::vector<CellEdit>>> sheets;
    std::uint64_t cells = 0;
};

// Every table typed, refused as soon as the cells pass the import's limit.
Expected<TypedImport, std::string> typed_import(const std::vector<SheetTable>& tables, Currency currency)
{
    TypedImport typed;
    typed.sheets.reserve(tables.size());
    for (const SheetTable& table : tables) {
        std::vector<CellEdit> writes = typed_table_writes(table, currency);
        const std::uint64_t count = writes.size();
        // A saturating sum: if adding `count` would pass the largest uint64, the total is held at
        // that maximum, which is above the limit and so is refused. For example, a total two below
        // the maximum plus 5 yields the maximum.
        typed.cells = count > std::numeric_limits<std::uint64_t>::max() - typed.cells
            ? std::numeric_limits<std::uint64_t>::max()
            : typed.cells + count;
        // Checked after each table, so a workbook over the limit stops before the remaining tables
        // are typed.
        if (typed.cells > action_limits::import_cells) {
            return unexpected(too_many_cells("the workbook contains more than "));
        }
        typed.sheets.emplace_back(table.name, std::move(writes));
    }
    return typed;
}

// The sheets as one import takes them, refused when the writes they make
// pass the import's limit of cells.
Expected<std::vector<ImportedSheet>, std::string>
imported_sheets(std::vector<std::pair<std::string, std::vector<CellEdit>>> typed)
{
    // `counted` starts at zero and is handed to build_imported_sheet for every sheet; the total is
    // held to the same limit only after all sheets are built.
    std::uint64_t counted = 0;
    std::vector<ImportedSheet> sheets;
    sheets.reserve(typed.size());
    for (auto& [name, writes] : typed) {
        sheets.push_back(build_imported_sheet(std::move(name), std::move(writes), counted));
    }
    if (counted > action_limits::import_cells) {
        return unexpected(too_many_cells("more than "));
    }
    return sheets;
}

// The sheets an export writes, read in one transaction; the failure's text
// while the workbook is busy.
Expected<std::vector<SheetContents>, std::string> export_contents(const WorkbookView& view,
                                                                  automerge::Document& document,
                                                                  SpreadsheetFormat format)
{
    // Opening the transaction fails while the workbook is busy, and the export then fails with
    // that text instead of waiting.
    auto opened = document.transaction();
    if (!opened) {
        return unexpected(std::string("the workbook is busy; try again"));
    }
    automerge::Transaction tx = std::move(*opened);
    // The currency goes to the snapshot as its uint8_t value, the one the locale and document
    // settings make effective.
    std::vector<SheetContents> contents =
        export_snapshot(tx, format, view.active_sheet,
                        static_cast<std::uint8_t>(effective_currency(view.locale, view.doc_settings)));
    // Committed once the snapshot has read every sheet, which ends the transaction.
    tx.commit();
    return contents;
}

// Runs the job on the thread "zellix-interchange"; the jobs then wait for
// its answer on the receiver. The failure's text, or nothing.
std::optional<std::string> spawn_job(InterchangeJobs& jobs, InterchangeJob job, InterchangeReceiver receiver)
{
    // The lambda owns the moved job, so the worker keeps it whatever happens to the caller's copy.
    auto started = platform_threads::spawn_named(
        "zellix-interchange", [job = std::move(job)]() mutable { run_interchange_job(std::move(job)); });
    if (!started) {
        return "could not start spreadsheet worker: " + started.error().message;
    }
    // The receiver is kept only after the thread started, so a failed start leaves the jobs idle.
    jobs.thread.hold(std::move(started.thread()));
    jobs.receiver.emplace(std::move(receiver));
    return std::nullopt;
}
} // namespace

std::optional<std::string> start_interchange_job(InterchangeJobs& jobs, std::string& status,
                                                 const WorkbookView& view, automerge::Document& document,
                                                 InterchangeDirection direction, SpreadsheetFormat format,
                                                 const fs::path& path, InterchangeOrigin origin)
{
    // One job at a time: a kept receiver or a running generation refuses a second.
    if (jobs.receiver || jobs.running) {
        return std::string("a spreadsheet import or export is already in progress");
    }
    // Generations never wrap to zero, so a late answer can never match a newer job.
    if (jobs.generation == std::numeric_limits<std::uint64_t>::max()) {
        return std::string("spreadsheet operation generation is exhausted; restart Zellix");
    }
    const std::uint64_t generation = ++jobs.generation;
    // An import sends an empty snapshot; only an export reads the document first.
    std::vector<SheetContents> snapshot;
    if (direction == InterchangeDirection::Export) {
        Expected<std::vector<SheetContents>, std::string> contents = export_contents(view, document, format);
        if (!contents) {
            return std::move(contents).error();
        }
        snapshot = std::move(*contents);
    }
    auto [sender, receiver] = platform_threads::channel<InterchangeResult>();
    if (auto failure = spawn_job(jobs, InterchangeJob{std::move(sender), path, std::move(snapshot), generation,
                                                      direction, format, {}},
                                 std::move(receiver))) {
        return failure;
    }
    // Marked running only after the worker started; a failed snapshot or start uses up the
    // generation but leaves no job running.
    jobs.running = generation;
    jobs.running_origin = std::move(origin);
    // For example "Importing .csv…" while an import from a CSV file runs.
    status = (direction == InterchangeDirection::Import ? "Importing ." : "Exporting .") + extension(format)
        + "…";
    return std::nullopt;
}

void poll_interchange(ZellixApp& app, automerge::Document& document)
{
    if (!app.interchange.receiver) {
        return;
    }
    platform_threads::Received<InterchangeResult> received = app.interchange.receiver->try_receive();
    switch (received.state) {
    // The worker is still busy; the next poll tries again.
    case platform_threads::ReceiveState::empty:
        return;
    case platform_threads::ReceiveState::disconnected:
        end_disconnected_job(app.interchange, app.operations, app.persistence.status_message);
        return;
    case platform_threads::ReceiveState::value:
        break;
    }
    InterchangeResult result = std::move(*received.value);
    // One answer per job: the receiver goes before the answer is judged, and the origin is taken
    // out even if the answer is dropped.
    app.interchange.receiver.reset();
    const InterchangeOrigin origin = std::exchange(app.interchange.running_origin, std::nullopt);
    if (!end_answered_job(app.interchange, result.generation)) {
        discard(std::move(result));
        return;
    }
    // No origin means a menu job, whose result is applied now instead of staged.
    if (!origin) {
        DocumentChanges changes{app, document};
        apply_at_once(app.view, app.dispatch_state, app.persistence.status_message, changes, std::move(result));
        return;
    }
    serve_operation(app.interchange, app.operations, app.persistence.status_message, std::move(result), *origin);
}

Expected<std::uint64_t, std::string> apply_imported_workbook(WorkbookView& view, DispatchState& dispatch,
                                                             DocumentChanges& changes,
                                                             const std::vector<SheetTable>& tables)
{
    // Cells are typed with the currency the locale and document settings make effective.
    Expected<TypedImport, std::string> typed = typed_import(tables, effective_currency(view.locale, view.doc_settings));
    if (!typed) {
        return unexpected(std::move(typed).error());
    }
    Expected<std::vector<ImportedSheet>, std::string> sheets = imported_sheets(std::move(typed->sheets));
    if (!sheets) {
        return unexpected(std::move(sheets).error());
    }
    // On success dispatch_import has already switched the view to the last imported sheet.
    if (auto failure = dispatch_import(dispatch, view, changes.document(), std::move(*sheets))) {
        return unexpected(std::move(*failure));
    }
    // Refreshed only after the dispatch succeeded; a refused import leaves the view as it was.
    changes.refresh();
    // The count is the cells typed_import counted, across all imported sheets.
    return typed->cells;
}

Expected<std::string, std::string> import_tables(WorkbookView& view, DispatchState& dispatch, DocumentChanges& changes,
                                                 const std::vector<SheetTable>& tables, SpreadsheetFormat format,
                                                 const fs::path& path)
{
    Expected<std::uint64_t, std::string> applied = apply_imported_workbook(view, dispatch, changes, tables);
    if (!applied) {
        return unexpected(std::move(applied).error());
    }
    return "Imported " + std::to_string(*applied) + " cells from ." + extension(format) + " " + path_display_name(path);
}

Expected<std::string, std::string> place_export(ExportedFile& exported, SpreadsheetFormat format,
                                                const fs::path& destination)
{
    // release hands the temporary path to finish_export, which removes it if it cannot be moved
    // into place.
    if (auto failure = finish_export(exported.release(), destination)) {
        return unexpected(std::move(*failure));
    }
    return "Exported ." + extension(format) + " to " + path_display_name(destination);
}

// The error is returned as well as shown, so a caller serving an operation can fail the operation
// with it.
std::optional<std::string> say_interchange_outcome(std::string& status, Expected<std::string, std::string> said)
{
    if (!said) {
        status = "Spreadsheet operation failed: " + said.error();
        return std::move(said).error();
    }
    status = std::move(*said);
    return std::nullopt;
}

std::optional<std::string> dispatch_import(DispatchState& dispatch, WorkbookView& view, automerge::Document& document,
                                           std::vector<ImportedSheet> sheets)
{
    // The last sheet's id is read before the sheets are moved into the action; after dispatch it
    // locates that sheet so the view can show it.
    const std::string last_id = sheets.empty() ? std::string() : sheets.back().sheet_id;
    if (auto dispatched = dispatch_action(dispatch, document, make_import_action(std::move(sheets)));
        !dispatched.ok()) {
        return dispatched.error().display_text();
    }
    const std::optional<std::uint64_t> index = doc_find_sheet_by_id(document, last_id);
    if (!index) {
        return std::string("the imported sheet was not created");
    }
    view.active_sheet = *index;
    return std::nullopt;
}

std::optional<std::string> finish_export(const fs::path& temporary, const fs::path& destination)
{
    // A path with no relative part, such as a bare root, names no file to write, and the temporary
    // file is removed.
    if (destination.empty() || destination.relative_path().empty()) {
        remove_file_quietly(temporary);
        return std::string("export destination has no parent directory");
    }
    // A bare file name such as "out.csv" has an empty parent, so the current directory is synced.
    const fs::path parent = destination.parent_path().empty() ? fs::path(".") : destination.parent_path();
    if (const atomic_file::Status renamed = atomic_file::rename_onto(temporary, destination); !renamed) {
        remove_file_quietly(temporary);
        return renamed.error().code.message();
    }
    // After a successful rename the file is in place, so a failed directory sync is reported but
    // nothing is removed.
    if (const atomic_file::Status synced = atomic_file::sync_directory(parent); !synced) {
        return synced.error().code.message();
    }
    return std::nullopt;
}

void remove_file_quietly(const fs::path& path) noexcept
{
    // A released path may be empty; there is then nothing to remove.
    if (!path.empty()) {
        atomic_file::remove_quietly(path);
    }
}

void finish_file_operation(OperationRequests& operations, std::optional<std::string> error)
{
    // Without a lifecycle operation there is nothing to end.
    if (!operations.lifecycle_operation) {
        return;
    }
    // Taken out of `operations`, so a second call finds no operation and does nothing; the pending
    // commit request goes with it.
    const varo_ui::operation::OperationId id = *std::exchange(operations.lifecycle_operation, std::nullopt);
    operations.commit_request.reset();
    if (error) {
        // Any failure is reported with the code "zellix.io_failed" and the error text as its
        // message.
        operations.operation_outcome =
            varo_ui::operation::OperationOutcome{id, varo_ui::operation::Failed{"zellix.io_failed", std::move(*error)}};
    } else {
        operations.operation_outcome = varo_ui::operation::OperationOutcome{id, varo_ui::operation::Succeeded{}};
    }
}

} // namespace zellix
