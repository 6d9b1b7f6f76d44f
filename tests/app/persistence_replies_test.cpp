/*
 * Tests what the application does with its persistence worker's replies, and the load, merge and
 * save path end to end. Some tests play the worker: a Worker attaches a channel and a job to a
 * ZellixApp, sends one reply, and poll_persistence or app.poll then reads it. The others let the
 * application start its own load and save against files in the fixture's folders, calling
 * poll_until or poll_until_settled until the wanted state is reached. In every test the reply is
 * sent after attach, because only attach installs the receiver the poll reads from.
 */
#include "actions/action_builders.hpp"
#include "app/persistence_replies.hpp"
#include "app_test_support.hpp"
#include "doc/sheet_list.hpp"
#include "doc/workbook_schema.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace zellix {
namespace {

using namespace app_test;
using platform_threads::channel;

// The test plays the worker: the application waits on a channel the test
// holds the other end of.
struct Worker {
    // The test's end of the channel; resetting it leaves the application's receiver with no
    // sender, which stands for a worker that went away.
    std::optional<PersistenceSender> sender;

    // Puts the application in the state it has after starting a job: the receiver, the job and a
    // generation equal to the job's, so a reply tagged with that generation counts as current.
    void attach(ZellixApp& app, PersistenceJob job)
    {
        // A fresh channel on each attach, so each Worker serves one application.
        auto [send, receive] = channel<PersistenceResult>();
        sender.emplace(std::move(send));
        app.persistence.persistence_receiver.emplace(std::move(receive));
        // The "reply of another generation" row depends on this: the job is load(2) while the
        // reply carries 1.
        app.persistence.persistence_generation = job.generation;
        app.persistence.persistence_job = std::move(job);
    }
};

// Heads of a new document after a single put of "x" on its root; the "reply for other heads" row
// expects a second call to give heads that differ from the saved ones.
Heads some_heads()
{
    automerge::Document doc;
    edit(doc, [](automerge::Transaction& tx) { (void)tx.put(automerge::ObjId::root(), "x", std::int64_t{1}); });
    return doc.heads();
}

// The fixture's helpers, workbook_path and workbook_folder, name the file and folder that the
// running application's own loads and saves use.
class PersistenceReplies : public PrivateFolders {};

// Every row of the failure table: what the reply or its absence does to the
// status, the one-second stamp and the opening of the workbook.
TEST_F(PersistenceReplies, FailureTable)
{
    // The heads a save job targets; a save reply is taken as current only when it names these same
    // heads.
    const Heads saved = some_heads();
    // One case: the open flag before polling, the job the app waits on, the reply, and what
    // status, failure stamp and open flag it should leave behind.
    struct Row {
        const char* name;
        bool open_before;
        PersistenceJob job;
        // Sends the reply, or drops the sender for a vanished worker.
        std::function<void(Worker&)> deliver;
        // The exact status message expected after the reply is handled.
        std::string status;
        // Whether last_persistence_failure, the one-second stamp, is set afterwards.
        bool stamp;
        bool open_after;
    };
    const auto vanish = [](Worker& w) { w.sender.reset(); };
    const auto send = [](PersistenceResult result) {
        // The reply sits behind a shared_ptr so std::function can copy the lambda while send still
        // moves the stored reply out; each row sends it once.
        return [result = std::make_shared<PersistenceResult>(std::move(result))](Worker& w) {
            (void)w.sender->send(std::move(*result));
        };
    };
    // Two stale cases differ. A load(2) that receives a reply for generation 1 is stamped, says
    // changes will be retried and opens the workbook. A save(3) that receives a load reply for
    // generation 3 gives only the stale message, with no stamp, and stays open.
    const std::vector<Row> rows{
        {"worker gone, no job", false, PersistenceJob::none(), vanish, "Workbook persistence worker disconnected", true,
         true},
        {"load worker gone", false, PersistenceJob::load(1), vanish,
         "Workbook load worker disconnected; opening a new workbook", true, true},
        {"save worker gone", true, PersistenceJob::save(1, saved), vanish,
         "Workbook save worker disconnected; changes will be retried", true, true},
        {"reply of another generation", false, PersistenceJob::load(2),
         send(WorkbookLoadReply{1, NoSavedWorkbook{}}),
         "Discarded a stale workbook persistence result; changes will be retried", true, true},
        {"reply of the wrong kind", true, PersistenceJob::save(3, saved),
         send(WorkbookLoadReply{3, NoSavedWorkbook{}}), "Discarded a stale workbook persistence result", false, true},
        {"reply for other heads", true, PersistenceJob::save(3, saved),
         send(WorkbookSaveReply{some_heads(), 3, WorkbookSaved{}}), "Discarded a stale workbook persistence result",
         false, true},
        {"load failed", false, PersistenceJob::load(1),
         send(WorkbookLoadReply{1, WorkbookLoadFailed{"could not decode saved workbook: bad", false}}),
         "Could not load saved workbook: could not decode saved workbook: bad", true, true},
        {"save failed", true, PersistenceJob::save(4, saved),
         send(WorkbookSaveReply{saved, 4, WorkbookSaveFailed{"No space left on device"}}),
         "Could not save workbook: No space left on device; changes will be retried", true, true},
    };
    // Each row gets its own application and document, so one row's state cannot reach the next.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ZellixApp app;
        automerge::Document doc;
        app.persistence.workbook_open = row.open_before;
        // A marker status, so the check after the first poll shows that a poll with no reply
        // changed nothing.
        app.persistence.status_message = "before";
        Worker worker;
        worker.attach(app, row.job);
        // Nothing has been sent yet; this poll must leave the status and job as they are.
        poll_persistence(app, doc);
        EXPECT_EQ(app.persistence.status_message, "before"); // nothing yet
        row.deliver(worker);
        poll_persistence(app, doc);
        EXPECT_EQ(app.persistence.status_message, row.status);
        EXPECT_EQ(app.persistence.last_persistence_failure.has_value(), row.stamp);
        EXPECT_EQ(app.persistence.workbook_open, row.open_after);
        // Every row, whatever the outcome, ends with the receiver dropped and the job cleared back
        // to none.
        EXPECT_FALSE(app.persistence.persistence_receiver);
        EXPECT_EQ(app.persistence.persistence_job.kind, PersistenceJobKind::none);
        // A row that moves from closed to open has built a new document, checked here as a single
        // sheet.
        if (!row.open_before && row.open_after) {
            EXPECT_EQ(doc_sheet_count_existing(doc), 1u); // a new "Sheet1"
        }
    }
}

