#include "app/persistence_replies.hpp"

#include "actions/action_builders.hpp"
#include "actions/fresh_uuid.hpp"
#include "app/interchange_steps.hpp"
#include "app/sample_workbook.hpp"
#include "cell_text/number_format.hpp"
#include "doc/action_limits.hpp"
#include "doc/sheet_cells.hpp"
#include "doc/sheet_list.hpp"
#include "doc/unreadable_workbook.hpp"
#include "doc/workbook_file.hpp"
#include "doc/workbook_schema.hpp"
#include "grid/grid_selection.hpp"

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <variant>

namespace zellix {

namespace {

void stamp_failure(PersistenceState& persistence) { persistence.last_persistence_failure = persistence_now(); }

void open_workbook(ZellixApp& app, automerge::Document& document, const std::optional<Heads>& loaded_heads)
{
    finish_document_open(app.persistence, app.view, app.grid, document, loaded_heads);
}

// Protects the file when the workbook opens without it.
void open_without_saved_workbook(ZellixApp& app, automerge::Document& document)
{
    app.persistence.status_message += keep_saved_workbook_aside(app.persistence);
    app.persistence.status_message_held = true;
    open_workbook(app, document, std::nullopt);
}

// The saved sheets as an import takes them; refused past the import's limit
// of cells.
Expected<std::vector<ImportedSheet>, std::string> saved_sheets(const automerge::Document& loaded,
                                                               std::uint8_t currency)
{
    const std::uint64_t count = doc_sheet_count_existing(loaded);
    std::vector<ImportedSheet> sheets;
    std::uint64_t total = 0;
    for (std::uint64_t i = 0; i < count; ++i) {
        ImportedSheet sheet = saved_sheet_for_import(loaded, i, currency);
        total += sheet.cells.size();
        if (total > action_limits::import_cells) {
            return unexpected("the workbook contains more than " + std::to_string(action_limits::import_cells)
                              + " populated cells");
        }
        sheets.push_back(std::move(sheet));
    }
    return sheets;
}

// The saved sheets added to the live document as new sheets, in one
// ImportSheets action; the last of them becomes active. Fails with a text.
// They go in exactly as saved, raw texts and stored formats alike, not
// through a file import's reading of formats from texts: that would give
// back a format the user had cleared (a "$5" text shown as currency again)
// and read formats from formulas' cached results.
std::optional<std::string> import_saved_sheets(ZellixApp& app, automerge::Document& document,
                                               const automerge::Document& loaded)
{
    const auto currency = static_cast<std::uint8_t>(effective_currency(app.view.locale, app.view.doc_settings));
    Expected<std::vector<ImportedSheet>, std::string> sheets = saved_sheets(loaded, currency);
    if (!sheets) {
        return std::move(sheets).error();
    }
    if (sheets->empty()) {
        return std::nullopt;
    }
    return dispatch_import(app.dispatch_state, app.view, document, std::move(*sheets));
}

// The load worker kept the file aside already, and says where.
void open_after_failed_load(ZellixApp& app, automerge::Document& document, const WorkbookLoadFailed& failed)
{
    app.persistence.status_message = "Could not load saved workbook: " + failed.text;
    app.persistence.status_message_held = true;
    app.persistence.unreadable_workbook_in_place =
        app.persistence.unreadable_workbook_in_place || failed.unreadable_workbook_in_place;
    stamp_failure(app.persistence);
    open_workbook(app, document, std::nullopt);
}

// The live document has no history yet: it takes the loaded one.
void take_loaded_history(ZellixApp& app, automerge::Document& document, WorkbookLoaded& loaded)
{
    if (document.is_empty()) {
        // Nothing to merge with: the live document takes the loaded
        // history whole (shared until either side changes), keeping its
        // own actor. The same result as a merge, without replaying every
        // change.
        automerge::ActorId actor = document.actor();
        document = loaded.document.fork(std::move(actor));
        open_workbook(app, document, loaded.heads);
        return;
    }
    auto merged = document.merge(loaded.document);
    if (merged) {
        open_workbook(app, document, loaded.heads);
        return;
    }
    app.persistence.status_message = "Saved workbook could not be merged: " + merged.error().message;
    stamp_failure(app.persistence);
    open_without_saved_workbook(app, document);
}

// The live document was changed before the load came: the saved sheets
// join it as new sheets.
void join_saved_sheets(ZellixApp& app, automerge::Document& document, const WorkbookLoaded& loaded)
{
    if (const auto failure = import_saved_sheets(app, document, loaded.document)) {
        app.persistence.status_message =
            "Could not import saved workbook: " + *failure + keep_saved_workbook_aside(app.persistence);
        app.persistence.status_message_held = true;
        stamp_failure(app.persistence);
    }
    app.persistence.load_heads = document.heads();
    open_workbook(app, document, std::nullopt);
}

void handle_load(ZellixApp& app, automerge::Document& document, WorkbookLoadOutcome outcome)
{
    if (std::holds_alternative<NoSavedWorkbook>(outcome)) {
        open_workbook(app, document, std::nullopt);
    } else if (const auto* failed = std::get_if<WorkbookLoadFailed>(&outcome)) {
        open_after_failed_load(app, document, *failed);
    } else if (document.heads().empty()) {
        take_loaded_history(app, document, std::get<WorkbookLoaded>(outcome));
    } else {
        join_saved_sheets(app, document, std::get<WorkbookLoaded>(outcome));
    }
}

void handle_save(PersistenceState& persistence, const WorkbookSaveReply& reply)
{
    if (std::holds_alternative<WorkbookSaved>(reply.outcome)) {
        const bool had_failed = persistence.last_persistence_failure.has_value();
        persistence.last_persistence_failure.reset();
        persistence.saved_heads = reply.heads;
        if (had_failed && !persistence.status_message_held) {
            persistence.status_message = "Workbook saved";
        }
        return;
    }
    persistence.status_message =
        "Could not save workbook: " + std::get<WorkbookSaveFailed>(reply.outcome).text + "; changes will be retried";
    stamp_failure(persistence);
}

std::string disconnected_worker_text(PersistenceJobKind kind)
{
    switch (kind) {
    case PersistenceJobKind::none:
        break;
    case PersistenceJobKind::load:
        return "Workbook load worker disconnected; opening a new workbook";
    case PersistenceJobKind::save:
        return "Workbook save worker disconnected; changes will be retried";
    }
    return "Workbook persistence worker disconnected";
}

// A workbook that is not open yet opens without the saved one once its
// load has failed.
void open_if_still_closed(ZellixApp& app, automerge::Document& document)
{
    if (!app.persistence.workbook_open) {
        open_without_saved_workbook(app, document);
    }
}

// A worker that went without answering: its job ends failed.
void end_disconnected_worker(ZellixApp& app, automerge::Document& document)
{
    app.persistence.persistence_receiver.reset();
    const PersistenceJobKind kind = std::exchange(app.persistence.persistence_job, PersistenceJob::none()).kind;
    stamp_failure(app.persistence);
    app.persistence.status_message = disconnected_worker_text(kind);
    open_if_still_closed(app, document);
}

// A reply to a job other than the one running: the running job is given up
// and retried.
void drop_stale_reply(ZellixApp& app, automerge::Document& document)
{
    app.persistence.persistence_job = PersistenceJob::none();
    stamp_failure(app.persistence);
    app.persistence.status_message = "Discarded a stale workbook persistence result; changes will be retried";
    open_if_still_closed(app, document);
}

// The reply of the job that was running, handled when it is the reply that
// job waits for.
void take_reply(ZellixApp& app, automerge::Document& document, const PersistenceJob& job, PersistenceResult& result)
{
    if (auto* load = std::get_if<WorkbookLoadReply>(&result); load != nullptr && job.kind == PersistenceJobKind::load) {
        handle_load(app, document, std::move(load->outcome));
        return;
    }
    if (const auto* save = std::get_if<WorkbookSaveReply>(&result);
        save != nullptr && job.kind == PersistenceJobKind::save && job.save_heads == save->heads) {
        handle_save(app.persistence, *save);
        return;
    }
    app.persistence.status_message = "Discarded a stale workbook persistence result";
}

// A workbook without sheets gets its first (the sample workbook in
// screenshot mode); the active sheet and cell are chosen. The status of
// writing the new workbook.
automerge::Status start_workbook_view(automerge::Transaction& tx, bool sample, WorkbookView& view, GridView& grid)
{
    if (!doc_is_empty(tx)) {
        view.active_sheet = doc_active_sheet(tx);
        select_cell(grid, 0, 0);
        return {};
    }
    view.active_sheet = 0;
    if (sample) {
        select_cell(grid, 4, 1); // E2
        return write_sample_workbook(tx);
    }
    select_cell(grid, 0, 0);
    if (auto added = doc_append_sheet_named(tx, "Sheet1"); !added) {
        return std::move(added).error();
    }
    return {};
}

// The saved baseline: what was loaded, unchanged, needs no save.
void set_saved_baseline(PersistenceState& persistence, const Heads& current, const std::optional<Heads>& loaded_heads)
{
    const std::optional<Heads> at_load_start = std::exchange(persistence.load_heads, std::nullopt);
    const bool nothing_before_load = !at_load_start || at_load_start->empty();
    const bool loaded_as_is = !loaded_heads || *loaded_heads == current;
    persistence.saved_heads = nothing_before_load && loaded_as_is ? current : Heads{};
}

} // namespace

std::string keep_saved_workbook_aside(PersistenceState& persistence)
{
    const std::optional<std::filesystem::path> path = workbook_store_path();
    if (!path) {
        return {};
    }
    std::error_code error;
    if (std::filesystem::symlink_status(*path, error).type() == std::filesystem::file_type::not_found) {
        return {};
    }
    const KeptUnreadableWorkbook kept = keep_unreadable_workbook(*path, std::chrono::system_clock::now());
    if (kept.left_in_place) {
        persistence.unreadable_workbook_in_place = true;
    }
    return kept_workbook_note(kept);
}

void poll_persistence(ZellixApp& app, automerge::Document& document)
{
    if (!app.persistence.persistence_receiver) {
        return;
    }
    platform_threads::Received<PersistenceResult> received = app.persistence.persistence_receiver->try_receive();
    switch (received.state) {
    case platform_threads::ReceiveState::empty:
        return;
    case platform_threads::ReceiveState::disconnected:
        end_disconnected_worker(app, document);
        return;
    case platform_threads::ReceiveState::value:
        break;
    }
    app.persistence.persistence_receiver.reset();
    if (app.persistence.persistence_job.kind == PersistenceJobKind::none) {
        return;
    }
    PersistenceResult& result = *received.value;
    const std::uint64_t generation = std::visit([](const auto& reply) { return reply.generation; }, result);
    if (generation != app.persistence.persistence_job.generation) {
        drop_stale_reply(app, document);
        return;
    }
    const PersistenceJob job = std::exchange(app.persistence.persistence_job, PersistenceJob::none());
    take_reply(app, document, job, result);
}

void finish_document_open(PersistenceState& persistence, WorkbookView& view, GridView& grid,
                          automerge::Document& document, const std::optional<Heads>& loaded_heads)
{
    if (auto opened = document.transaction()) {
        automerge::Transaction tx = std::move(*opened);
        if (const automerge::Status created = start_workbook_view(tx, persistence.screenshot_mode, view, grid)) {
            tx.commit();
        } else {
            // A half-written new workbook is taken back whole.
            tx.rollback();
            persistence.status_message = "Could not create the new workbook: " + created.error().message;
        }
    }
    set_saved_baseline(persistence, document.heads(), loaded_heads);
    persistence.workbook_open = true;
}

ImportedSheet saved_sheet_for_import(const automerge::Document& loaded, std::uint64_t index,
                                     std::uint8_t default_currency)
{
    ImportedSheet sheet;
    sheet.sheet_id = fresh_uuid();
    const auto map = doc_existing_sheet_map(loaded, index);
    if (!map) {
        sheet.name = "Sheet" + std::to_string(index + 1);
        return sheet;
    }
    SheetContents contents = read_sheet_contents(loaded, *map, default_currency);
    sheet.name = contents.name.empty() ? "Sheet" + std::to_string(index + 1) : contents.name;
    sheet.cells.reserve(contents.raw.size());
    for (std::size_t i = 0; i < contents.raw.size(); ++i) {
        const CellAddress cell = contents.raw.key_at(i);
        const NumberFormat* format = contents.formats.find(cell);
        sheet.cells.push_back(CellWrite{cell.col, cell.row, contents.raw.value_at(i),
                                        format != nullptr ? std::optional(number_format_name(*format)) : std::nullopt});
    }
    return sheet;
}

} // namespace zellix
