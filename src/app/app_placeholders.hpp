#pragma once
// Stand-ins for the records of work that is not in the application yet:
// the interchange worker's channel and staged result, the file chooser's
// open request, the internal clipboard of copied cells, and the search
// catalog's shared handles. Each keeps the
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

// The shared handles of the search catalog the refresh fills and the
// search provider reads.
struct SearchCatalogHandles {};

} // namespace zellix