// A successful save stores its heads as saved_heads and clears the failure stamp. The status
// changes only when it is recovering from a failure that is not held.
TEST_F(PersistenceReplies, SavesClearTheStampAndSayWhenTheyRecovered)
{
    const Heads saved = some_heads();
    struct Before {
        bool failed;
        bool held;
        const char* status;
    };
    // Cases: no earlier failure keeps "Typing". A failure with no hold becomes "Workbook saved". A
    // failure with the hold set keeps "Typing".
    for (const Before before : {Before{false, false, "Typing"}, Before{true, false, "Workbook saved"},
                                Before{true, true, "Typing"}}) {
        ZellixApp app;
        automerge::Document doc;
        app.persistence.workbook_open = true;
        app.persistence.status_message = "Typing";
        app.persistence.status_message_held = before.held;
        if (before.failed) {
            app.persistence.last_persistence_failure = persistence_now();
        }
        Worker worker;
        worker.attach(app, PersistenceJob::save(5, saved));
        (void)worker.sender->send(WorkbookSaveReply{saved, 5, WorkbookSaved{}});
        poll_persistence(app, doc);
        EXPECT_EQ(app.persistence.saved_heads, saved);
        EXPECT_FALSE(app.persistence.last_persistence_failure);
        EXPECT_EQ(app.persistence.status_message, before.status);
    }
}

