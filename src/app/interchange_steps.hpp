#pragma once
// Imports and exports on the application's side: starting the worker, taking
// its result in the per-frame update and applying it (one ImportSheets
// action, or the temporary file moved onto the destination), and ending an
// operation run under the platform's lifecycle.

#include "actions/action_records.hpp"
#include "app/zellix_app.hpp"
#include "base/expected.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zellix {

class DocumentChanges;

// Starts a job on the thread "zellix-interchange", tagged with what started
// it; an export takes the active sheet of the view. Refused while another
// job runs (a cancelled one included, until it answers). The status says
// what started; the failure's text, or nothing.
std::optional<std::string> start_interchange_job(InterchangeJobs& jobs, std::string& status,
                                                 const WorkbookView& view, automerge::Document& document,
                                                 InterchangeDirection direction, SpreadsheetFormat format,
                                                 const std::filesystem::path& path, InterchangeOrigin origin);

// The per-frame step that takes the running job's result when it came:
// dropped when stale or cancelled, staged for the commit of the lifecycle
// operation that started it, or applied at once for a menu job.
void poll_interchange(ZellixApp& app, automerge::Document& document);

// Types the tables' cells with the view's currency and dispatches them as
// one ImportSheets action; the last imported sheet becomes the view's
// active one and the caches are refreshed. The number of cells written, or
// the failure's text (a refusal is not shown: the caller says how the
// import went).
Expected<std::uint64_t, std::string> apply_imported_workbook(WorkbookView& view, DispatchState& dispatch,
                                                             DocumentChanges& changes,
                                                             const std::vector<SheetTable>& tables);

// The tables applied as `apply_imported_workbook` applies them: what the
// status then says ("Imported {n} cells from .{ext} {file name}"), or the
// failure's text.
Expected<std::string, std::string> import_tables(WorkbookView& view, DispatchState& dispatch, DocumentChanges& changes,
                                                 const std::vector<SheetTable>& tables, SpreadsheetFormat format,
                                                 const std::filesystem::path& path);
// The export's temporary file moved onto its destination (`finish_export`):
// what the status then says ("Exported .{ext} to {file name}"), or the
// failure's text.
Expected<std::string, std::string> place_export(ExportedFile& exported, SpreadsheetFormat format,
                                                const std::filesystem::path& destination);
// Puts what an applied import or export says on the status line, a failure
// as "Spreadsheet operation failed: {text}"; the failure's text, or nothing.
std::optional<std::string> say_interchange_outcome(std::string& status, Expected<std::string, std::string> said);

// Dispatches the sheets as one ImportSheets action and makes the last of
// them active. The failure's text, or nothing.
std::optional<std::string> dispatch_import(DispatchState& dispatch, WorkbookView& view, automerge::Document& document,
                                           std::vector<ImportedSheet> sheets);

// Moves a finished export onto its destination and syncs the folder. On
// failure the temporary file is removed (once the rename is done, a failed
// folder sync leaves the destination holding the new file all the same).
std::optional<std::string> finish_export(const std::filesystem::path& temporary,
                                         const std::filesystem::path& destination);

// Removes a file, ignoring every error.
void remove_file_quietly(const std::filesystem::path& path) noexcept;

// Ends the lifecycle operation, when one runs: failed with the id
// "zellix.io_failed" and the text, or succeeded without one.
void finish_file_operation(OperationRequests& operations, std::optional<std::string> error);

} // namespace zellix
