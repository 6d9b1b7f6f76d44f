#pragma once
// The application's records of imports and exports under way: the open
// file-chooser request and what started the running job.

#include "interchange/spreadsheet_format.hpp"
#include "varo_portal/pick_request.hpp"
#include "varo_ui/operation.hpp"

#include <optional>

namespace zellix {

// What started an interchange job: the lifecycle operation it serves, or
// nothing for a job from the application's own menus (and operations applied
// at once). A menu job's result is applied when it arrives and never staged;
// a lifecycle job's result is staged only for that same operation, and
// never applied as a menu job's.
using InterchangeOrigin = std::optional<varo_ui::operation::OperationId>;

enum class PickKind : std::uint8_t {
    Import = 0,
    Export = 1,
};

// The open file-chooser request.
struct PendingPick {
    PickKind kind = PickKind::Import;
    SpreadsheetFormat format = SpreadsheetFormat::Csv;
    // The lifecycle operation the chooser serves; nothing for the menus'.
    InterchangeOrigin origin;
    // The chooser's reply; absent once no chooser is open.
    std::optional<varo_ui::portal::PickReceiver> reply;
};

} // namespace zellix
