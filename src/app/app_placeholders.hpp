#pragma once
// Stand-ins for the records of work that is not in the application yet:
// the interchange worker's channel and staged result, the file chooser's
// open request and the internal clipboard of copied cells. Each keeps the
// field's place and its empty initial state until its real record replaces it.

#include <cstdint>
#include <optional>

namespace zellix {

// The receiving end of the interchange worker's channel.
struct InterchangeReceiverPlaceholder {};

// A finished import or export waiting for the platform's commit; empty at
// construction (state 2).
struct StagedInterchangeResult {
    std::uint8_t state = 2;
};

// The open file-chooser request.
struct PendingPick {};

// The internal clipboard of copied cells.
struct CellClipboardPlaceholder {};

} // namespace zellix