// With no job pending, any reply is thrown away: the status keeps its starting "Ready", nothing
// opens, and the receiver is still dropped.
TEST_F(PersistenceReplies, AReplyWithoutAJobIsDroppedSilently)
{
    ZellixApp app;
    automerge::Document doc;
    Worker worker;
    worker.attach(app, PersistenceJob::none());
    (void)worker.sender->send(WorkbookLoadReply{0, NoSavedWorkbook{}});
    poll_persistence(app, doc);
    EXPECT_EQ(app.persistence.status_message, "Ready");
    EXPECT_FALSE(app.persistence.workbook_open);
    EXPECT_FALSE(app.persistence.persistence_receiver);
}

// A file the load worker could neither read nor move stops every save.
TEST_F(PersistenceReplies, AnUnreadableFileLeftInPlaceStopsSaving)
{
    ZellixApp app;
    automerge::Document doc;
    app.persistence.load_started = true;
    Worker worker;
    worker.attach(app, PersistenceJob::load(1));
    (void)worker.sender->send(WorkbookLoadReply{
        1, WorkbookLoadFailed{"could not read saved workbook: x; the file could not be moved aside", true}});
    // The full poll runs here, not only poll_persistence, so every step that could start a save
    // also takes part.
    app.poll(doc);
    EXPECT_TRUE(app.persistence.workbook_open);
    EXPECT_TRUE(app.persistence.unreadable_workbook_in_place);
    // Five more polls leave room for a save to begin; none does, and no workbook file appears at
    // the path.
    for (int i = 0; i < 5; ++i) {
        app.poll(doc);
    }
    EXPECT_EQ(app.persistence.persistence_job.kind, PersistenceJobKind::none);
    EXPECT_FALSE(std::filesystem::exists(workbook_path()));
}

// A workbook file that exists but did not make it into the live document
// is moved aside before anything can be saved over it, and stays as it was.
TEST_F(PersistenceReplies, AWorkbookThatCouldNotBeImportedIsKeptByteForByte)
{
    // The saved workbook has a sheet name with a control character, so importing it fails even
    // though the bytes decode.
    automerge::Document saved;
    edit(saved, [](automerge::Transaction& tx) {
        const std::uint64_t sheet = written(doc_add_sheet(tx, "Bad\x01name", ""));
        written(set_cell_by_a1(tx, sheet, "A1", "kept"));
    });
    const std::vector<std::uint8_t> bytes = saved.save();
    write_bytes(workbook_path(), bytes);

    // The live document already holds a change (from a collaborator, say).
    automerge::Document live;
    // The live document already has a change, so opening must import the saved sheets into it
    // rather than take the file as it stands.
    edit(live, [](automerge::Transaction& tx) { written(doc_append_sheet_named(tx, "Theirs")); });
    ZellixApp app;
    ASSERT_TRUE(poll_until(app, live, [&] { return app.persistence.workbook_open; }));
    // rfind with position 0 tests for a prefix; the part of the kept file's name after
    // "unreadable-" varies, so only the prefix is checked.
    EXPECT_EQ(app.persistence.status_message.rfind("Could not import saved workbook: imported sheet name is empty, too long, "
                                       "or contains control characters; the file was kept as workbook.automerge."
                                       "unreadable-",
                                       0),
              0u)
        << app.persistence.status_message;
    // Exactly one kept copy, with the original bytes, both now and after the next save below.
    const auto kept = files_starting(workbook_folder(), "workbook.automerge.unreadable-");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(read_bytes(kept[0]), bytes);

    // The next save writes a new workbook file and leaves the kept one alone.
    ASSERT_TRUE(poll_until(app, live, [&] { return std::filesystem::exists(workbook_path()); }));
    ASSERT_TRUE(poll_until_settled(app, live));
    EXPECT_EQ(read_bytes(kept[0]), bytes);
    EXPECT_EQ(files_starting(workbook_folder(), "workbook.automerge.unreadable-").size(), 1u);
}

