#pragma once
// The operation lifecycle's steps of the per-frame update: starting an
// import or export queued with a path, and committing a staged result the
// platform asked for.

#include "app/zellix_app.hpp"

namespace zellix {

class DocumentChanges;

// Starts the job of the queued request, if any, for its lifecycle operation;
// a job that cannot start ends the operation with its failure in the status.
void start_queued_file_request(OperationRequests& operations, InterchangeJobs& jobs, std::string& status_message,
                               const WorkbookView& workbook, automerge::Document& document);

// Applies the staged result of the jobs when the lifecycle operation now
// running asked for its commit (an import through the document's port, an
// export onto its file), says how it went and stores the operation's
// outcome. A cancelled job's result is dropped.
void run_lifecycle_commit(OperationRequests& operations, InterchangeJobs& jobs, std::string& status_message,
                          WorkbookView& view, DispatchState& dispatch, DocumentChanges& changes);

} // namespace zellix
