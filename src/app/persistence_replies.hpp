#pragma once
// The replies of the persistence workers, the opening of the workbook, and
// the sample workbook of the screenshot scenes.

#include "actions/action_records.hpp"
#include "app/zellix_app.hpp"

#include <optional>

namespace zellix {

// Handles at most one reply of the load or save worker.
void poll_persistence(ZellixApp& app, automerge::Document& document);

// Makes the live document usable and marks the workbook open: a workbook
// without sheets gets "Sheet1" (the sample workbook in screenshot mode), the
// view's active sheet and the grid's cell are chosen and the saved baseline
// is set. It writes the document itself, before anything refreshes: the
// first refresh reads the workbook as it opened.
void finish_document_open(PersistenceState& persistence, WorkbookView& view, GridView& grid,
                          automerge::Document& document, const std::optional<Heads>& loaded_heads);

// One sheet of a loaded workbook as it is imported into a live document
// that already holds changes: its name, a new identity, and every cell's
// raw text and format exactly as saved.
ImportedSheet saved_sheet_for_import(const automerge::Document& loaded, std::uint64_t index,
                                     std::uint8_t default_currency);

// A saved workbook that did not make it into the live document is moved out
// of the next save's way (beside it, as an unreadable workbook is); when it
// cannot be moved, saving is stopped. The sentence saying so, for the status.
std::string keep_saved_workbook_aside(PersistenceState& persistence);

} // namespace zellix
