#pragma once
// The application's fields for the workbook's persistence, and the save
// check that runs at the end of every per-frame update.

#include "automerge/document.hpp"
#include "doc/persistence_clock.hpp"
#include "doc/persistence_records.hpp"
#include "doc/persistence_workers.hpp"
#include "threads/joining_thread.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace zellix {

struct PersistenceState {
    // Reply of the running load or save worker.
    std::optional<PersistenceReceiver> persistence_receiver;
    // Shared by load and save; only grows.
    std::uint64_t persistence_generation = 0;
    PersistenceJob persistence_job;
    // Heads of the last successful save or of the opened workbook.
    Heads saved_heads;
    // Start of the one-second save back-off (persistence_now()).
    std::optional<PersistenceInstant> last_persistence_failure;
    bool workbook_open = false;
    bool screenshot_mode = false;
    std::string status_message = "Ready";
    // The status message says the saved workbook could not be opened: it
    // stays until the user's next action, and no routine save message
    // replaces it.
    bool status_message_held = false;
    // Set from a failed load whose file could be neither read nor moved
    // aside (WorkbookLoadFailed): no save may replace it.
    bool unreadable_workbook_in_place = false;
    // The workbook's load has been started (once per run).
    bool load_started = false;
    // The document's heads when the load started, or when the saved sheets
    // were imported; taken when the workbook opens, to tell whether what was
    // loaded needs a save.
    std::optional<Heads> load_heads;
    // The load or save worker, joined before the next starts and when the
    // state goes: a save under way when the application closes completes
    // (the file is then the old one or the new one, whole) before the
    // process ends.
    platform_threads::JoiningThread persistence_thread;
};

// Starts the save worker "zellix-persistence-save" when the workbook is
// open, no persistence job runs, the document's heads differ from
// `saved_heads` and the last failure is at least a second old. The worker
// gets a fork of the document, so editing goes on meanwhile. A failure to
// start sets the status "Could not save workbook: {}; changes will be
// retried" and restarts the back-off.
void start_workbook_save(PersistenceState& app, const automerge::Document& document);

} // namespace zellix