// The saved workbook and a change that reached the live document before it
// share an actor and a sequence number: the merge fails half way.
TEST_F(PersistenceReplies, AWorkbookThatCouldNotBeMergedIsKeptByteForByte)
{
    // A fixed actor, so peer and saved write their changes under the same actor.
    const automerge::ActorId actor = *automerge::ActorId::from_hex("0123456789abcdef0123456789abcdef");
    automerge::Document peer(actor);
    edit(peer, [](automerge::Transaction& tx) { written(doc_append_sheet_named(tx, "Shared")); });
    // The fork uses the same actor, so the next change on each side gets the same sequence number
    // with different contents, and the merge fails.
    automerge::Document saved = peer.fork(actor);
    edit(peer, [](automerge::Transaction& tx) { written(set_cell_by_a1(tx, 0, "A1", "peer")); });
    edit(saved, [](automerge::Transaction& tx) { written(set_cell_by_a1(tx, 0, "A1", "saved")); });
    const std::vector<std::uint8_t> bytes = saved.save();
    write_bytes(workbook_path(), bytes);

    // The peer's second change arrived without the first: it waits, and the
    // live document still has no heads.
    automerge::Document live;
    // Only peer's last change is applied. Its dependency is missing, so it waits and the live
    // document has no heads.
    ASSERT_TRUE(live.apply_chunks(peer.change_chunks().back()).ok());
    ASSERT_TRUE(live.heads().empty());

    ZellixApp app;
    ASSERT_TRUE(poll_until(app, live, [&] { return app.persistence.workbook_open; }));
    // The message starts with the merge failure and names the kept file; everything in between
    // comes from the merge error.
    EXPECT_EQ(app.persistence.status_message.rfind("Saved workbook could not be merged: ", 0), 0u) << app.persistence.status_message;
    EXPECT_NE(app.persistence.status_message.find("; the file was kept as workbook.automerge.unreadable-"), std::string::npos)
        << app.persistence.status_message;
    const auto kept = files_starting(workbook_folder(), "workbook.automerge.unreadable-");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(read_bytes(kept[0]), bytes);
    ASSERT_TRUE(poll_until(app, live, [&] { return std::filesystem::exists(workbook_path()); }));
    ASSERT_TRUE(poll_until_settled(app, live));
    EXPECT_EQ(read_bytes(kept[0]), bytes);
}

// Sheets from the saved file are added after those already in the live document, and their
// formulas are evaluated, so "=1+2" in B2 shows as "3".
TEST_F(PersistenceReplies, SavedSheetsJoinALiveDocumentThatHasChanges)
{
    automerge::Document saved;
    edit(saved, [](automerge::Transaction& tx) {
        const std::uint64_t sheet = written(doc_append_sheet_named(tx, "Mine"));
        written(set_cell_by_a1(tx, sheet, "B2", "=1+2"));
    });
    write_bytes(workbook_path(), saved.save());
    automerge::Document live;
    edit(live, [](automerge::Transaction& tx) { written(doc_append_sheet_named(tx, "Theirs")); });
    ZellixApp app;
    ASSERT_TRUE(poll_until(app, live, [&] { return app.persistence.workbook_open; }));
    // Live sheets come first: "Theirs" was in the live document, and "Mine" came from the file.
    EXPECT_EQ(app.view.sheet_names, (std::vector<std::string>{"Theirs", "Mine"}));
    ASSERT_EQ(app.view.sheet_snapshots.size(), 2u);
    ASSERT_EQ(app.view.sheet_snapshots[1].cells.size(), 1u);
    EXPECT_EQ(app.view.sheet_snapshots[1].cells[0].raw, "=1+2");
    EXPECT_EQ(app.view.sheet_snapshots[1].cells[0].display, "3");
    // Saved at once, with both sheets.
    EXPECT_EQ(app.persistence.persistence_job.kind, PersistenceJobKind::save);
    // The file read back holds both sheets, so the save included the merged result.
    ASSERT_TRUE(poll_until_settled(app, live));
    auto reread = automerge::Document::load(read_bytes(workbook_path()));
    ASSERT_TRUE(reread);
    EXPECT_EQ(doc_sheet_count_existing(*reread), 2u);
}

