/*
 * Starts a background save when the document has changed since the last saved heads. After the
 * guards and a one-second backoff after a failure, it takes the next generation and spawns a named
 * worker. The worker gets a fork of the document, the heads and the store path. The receiver and
 * the job are then recorded, so later calls return early until that job ends. fail records the
 * failure time, which starts the backoff.
 */
#include "doc/persistence_state.hpp"

#include "doc/workbook_file.hpp"
#include "threads/named_thread.hpp"

#include <chrono>
#include <limits>
#include <string_view>
#include <utility>

namespace zellix {
namespace {

constexpr std::chrono::seconds save_backoff{1};

void fail(PersistenceState& app, std::string_view text)
{
    // The text says the save will be retried: a later call tries again once the backoff has
    // passed.
    app.status_message = "Could not save workbook: ";
    app.status_message += text;
    app.status_message += "; changes will be retried";
    app.last_persistence_failure = persistence_now();
}

} // namespace

void start_workbook_save(PersistenceState& app, const automerge::Document& document)
{
    // No save in screenshot mode, without an open workbook, while a result is awaited or another
    // job runs, or while an unreadable file still lies at the workbook's path.
    if (app.screenshot_mode || !app.workbook_open || app.persistence_receiver
        || app.persistence_job.kind != PersistenceJobKind::none || app.unreadable_workbook_in_place) {
        return;
    }
    Heads heads = document.heads();
    if (heads == app.saved_heads) {
        return;
    }
    // A failure at time t makes calls before t + 1s return without trying.
    if (app.last_persistence_failure && persistence_now() - *app.last_persistence_failure < save_backoff) {
        return;
    }
    // The counter only grows, so its last value is refused rather than wrapped to 0.
    if (app.persistence_generation == std::numeric_limits<std::uint64_t>::max()) {
        fail(app, "workbook persistence generation is exhausted; restart Zellix");
        return;
    }
    // The generation is stored only once the worker has started, so a failed start does not use
    // one up.
    const std::uint64_t generation = app.persistence_generation + 1;
    std::optional<std::filesystem::path> path = workbook_store_path();
    if (!path) {
        fail(app, "no per-user data directory is available");
        return;
    }

    auto [sender, receiver] = platform_threads::channel<PersistenceResult>();
    auto started = platform_threads::spawn_named(
        "zellix-persistence-save",
        [sender = std::move(sender), fork = document.fork(), heads, path = std::move(*path), generation]() mutable {
            run_workbook_save(std::move(sender), std::move(fork), std::move(heads), std::move(path), generation);
        });
    if (!started) {
        fail(app, "could not start workbook save worker: " + started.error().message);
        return;
    }
    app.persistence_thread.hold(std::move(started.thread()));

    // State changes only after a successful spawn, so every early return leaves `app` as it was,
    // apart from the failure fields.
    app.persistence_generation = generation;
    app.persistence_receiver.emplace(std::move(receiver));
    app.persistence_job = PersistenceJob::save(generation, std::move(heads));
}

} // namespace zellix
