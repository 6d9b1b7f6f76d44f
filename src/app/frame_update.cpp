// The per-frame update: the one place where background work comes back into
// the application. In this order:
//
//  1. while the workbook is not open: the locale setting, the one-time load
//     start, the persistence reply; nothing else until it opens
//  2. a queued file request
//  3. a pending reveal
//  4. the file chooser's reply
//  5. the interchange worker's result
//  6. a commit the operation lifecycle asked for
//  7. the persistence reply
//  8. the refresh
//  9. the status line
// 10. the save check

#include "app/frame_update.hpp"

#include "app/document_changes.hpp"
#include "app/file_chooser.hpp"
#include "app/interchange_steps.hpp"
#include "app/operation_lifecycle.hpp"
#include "app/persistence_replies.hpp"
#include "app/sheet_selection.hpp"
#include "app/status_line.hpp"
#include "app/zellix_app.hpp"
#include "base/a1.hpp"
#include "doc/workbook_file.hpp"
#include "doc/workbook_schema.hpp"
#include "grid/grid_selection.hpp"
#include "threads/named_thread.hpp"

#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <utility>

namespace zellix {

namespace {

// Starts the load worker of the next generation on the workbook's file,
// noting the document's heads as the load starts; the failure's text, or
// nothing.
std::optional<std::string> start_load_worker(PersistenceState& persistence, Heads heads)
{
    if (persistence.persistence_generation == std::numeric_limits<std::uint64_t>::max()) {
        return std::string("workbook persistence generation is exhausted; restart Zellix");
    }
    std::optional<std::filesystem::path> path = workbook_store_path();
    if (!path) {
        return std::string("no per-user data directory is available");
    }
    const std::uint64_t generation = persistence.persistence_generation + 1;
    auto [sender, receiver] = platform_threads::channel<PersistenceResult>();
    auto started = platform_threads::spawn_named(
        "zellix-persistence-load", [sender = std::move(sender), path = std::move(*path), generation]() mutable {
            run_workbook_load(std::move(sender), std::move(path), generation);
        });
    if (!started) {
        return "could not start workbook load worker: " + started.error().message;
    }
    persistence.persistence_thread.hold(std::move(started.thread()));
    persistence.persistence_generation = generation;
    persistence.persistence_receiver.emplace(std::move(receiver));
    persistence.persistence_job = PersistenceJob::load(generation);
    persistence.load_heads = std::move(heads);
    persistence.status_message = "Loading workbook…";
    return std::nullopt;
}

} // namespace

void start_workbook_load(PersistenceState& persistence, WorkbookView& view, GridView& grid,
                         automerge::Document& document)
{
    if (!persistence.screenshot_mode) {
        const std::optional<std::string> failure = start_load_worker(persistence, document.heads());
        if (!failure) {
            return;
        }
        // A workbook file there was never read: keep it out of the next save's way.
        persistence.status_message =
            "Could not start workbook load: " + *failure + keep_saved_workbook_aside(persistence);
        persistence.status_message_held = true;
        persistence.last_persistence_failure = persistence_now();
    }
    finish_document_open(persistence, view, grid, document, std::nullopt);
}

void take_pending_reveal(OperationRequests& operations, GridView& grid, WorkbookView& view, DocumentChanges& changes)
{
    std::optional<PendingReveal> reveal = std::exchange(operations.pending_reveal, std::nullopt);
    if (!reveal) {
        return;
    }
    const std::optional<std::uint64_t> index = doc_find_sheet_by_id(changes.document(), reveal->sheet_id);
    if (!index) {
        changes.say("That sheet no longer exists");
        return;
    }
    if (!select_sheet(grid, view, changes, *index)) {
        return;
    }
    const CellAddress cell = reveal->cell.value_or(CellAddress{0, 0});
    select_cell(grid, cell.col, cell.row);
    const std::string name = *index < view.sheet_names.size() ? view.sheet_names[*index] : std::string();
    changes.say("Went to " + name + "!" + format_a1(cell.col, cell.row));
}

void update_status_line(WorkbookView& view, const GridView& grid, std::string_view status_message,
                        StatusDisplay& status)
{
    view.active_format = active_cell_format(view, grid);
    std::string line = status_line_text(view, grid, status_message, view.active_format).value_or(std::string());
    if (line != status.line) {
        if (!line.empty()) {
            status.bubble.poke(varo_ui::status_bubble::Clock::now());
        }
        status.line = std::move(line);
    }
}

void ZellixApp::poll(automerge::Document& document)
{
    if (!persistence.workbook_open) {
        view.locale = load_locale_setting();
        if (!persistence.load_started) {
            persistence.load_started = true;
            start_workbook_load(persistence, view, grid, document);
        }
        poll_persistence(*this, document);
        if (!persistence.workbook_open) {
            return;
        }
    }
    DocumentChanges changes{*this, document};
    start_queued_file_request(operations, interchange, persistence.status_message, view, document);
    take_pending_reveal(operations, grid, view, changes);
    poll_file_chooser(operations, interchange, persistence.status_message, view, document);
    poll_interchange(*this, document);
    run_lifecycle_commit(operations, interchange, persistence.status_message, view, dispatch_state, changes);
    poll_persistence(*this, document);
    refresh_after_change(*this, document);
    update_status_line(view, grid, persistence.status_message, status);
    start_workbook_save(persistence, document);
}

} // namespace zellix