// ------------------------------------------------------------------ baseline

TEST_F(PersistenceReplies, ANewWorkbookIsSavedAndThenOpensWithoutBeingWrittenAgain)
{
    {
        // First run, with no file: a new workbook with "Sheet1" and A1 selected.
        ZellixApp app;
        automerge::Document live;
        ASSERT_TRUE(poll_until(app, live, [&] { return app.persistence.workbook_open; }));
        EXPECT_EQ(app.view.sheet_names, std::vector<std::string>{"Sheet1"});
        EXPECT_EQ(app.grid.current_range, SelectionRange::cell(0, 0));
        // The baseline is the workbook right after "Sheet1"; the structure
        // the first refresh put in place starts a save at once.
        EXPECT_FALSE(app.persistence.saved_heads.empty());
        EXPECT_NE(app.persistence.saved_heads, live.heads());
        EXPECT_EQ(app.persistence.persistence_job.kind, PersistenceJobKind::save);
        ASSERT_TRUE(poll_until_settled(app, live));
        EXPECT_EQ(app.persistence.saved_heads, live.heads());
    }
    // Bytes and modification time taken now prove that the second run does not write the file.
    const std::vector<std::uint8_t> bytes = read_bytes(workbook_path());
    const auto written_at = std::filesystem::last_write_time(workbook_path());
    // Second run: it loads the file the first run saved.
    ZellixApp app;
    automerge::Document live;
    ASSERT_TRUE(poll_until_settled(app, live));
    // Twenty extra polls leave time for any save that should not happen.
    for (int i = 0; i < 20; ++i) {
        app.poll(live);
    }
    EXPECT_EQ(app.persistence.persistence_generation, 1u); // the load, and no save
    EXPECT_EQ(app.persistence.saved_heads, live.heads());
    EXPECT_EQ(read_bytes(workbook_path()), bytes);
    EXPECT_EQ(std::filesystem::last_write_time(workbook_path()), written_at);
    EXPECT_EQ(app.view.sheet_names, std::vector<std::string>{"Sheet1"});
}

// The stored active sheet (index 1) is shown on opening, with the selection reset to A1.
TEST_F(PersistenceReplies, TheStoredActiveSheetOpensAndNothingIsSavedUntilAChange)
{
    automerge::Document saved;
    edit(saved, [](automerge::Transaction& tx) {
        written(doc_append_sheet_named(tx, "One"));
        const std::uint64_t two = written(doc_append_sheet_named(tx, "Two"));
        written(set_cell_by_a1(tx, two, "C3", "7"));
        (void)doc_read_settings(tx);
        (void)tx.put(doc_workbook_map(tx), doc_keys::active, std::int64_t{1});
    });
    write_bytes(workbook_path(), saved.save());
    ZellixApp app;
    automerge::Document live;
    ASSERT_TRUE(poll_until_settled(app, live));
    EXPECT_EQ(app.view.active_sheet, 1u);
    EXPECT_EQ(app.grid.current_range, SelectionRange::cell(0, 0));
    EXPECT_EQ(shown(app, "C3"), "7");
    // Opening took one generation for the load; a workbook read back unchanged is not saved.
    EXPECT_EQ(app.persistence.persistence_generation, 1u);

    // A change is saved.
    (void)dispatch_action(app.dispatch_state, live, make_set_cell_action(1, sheet_id_at(app.view, 1), 0, 0, "new", std::nullopt));
    // A single poll after an edit is enough for a save job to start.
    app.poll(live);
    EXPECT_EQ(app.persistence.persistence_job.kind, PersistenceJobKind::save);
}

