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

#include "app/file_chooser.hpp"
#include "app/interchange_steps.hpp"
#include "app/operation_lifecycle.hpp"
#include "app/persistence_replies.hpp"
#include "app/sheet_selection.hpp"
#include "app/status_line.hpp"
#include "base/a1.hpp"
#include "doc/workbook_file.hpp"
#include "doc/workbook_schema.hpp"
#include "grid/grid_selection.hpp"
#include "threads/named_thread.hpp"

#include <limits>
#include <string>
#include <utility>

namespace zellix {

namespace {

void fail_load_start(ZellixApp& app, automerge::Document& document, const std::string& text)
{
    // A workbook file there was never read: keep it out of the next save's way.
    app.persistence.status_message =
        "Could not start workbook load: " + text + keep_saved_workbook_aside(app.persistence);
    app.persistence.status_message_held = true;
    app.persistence.last_persistence_failure = persistence_now();
    finish_document_open(app, document, std::nullopt);
}

} // namespace

void start_workbook_load(ZellixApp& app, automerge::Document& document)
{
    if (app.persistence.screenshot_mode) {
        finish_document_open(app, document, std::nullopt);
        return;
    }
    Heads heads = document.heads();
    if (app.persistence.persistence_generation == std::numeric_limits<std::uint64_t>::max()) {
        fail_load_start(app, document, "workbook persistence generation is exhausted; restart Zellix");
        return;
    }
    std::optional<std::filesystem::path> path = workbook_store_path();
    if (!path) {
        fail_load_start(app, document, "no per-user data directory is available");
        return;
    }
    const std::uint64_t generation = app.persistence.persistence_generation + 1;
    auto [sender, receiver] = platform_threads::channel<PersistenceResult>();
    auto started = platform_threads::spawn_named(
        "zellix-persistence-load", [sender = std::move(sender), path = std::move(*path), generation]() mutable {
            run_workbook_load(std::move(sender), std::move(path), generation);
        });
    if (!started) {
        fail_load_start(app, document, "could not start workbook load worker: " + started.error().message);
        return;
    }
    app.persistence.persistence_thread.hold(std::move(started.thread()));
    app.persistence.persistence_generation = generation;
    app.persistence.persistence_receiver.emplace(std::move(receiver));
    app.persistence.persistence_job = PersistenceJob::load(generation);
    app.persistence.load_heads = std::move(heads);
    app.persistence.status_message = "Loading workbook…";
}

void take_pending_reveal(ZellixApp& app, automerge::Document& document)
{
    std::optional<PendingReveal> reveal = std::exchange(app.operations.pending_reveal, std::nullopt);
    if (!reveal) {
        return;
    }
    const std::optional<std::uint64_t> index = doc_find_sheet_by_id(document, reveal->sheet_id);
    if (!index) {
        app.persistence.status_message = "That sheet no longer exists";
        return;
    }
    if (!select_sheet(app, document, *index)) {
        return;
    }
    const CellAddress cell = reveal->cell.value_or(CellAddress{0, 0});
    select_cell(app.grid, cell.col, cell.row);
    const std::string name = *index < app.view.sheet_names.size() ? app.view.sheet_names[*index] : std::string();
    app.persistence.status_message = "Went to " + name + "!" + format_a1(cell.col, cell.row);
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
            start_workbook_load(*this, document);
        }
        poll_persistence(*this, document);
        if (!persistence.workbook_open) {
            return;
        }
    }
    start_queued_file_request(operations, interchange, persistence.status_message, view, document);
    take_pending_reveal(*this, document);
    poll_file_chooser(operations, interchange, persistence.status_message, view, document);
    poll_interchange(*this, document);
    run_lifecycle_commit(*this, document);
    poll_persistence(*this, document);
    refresh_after_change(*this, document);
    update_status_line(view, grid, persistence.status_message, status);
    start_workbook_save(persistence, document);
}

} // namespace zellix
