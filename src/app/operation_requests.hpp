#pragma once
// OperationRequests: what the platform's operations and the menus left for
// the next update: an open file chooser, an import or export queued with a
// path, the lifecycle operation running and its commit request and outcome,
// and a sheet or cell to reveal.

#include "actions/zellix_operation.hpp"
#include "app/interchange_records.hpp"
#include "formula/cell_map.hpp"
#include "varo_ui/operation.hpp"

#include <optional>
#include <string>

namespace zellix {

// A reveal left by an operation for the next update: a sheet, or a cell of it.
struct PendingReveal {
    std::string sheet_id;
    std::optional<CellAddress> cell;
};

// An import or export with a path, waiting for the next update.
struct PendingFileRequest {
    varo_ui::operation::OperationId id;
    ZellixOperation operation;
};

struct OperationRequests {
    std::optional<PendingPick> pending_pick;
    std::optional<PendingFileRequest> pending_file_request;
    std::optional<varo_ui::operation::OperationId> lifecycle_operation;
    std::optional<varo_ui::operation::OperationId> commit_request;
    std::optional<varo_ui::operation::OperationOutcome> operation_outcome;
    std::optional<PendingReveal> pending_reveal;
};

} // namespace zellix