// The file decodes but has an empty sheet list; opening adds "Sheet1".
TEST_F(PersistenceReplies, AWorkbookWithoutSheetsGetsSheet1AndIsSaved)
{
    automerge::Document saved;
    edit(saved, [](automerge::Transaction& tx) { (void)doc_sheets_list(tx); });
    write_bytes(workbook_path(), saved.save());
    ZellixApp app;
    automerge::Document live;
    ASSERT_TRUE(poll_until(app, live, [&] { return app.persistence.workbook_open; }));
    // Since the baseline is empty, the added "Sheet1" is a difference from it, and that difference
    // drives the save checked next.
    EXPECT_TRUE(app.persistence.saved_heads.empty());
    ASSERT_TRUE(poll_until_settled(app, live));
    auto reread = automerge::Document::load(read_bytes(workbook_path()));
    ASSERT_TRUE(reread);
    EXPECT_EQ(doc_sheet_count_existing(*reread), 1u);
}

TEST_F(PersistenceReplies, AGarbageFileIsKeptAsideAndTheWorkbookOpensNew)
{
    // Bytes that do not decode as a workbook.
    const std::vector<std::uint8_t> garbage{'n', 'o', 't', ' ', 'a', ' ', 'w', 'o', 'r', 'k', 'b', 'o', 'o', 'k'};
    write_bytes(workbook_path(), garbage);
    ZellixApp app;
    automerge::Document live;
    ASSERT_TRUE(poll_until(app, live, [&] { return app.persistence.workbook_open; }));
    // The decode error's own wording follows this prefix, so only the prefix is checked.
    EXPECT_EQ(app.persistence.status_message.rfind("Could not load saved workbook: could not decode saved workbook: ", 0), 0u);
    EXPECT_EQ(app.view.sheet_names, std::vector<std::string>{"Sheet1"});
    const auto kept = files_starting(workbook_folder(), "workbook.automerge.unreadable-");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(read_bytes(kept[0]), garbage);
    ASSERT_TRUE(poll_until(app, live, [&] { return std::filesystem::exists(workbook_path()); }));
    EXPECT_EQ(read_bytes(kept[0]), garbage);
    // The message outlives the save that replaced the file, until the user acts.
    ASSERT_TRUE(poll_until_settled(app, live));
    // The message is held, so the save that wrote the new file does not replace it.
    EXPECT_EQ(app.persistence.status_message.rfind("Could not load saved workbook: ", 0), 0u);
    EXPECT_TRUE(app.persistence.status_message_held);
    // An arrow-down key press counts as the user acting and releases the hold.
    app.handle_event(live, varo_ui::events::KeyEvent{varo_ui::events::Key::named(varo_ui::events::NamedKey::arrow_down), ""},
                     {}, 1.0);
    EXPECT_FALSE(app.persistence.status_message_held);
}

TEST_F(PersistenceReplies, AnExhaustedGenerationOpensAnEmptyWorkbook)
{
    ZellixApp app;
    automerge::Document live;
    // With the generation at its maximum, no number is left for the load job, so the load cannot
    // start.
    app.persistence.persistence_generation = std::numeric_limits<std::uint64_t>::max();
    app.poll(live);
    // The failure still opens a new empty workbook, with a stamp and a message asking for a
    // restart.
    EXPECT_TRUE(app.persistence.workbook_open);
    EXPECT_EQ(app.persistence.status_message,
              "Could not start workbook load: workbook persistence generation is exhausted; restart Zellix");
    EXPECT_TRUE(app.persistence.last_persistence_failure);
    EXPECT_EQ(app.view.sheet_names, std::vector<std::string>{"Sheet1"});
}

} // namespace
} // namespace zellix
