// The platform's operations: applied at once, or started under the
// operation lifecycle and polled until their outcome.

#include "app/operation_lifecycle.hpp"

#include "actions/action_encoding.hpp"
#include "app/document_changes.hpp"
#include "app/file_chooser.hpp"
#include "app/interchange_steps.hpp"
#include "app/menu_commands.hpp"
#include "app/palette_commands.hpp"
#include "base/a1.hpp"
#include "base/unicode_text.hpp"
#include "doc/workbook_file.hpp"
#include "grid/grid_selection.hpp"
#include "varo_ui/overloaded.hpp"

#include <algorithm>
#include <utility>
#include <variant>

namespace zellix {

namespace {

namespace op = varo_ui::operation;

// An import or export as the interchange job takes it.
struct FileOperation {
    // The defaults describe a CSV import; a path left empty means the file chooser must name the
    // file.
    InterchangeDirection direction = InterchangeDirection::Import;
    SpreadsheetFormat format = SpreadsheetFormat::Csv;
    std::optional<std::string> path;
};

FileOperation import_of(SpreadsheetFormat format, const std::optional<std::string>& path)
{
    return FileOperation{InterchangeDirection::Import, format, path};
}

FileOperation export_of(SpreadsheetFormat format, const std::optional<std::string>& path)
{
    return FileOperation{InterchangeDirection::Export, format, path};
}

// The import or export the operation asks for; none for a view operation.
std::optional<FileOperation> file_operation(const ZellixOperation& operation)
{
    using O = ZellixOperation;
    // The six import and export alternatives map to a direction and a format and carry their path
    // along; every other alternative yields none.
    return std::visit(varo_ui::Overloaded{
                          [](const O::ImportCsv& o) -> std::optional<FileOperation> {
                              return import_of(SpreadsheetFormat::Csv, o.path);
                          },
                          [](const O::ImportXlsx& o) -> std::optional<FileOperation> {
                              return import_of(SpreadsheetFormat::Xlsx, o.path);
                          },
                          [](const O::ImportOds& o) -> std::optional<FileOperation> {
                              return import_of(SpreadsheetFormat::Ods, o.path);
                          },
                          [](const O::ExportCsv& o) -> std::optional<FileOperation> {
                              return export_of(SpreadsheetFormat::Csv, o.path);
                          },
                          [](const O::ExportXlsx& o) -> std::optional<FileOperation> {
                              return export_of(SpreadsheetFormat::Xlsx, o.path);
                          },
                          [](const O::ExportOds& o) -> std::optional<FileOperation> {
                              return export_of(SpreadsheetFormat::Ods, o.path);
                          },
                          [](const auto&) -> std::optional<FileOperation> { return std::nullopt; },
                      },
                      operation.value);
}

// Imports and exports act outside the application; the rest on the view.
op::OperationClass class_of(const ZellixOperation& operation)
{
    // Only effect and view come from here; apply_operation turns the document class away before
    // any decode.
    return file_operation(operation) ? op::OperationClass::effect : op::OperationClass::view;
}

std::string class_mismatch(op::OperationClass given, op::OperationClass own)
{
    return "operation kind " + std::string(op::class_name(given)) + " does not match zellix operation kind "
        + std::string(op::class_name(own));
}

// The operation, or the answer that ends the entry before it looks at it.
using Decoded = std::variant<ZellixOperation, op::NotHandled, std::string>;

Decoded decode_for_class(op::OperationClass given, const EncodedAction& encoded)
{
    // A payload that is no operation passes as NotHandled, and a broken one gives its decode
    // message. An operation of another class than the caller's, such as an import sent as a view
    // operation, is turned away with the mismatch text before anything runs.
    return std::visit(varo_ui::Overloaded{
                          [](const NotAnOperation&) -> Decoded { return op::NotHandled{}; },
                          [](const OperationDecodeFailure& failure) -> Decoded { return failure.message; },
                          [&](const ZellixOperation& operation) -> Decoded {
                              if (class_of(operation) != given) {
                                  return class_mismatch(given, class_of(operation));
                              }
                              return operation;
                          },
                      },
                      decode_operation(encoded));
}

// ASCII letters in upper case, all else unchanged.
std::string ascii_upper(std::string_view text)
{
    std::string upper(text);
    // Only the bytes 'a' to 'z' change, so the locale plays no part and the bytes of multibyte
    // UTF-8 pass through.
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
    return upper;
}

// Selects the cell the reference starts with; the status says where the
// selection went, or why it did not move.
void go_to_cell(GridView& grid, std::string& status, std::string_view reference)
{
    const std::string_view trimmed = text::trim_white_space(reference);
    // The part before the first colon or space is taken, so " b2:c5 " reads as "b2". With neither
    // character, find gives npos and substr keeps the whole text.
    const std::string_view first = text::trim_white_space(trimmed.substr(0, trimmed.find_first_of(": ")));
    const std::optional<A1Address> address = parse_a1(first);
    // An address past the sheet's grid names no cell either.
    if (!address || address->col >= grid_column_count || address->row >= grid_row_count) {
        // The message quotes the whole trimmed text, not only the part that was parsed.
        status = "'" + std::string(trimmed) + "' is not a valid cell reference";
        return;
    }
    select_cell(grid, address->col, address->row);
    // For " b2:c5 " the status reads "Jumped to B2".
    status = "Jumped to " + ascii_upper(first);
}

const SheetSnapshot* snapshot_of(const WorkbookView& view, std::string_view sheet_id)
{
    // Returns the first snapshot with the id. The pointer lives in view.sheet_snapshots and holds
    // while that vector is unchanged.
    const auto found = std::find_if(view.sheet_snapshots.begin(), view.sheet_snapshots.end(),
                                    [&](const SheetSnapshot& snapshot) { return snapshot.sheet_id == sheet_id; });
    return found == view.sheet_snapshots.end() ? nullptr : &*found;
}

bool holds_cell(const SheetSnapshot& snapshot, std::uint32_t col, std::uint32_t row)
{
    return std::any_of(snapshot.cells.begin(), snapshot.cells.end(), [&](const CellDisplayEntry& cell) {
        // An entry whose raw text is empty counts as no cell.
        return cell.col == col && cell.row == row && !cell.raw.empty();
    });
}

// An import or export without a path: the file chooser is opened for it.
// One with a path runs only under the lifecycle.
op::ApplyResult apply_file_operation(ZellixApp& app, const FileOperation& file)
{
    if (file.path) {
        // start_file_operation queues a request with a path before it reaches here, so only an
        // immediate apply gets this error.
        return op::OperationError{"direct spreadsheet I/O requires lifecycle dispatch"};
    }
    if (file.direction == InterchangeDirection::Import) {
        // Handled here means only that the chooser was opened; start_result turns that into a
        // running operation.
        start_import_picker(app.operations, app.persistence.status_message, file.format);
    } else {
        start_export_picker(app.operations, app.persistence.status_message, app.view, file.format);
    }
    return op::Handled{};
}

// A sheet or cell to reveal, checked against the sheets as last read; the
// reveal itself waits for the next frame.
op::ApplyResult request_reveal(const WorkbookView& view, OperationRequests& operations, std::string_view sheet_id,
                               std::optional<CellAddress> cell)
{
    const SheetSnapshot* snapshot = snapshot_of(view, sheet_id);
    if (!snapshot) {
        // A missing sheet is reported as a missing cell when a cell was asked for.
        return op::OperationError{cell ? "cell no longer exists" : "sheet no longer exists"};
    }
    if (cell && !holds_cell(*snapshot, cell->col, cell->row)) {
        return op::OperationError{"cell no longer exists"};
    }
    // One reveal waits at a time; a later request replaces an earlier one.
    operations.pending_reveal = PendingReveal{std::string(sheet_id), cell};
    return op::Handled{};
}

// The operations on the window: the palette, going to a cell, the formula
// view and revealing a sheet or cell.
op::ApplyResult apply_view_operation(ZellixApp& app, automerge::Document& document, const ZellixOperation& operation)
{
    using O = ZellixOperation;
    return std::visit(varo_ui::Overloaded{
                          [&](const O::OpenCommandPalette&) -> op::ApplyResult {
                              open_command_palette(app.chrome, app.view, app.grid, document);
                              // The palette and the formula view set redraw here, going to a cell
                              // does not, and the reveals only queue their request.
                              app.redraw = true;
                              return op::Handled{};
                          },
                          [&](const O::GoToCell& o) -> op::ApplyResult {
                              go_to_cell(app.grid, app.persistence.status_message, o.reference);
                              return op::Handled{};
                          },
                          [&](const O::ToggleFormulaView&) -> op::ApplyResult {
                              toggle_formula_view(app.grid, app.persistence.status_message);
                              app.redraw = true;
                              return op::Handled{};
                          },
                          [&](const O::RevealSheet& o) {
                              return request_reveal(app.view, app.operations, o.sheet_id, std::nullopt);
                          },
                          [&](const O::RevealCell& o) {
                              return request_reveal(app.view, app.operations, o.sheet_id, CellAddress{o.col, o.row});
                          },
                          // The file operations are served by apply_file_operation.
                          [](const auto&) -> op::ApplyResult { return op::NotHandled{}; },
                      },
                      operation.value);
}

op::ApplyResult apply_decoded(ZellixApp& app, automerge::Document& document, const ZellixOperation& operation)
{
    // File operations are routed first; the view handler would give NotHandled for them.
    if (const std::optional<FileOperation> file = file_operation(operation)) {
        return apply_file_operation(app, *file);
    }
    return apply_view_operation(app, document, operation);
}

// Something of an import or export is under way, or its outcome waits.
bool file_work_under_way(const OperationRequests& operations, const InterchangeJobs& interchange)
{
    // A pick counts as an open chooser only while it has a reply. Any one of these conditions
    // makes a new file operation be refused.
    const bool chooser_open = operations.pending_pick && operations.pending_pick->reply;
    return chooser_open || operations.pending_file_request || interchange.receiver || interchange.running
        || operations.lifecycle_operation || operations.operation_outcome;
}

// The staged result applied: the status line tells how it went; the
// failure's text, or nothing.
std::optional<std::string> commit_staged(WorkbookView& view, DispatchState& dispatch, std::string& status,
                                         DocumentChanges& changes, StagedInterchangeResult staged)
{
    // The result starts as a failure, so a payload that is neither an export nor tables reports
    // that nothing was staged.
    Expected<std::string, std::string> said = unexpected(std::string("nothing was staged to commit"));
    if (auto* exported = std::get_if<ExportedFile>(&staged.payload)) {
        said = place_export(*exported, staged.format, staged.path);
    } else if (auto* tables = std::get_if<std::vector<SheetTable>>(&staged.payload)) {
        said = import_tables(view, dispatch, changes, *tables, staged.format, staged.path);
    }
    return say_interchange_outcome(status, std::move(said));
}

// How an operation applied at once started: a file operation that opened
// the file chooser runs under the lifecycle until the chooser answers; the
// others finished, were refused or were not handled.
op::StartResult start_result(OperationRequests& operations, op::OperationId id, bool file, op::ApplyResult applied)
{
    return std::visit(varo_ui::Overloaded{
                          [&](const op::Handled&) -> op::StartResult {
                              // A handled file operation whose chooser awaits a reply becomes the
                              // lifecycle operation and the pick's origin, so a cancel can find
                              // the pick by id. A handled operation with no chooser open, like any
                              // view operation, is finished.
                              if (file && operations.pending_pick && operations.pending_pick->reply) {
                                  operations.pending_pick->origin = id;
                                  operations.lifecycle_operation = id;
                                  return op::Running{};
                              }
                              return op::Finished{};
                          },
                          [](const op::NotHandled&) -> op::StartResult { return op::NotHandled{}; },
                          [](const op::OperationError& error) -> op::StartResult {
                              // A refusal keeps the error text as its reason.
                              return op::Refused{error.message};
                          },
                      },
                      applied);
}

} // namespace

op::ApplyResult ZellixApp::apply_operation(automerge::Document& document, op::OperationClass operation_class,
                                           const EncodedAction& encoded)
{
    // Document operations are never taken here, whatever their payload.
    if (operation_class == op::OperationClass::document) {
        return op::NotHandled{};
    }
    // A decoded operation is applied at once. A payload that is no operation stays NotHandled, and
    // a decode or class failure becomes an OperationError with its text.
    return std::visit(varo_ui::Overloaded{
                          [&](const ZellixOperation& operation) -> op::ApplyResult {
                              return apply_decoded(*this, document, operation);
                          },
                          [](const op::NotHandled&) -> op::ApplyResult { return op::NotHandled{}; },
                          [](std::string error) -> op::ApplyResult { return op::OperationError{std::move(error)}; },
                      },
                      decode_for_class(operation_class, encoded));
}

op::StartResult ZellixApp::start_file_operation(automerge::Document& document, op::OperationId id,
                                                op::OperationClass operation_class, const EncodedAction& encoded)
{
    // The payload is decoded here and, for operations that apply at once, again inside
    // apply_operation.
    Decoded decoded = decode_for_class(operation_class, encoded);
    if (std::holds_alternative<op::NotHandled>(decoded)) {
        return op::NotHandled{};
    }
    if (std::string* error = std::get_if<std::string>(&decoded)) {
        return op::Refused{std::move(*error)};
    }
    ZellixOperation& operation = std::get<ZellixOperation>(decoded);
    const std::optional<FileOperation> file = file_operation(operation);
    if (file) {
        // A second file operation is refused while the first is picking, queued, running, awaiting
        // commit or holding an unread outcome, with or without a path.
        if (file_work_under_way(operations, interchange)) {
            return op::Refused{"a spreadsheet import or export is already in progress"};
        }
        if (file->path) {
            // With a path, the request is moved into the queue and reported as running;
            // start_queued_file_request starts its job later.
            operations.pending_file_request = PendingFileRequest{id, std::move(operation)};
            return op::Running{};
        }
    }
    // View operations and chooser file operations are applied now, and start_result tells how they
    // started.
    return start_result(operations, id, file.has_value(), apply_operation(document, operation_class, encoded));
}

std::optional<op::OperationOutcome> ZellixApp::poll_operation(op::OperationId id, bool cancel)
{
    // Queued means that the request waiting to start carries this id.
    const bool queued = operations.pending_file_request && operations.pending_file_request->id == id;
    // A cancel for an id that is neither queued nor the lifecycle operation changes nothing, and
    // the poll goes on as usual.
    if (cancel && (queued || operations.lifecycle_operation == id)) {
        if (queued) {
            operations.pending_file_request.reset();
        }
        // The chooser's reply is no longer awaited.
        if (operations.pending_pick && operations.pending_pick->origin == id) {
            operations.pending_pick.reset();
        }
        // Any commit already asked for is dropped along with the operation.
        operations.commit_request.reset();
        // A staged export's temporary file goes with it.
        interchange.staged = StagedInterchangeResult{};
        // The job's result is dropped when it comes; a menu job runs on.
        if (interchange.running && interchange.running_origin == id) {
            // cancelled takes the running job's value, which run_lifecycle_commit compares with
            // the staged result's generation to drop that result.
            interchange.cancelled = interchange.running;
        }
        operations.lifecycle_operation.reset();
        persistence.status_message = "Spreadsheet operation cancelled";
        // The Cancelled outcome is stored, and the check below hands it out in this same call.
        operations.operation_outcome =
            op::OperationOutcome{id, op::Cancelled{"spreadsheet operation cancelled before it changed data or files"}};
    }
    if (operations.operation_outcome && operations.operation_outcome->id == id) {
        // exchange clears the outcome as it returns it, so each outcome is handed out once and a
        // later poll of the id gets none.
        return std::exchange(operations.operation_outcome, std::nullopt);
    }
    if (operations.lifecycle_operation == id) {
        // While the operation runs, each poll asks for a commit of this id. run_lifecycle_commit
        // acts on it once a result is staged, so polling drives the commit.
        operations.commit_request = id;
    }
    return std::nullopt;
}

void start_queued_file_request(OperationRequests& operations, InterchangeJobs& jobs, std::string& status_message,
                               const WorkbookView& workbook, automerge::Document& document)
{
    // Taking the request with exchange empties the queue, so each queued request starts at most
    // once.
    std::optional<PendingFileRequest> request = std::exchange(operations.pending_file_request, std::nullopt);
    if (!request) {
        return;
    }
    const std::optional<FileOperation> file = file_operation(request->operation);
    if (!file) {
        // A queued request that is not a file operation is dropped.
        return;
    }
    // The id becomes the lifecycle operation before the job starts, so polls find it. A failed
    // start is reported and ended through finish_file_operation.
    operations.lifecycle_operation = request->id;
    if (auto failure = start_interchange_job(jobs, status_message, workbook, document, file->direction, file->format,
                                             file->path.value_or(std::string()), request->id)) {
        status_message = "Spreadsheet operation failed: " + *failure;
        finish_file_operation(operations, status_message);
    }
}

void run_lifecycle_commit(OperationRequests& operations, InterchangeJobs& jobs, std::string& status_message,
                          WorkbookView& view, DispatchState& dispatch, DocumentChanges& changes)
{
    const std::optional<op::OperationId> request = std::exchange(operations.commit_request, std::nullopt);
    // The request is consumed either way; a commit asked for by an operation that is no longer the
    // lifecycle one does nothing.
    if (!request || operations.lifecycle_operation != request) {
        return;
    }
    StagedInterchangeResult staged = std::exchange(jobs.staged, StagedInterchangeResult{});
    // When nothing is staged yet, the request is spent and the next poll asks again.
    if (staged.state == StagedState::None) {
        return;
    }
    // A result of a cancelled job is dropped and the marker is cleared, without finishing any
    // operation.
    if (jobs.cancelled == staged.generation) {
        // Dropping the record removes an export's temporary file.
        jobs.cancelled.reset();
        return;
    }
    // The commit's failure text, or nothing, goes to finish_file_operation.
    finish_file_operation(operations, commit_staged(view, dispatch, status_message, changes, std::move(staged)));
}

} // namespace zellix
