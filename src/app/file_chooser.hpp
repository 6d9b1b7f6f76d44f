#pragma once
// The file-chooser requests of imports and exports: one open chooser at a
// time, its reply taken in the per-frame update.

#include "app/interchange_jobs.hpp"
#include "app/operation_requests.hpp"
#include "app/workbook_view.hpp"
#include "automerge/document.hpp"
#include "varo_portal/pick_request.hpp"

#include <string>

namespace zellix {

// The chooser's filter of a format: "CSV" *.csv, "Excel workbook" *.xlsx,
// "Calc spreadsheet" *.ods.
varo_ui::portal::FileFilter file_filter_for_format(SpreadsheetFormat format);

// Opens a save chooser proposing "{active sheet name}.{extension}" and asks
// the user to choose; nothing when a chooser is open already.
void start_export_picker(OperationRequests& operations, std::string& status_message, const WorkbookView& view,
                         SpreadsheetFormat format);

// Opens a chooser for an existing file and asks the user to choose one;
// nothing when a chooser is open already.
void start_import_picker(OperationRequests& operations, std::string& status_message, SpreadsheetFormat format);

// The per-frame step that takes the chooser's reply: a chosen path starts
// the job, a cancellation or failure ends a lifecycle operation.
void poll_file_chooser(OperationRequests& operations, InterchangeJobs& jobs, std::string& status_message,
                       const WorkbookView& view, automerge::Document& document);

} // namespace zellix
