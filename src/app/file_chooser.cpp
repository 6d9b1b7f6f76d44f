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

bool chooser_open(const OperationRequests& operations)
{
    return operations.pending_pick && operations.pending_pick->reply;
}

// Ends the lifecycle operation the chooser served, when it still runs.
void end_operation(OperationRequests& operations, const InterchangeOrigin& origin,
                   std::variant<varo_ui::operation::Succeeded, Failed, Cancelled> result)
{
    if (!origin || operations.lifecycle_operation != origin) {
        return;
    }
    operations.lifecycle_operation.reset();
    operations.operation_outcome = OperationOutcome{*origin, std::move(result)};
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
    return varo_ui::portal::FileFilter("CSV").glob("*.csv");
}

void start_export_picker(OperationRequests& operations, std::string& status_message, const WorkbookView& view,
                         SpreadsheetFormat format)
{
    if (chooser_open(operations)) {
        return;
    }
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

void poll_file_chooser(ZellixApp& app, automerge::Document& document)
{
    if (!chooser_open(app.operations)) {
        return;
    }
    platform_threads::Received<varo_ui::portal::PickReply> received = app.operations.pending_pick->reply->try_receive();
    const PickKind kind = app.operations.pending_pick->kind;
    const SpreadsheetFormat format = app.operations.pending_pick->format;
    const InterchangeOrigin origin = app.operations.pending_pick->origin;
    switch (received.state) {
    case platform_threads::ReceiveState::empty:
        return;
    case platform_threads::ReceiveState::disconnected:
        app.operations.pending_pick.reset();
        app.persistence.status_message = "File chooser disconnected before returning a selection";
        end_operation(app.operations, origin, Failed{"zellix.portal_disconnected", app.persistence.status_message});
        return;
    case platform_threads::ReceiveState::value:
        break;
    }
    app.operations.pending_pick.reset();
    std::visit(varo_ui::Overloaded{
                   [&](varo_ui::portal::PickedPath& picked) {
                       // The job serves the operation the chooser served.
                       const InterchangeDirection direction =
                           kind == PickKind::Export ? InterchangeDirection::Export : InterchangeDirection::Import;
                       if (auto failure = start_interchange_job(app.interchange, app.persistence.status_message,
                                                                app.view, document, direction, format, picked.path,
                                                                origin)) {
                           app.persistence.status_message = "Spreadsheet operation failed: " + *failure;
                           if (origin && app.operations.lifecycle_operation == origin) {
                               finish_file_operation(app.operations, *failure);
                           }
                       }
                   },
                   [&](varo_ui::portal::PickCancelled&) {
                       end_operation(app.operations, origin, Cancelled{"spreadsheet file selection was cancelled"});
                   },
                   [&](varo_ui::portal::PickFailed& failed) {
                       app.persistence.status_message = "File chooser unavailable: " + failed.message;
                       end_operation(app.operations, origin, Failed{"zellix.portal_failed", failed.message});
                   },
               },
               *received.value);
}

} // namespace zellix
