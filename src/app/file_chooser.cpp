/*
 * Runs the file-chooser half of imports and exports. The start functions send a save or open
 * request through the portal and keep its receiver in pending_pick. poll_file_chooser runs each
 * frame and checks that receiver without blocking. A chosen path starts an interchange job. A
 * cancellation, disconnect or failure ends the lifecycle operation the pick served, but only while
 * that operation is still the current one. At most one chooser is pending, because both start
 * functions return early while one is open.
 */
#include "app/file_chooser.hpp"

#include "app/interchange_steps.hpp"
#include "varo_ui/overloaded.hpp"

#include <utility>
#include <variant>

namespace zellix {

namespace {

using varo_ui::operation::Cancelled;
using varo_ui::operation::Failed;
using varo_ui::operation::OperationOutcome;

// Open means a pick is pending and it still has a receiver; a pick without a receiver counts as
// closed.
bool chooser_open(const OperationRequests& operations)
{
    return operations.pending_pick && operations.pending_pick->reply;
}

// Ends the lifecycle operation the chooser served, when it still runs.
void end_operation(OperationRequests& operations, const InterchangeOrigin& origin,
                   std::variant<varo_ui::operation::Succeeded, Failed, Cancelled> result)
{
    // An empty origin means the pick served no lifecycle operation. An operation that has since
    // been replaced must not be ended here, so the current operation is compared first.
    if (!origin || operations.lifecycle_operation != origin) {
        return;
    }
    operations.lifecycle_operation.reset();
    // The outcome records which operation ended, together with its success, failure or
    // cancellation.
    operations.operation_outcome = OperationOutcome{*origin, std::move(result)};
}

// Starts the job the chosen path is for; it serves the operation the
// chooser served. A job that cannot start says why and ends that operation.
void start_chosen_job(OperationRequests& operations, InterchangeJobs& jobs, std::string& status_message,
                      const WorkbookView& view, automerge::Document& document, const PendingPick& pick,
                      const std::filesystem::path& path)
{
    // Any pick kind other than Export is handled as an import.
    const InterchangeDirection direction =
        pick.kind == PickKind::Export ? InterchangeDirection::Export : InterchangeDirection::Import;
    const std::optional<std::string> failure =
        start_interchange_job(jobs, status_message, view, document, direction, pick.format, path, pick.origin);
    if (!failure) {
        return;
    }
    // The prefixed failure text replaces the status message, even when no lifecycle operation is
    // waiting on it.
    status_message = "Spreadsheet operation failed: " + *failure;
    // The failure is handed on only while the operation this pick served is still the current one.
    if (pick.origin && operations.lifecycle_operation == pick.origin) {
        finish_file_operation(operations, *failure);
    }
}

} // namespace

varo_ui::portal::FileFilter file_filter_for_format(SpreadsheetFormat format)
{
    switch (format) {
    case SpreadsheetFormat::Csv:
        return varo_ui::portal::FileFilter("CSV").glob("*.csv");
    case SpreadsheetFormat::Xlsx:
        return varo_ui::portal::FileFilter("Excel workbook").glob("*.xlsx");
    case SpreadsheetFormat::Ods:
        return varo_ui::portal::FileFilter("Calc spreadsheet").glob("*.ods");
    }
    // Reached only for a value outside the listed enumerators; it falls back to the CSV filter.
    return varo_ui::portal::FileFilter("CSV").glob("*.csv");
}

void start_export_picker(OperationRequests& operations, std::string& status_message, const WorkbookView& view,
                         SpreadsheetFormat format)
{
    if (chooser_open(operations)) {
        return;
    }
    // An out-of-range active sheet falls back to the name "Sheet". The suggestion is that name, a
    // dot and the format's extension.
    const std::string sheet = view.active_sheet < view.sheet_names.size() ? view.sheet_names[view.active_sheet] : "Sheet";
    const std::string suggested = sheet + "." + std::string(spreadsheet_format_extension(format));
    varo_ui::portal::PickReceiver reply = varo_ui::portal::PickRequest::save("Export spreadsheet", "Export", suggested)
                                              .thread_name("zellix-portal-export")
                                              .filter(file_filter_for_format(format))
                                              .send();
    operations.pending_pick = PendingPick{PickKind::Export, format, std::nullopt, std::move(reply)};
    status_message = "Choose where to save…";
}

void start_import_picker(OperationRequests& operations, std::string& status_message, SpreadsheetFormat format)
{
    if (chooser_open(operations)) {
        return;
    }
    varo_ui::portal::PickReceiver reply = varo_ui::portal::PickRequest::open("Import spreadsheet", "Import")
                                              .thread_name("zellix-portal-import")
                                              .filter(file_filter_for_format(format))
                                              .all_files()
                                              .send();
    operations.pending_pick = PendingPick{PickKind::Import, format, std::nullopt, std::move(reply)};
    status_message = "Choose a ." + std::string(spreadsheet_format_extension(format)) + " file to import…";
}

void poll_file_chooser(OperationRequests& operations, InterchangeJobs& jobs, std::string& status_message,
                       const WorkbookView& view, automerge::Document& document)
{
    if (!chooser_open(operations)) {
        return;
    }
    platform_threads::Received<varo_ui::portal::PickReply> received = operations.pending_pick->reply->try_receive();
    // No reply yet: the pick stays pending and is checked again on the next frame.
    if (received.state == platform_threads::ReceiveState::empty) {
        return;
    }
    // The chooser answered or went away: either way it is closed now.
    const PendingPick pick = std::move(*std::exchange(operations.pending_pick, std::nullopt));
    // The status text doubles as the failure message, under its own error code.
    if (received.state == platform_threads::ReceiveState::disconnected) {
        status_message = "File chooser disconnected before returning a selection";
        end_operation(operations, pick.origin, Failed{"zellix.portal_disconnected", status_message});
        return;
    }
    // Each of the three reply kinds is handled in exactly one branch.
    std::visit(varo_ui::Overloaded{
                   [&](varo_ui::portal::PickedPath& picked) {
                       start_chosen_job(operations, jobs, status_message, view, document, pick, picked.path);
                   },
                   [&](varo_ui::portal::PickCancelled&) {
                       // A cancellation leaves the status message as it was.
                       end_operation(operations, pick.origin, Cancelled{"spreadsheet file selection was cancelled"});
                   },
                   [&](varo_ui::portal::PickFailed& failed) {
                       status_message = "File chooser unavailable: " + failed.message;
                       end_operation(operations, pick.origin, Failed{"zellix.portal_failed", failed.message});
                   },
               },
               *received.value);
}

} // namespace zellix
