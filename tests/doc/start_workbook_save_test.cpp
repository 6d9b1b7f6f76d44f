/*
 * Tests for starting a workbook save: each one takes a fresh open PersistenceState and calls
 * start_workbook_save with a document. When a save starts, the generation goes up by one, a save
 * job records the document's heads, and a worker writes a fork of the document. The test reads the
 * worker's WorkbookSaveReply from persistence_receiver. The fixture's held clock keeps
 * persistence_now fixed until a test advances it, so the one-second retry back-off can be tested
 * to the millisecond.
 */
#include "doc/persistence_state.hpp"

#include "persistence_test_support.hpp"

#include <chrono>
#include <functional>
#include <limits>
#include <string>
#include <variant>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zellix {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class StartWorkbookSave : public persistence_test::DataFolder {
protected:
    // An open workbook whose document has changed since its baseline.
    static PersistenceState open_workbook()
    {
        // Only workbook_open is set; every other field keeps its default, so generation starts at
        // 0, as RetriesOneSecondAfterAFailure expects.
        PersistenceState app;
        app.workbook_open = true;
        return app;
    }

    static WorkbookSaveReply wait_for_reply(PersistenceState& app)
    {
        // A receiver exists only once a save has started; receive_for then waits up to 30 seconds
        // for the worker's reply.
        EXPECT_TRUE(app.persistence_receiver.has_value());
        auto received = app.persistence_receiver->receive_for(30s);
        EXPECT_EQ(received.state, platform_threads::ReceiveState::value);
        // std::get throws if the worker sent a result other than a save reply, which fails the
        // test.
        return std::get<WorkbookSaveReply>(std::move(*received.value));
    }

    static void expect_not_started(const PersistenceState& app, std::uint64_t generation)
    {
        // No receiver and an unchanged generation together show that no save was handed to a
        // worker.
        EXPECT_FALSE(app.persistence_receiver.has_value());
        EXPECT_EQ(app.persistence_generation, generation);
    }

    // Holds persistence_now at one instant, so failure stamps compare equal to it until advance
    // moves it.
    HeldPersistenceClock clock_;
};

TEST_F(StartWorkbookSave, SavesAForkWhileEditingGoesOn)
{
    automerge::Document doc = persistence_test::document_with(3);
    const Heads heads = doc.heads();
    PersistenceState app = open_workbook();
    app.persistence_generation = 41;

    // Generation 41 becomes 42 before the job starts, and the job keeps the heads the document has
    // at this call.
    start_workbook_save(app, doc);
    EXPECT_EQ(app.persistence_generation, 42u);
    EXPECT_EQ(app.persistence_job.kind, PersistenceJobKind::save);
    EXPECT_EQ(app.persistence_job.generation, 42u);
    EXPECT_EQ(app.persistence_job.save_heads, heads);
    EXPECT_EQ(app.status_message, "Ready");

    // The live document moves on; the worker writes the fork.
    {
        // This commit lands after the save started, so the reply and the loaded file still
        // carrying the old heads show the worker wrote the fork.
        auto tx = doc.transaction();
        ASSERT_TRUE(tx.has_value());
        ASSERT_TRUE(tx->put(automerge::ObjId::root(), "later", std::int64_t{1}).ok());
        (void)tx->commit();
    }
    const WorkbookSaveReply reply = wait_for_reply(app);
    EXPECT_EQ(persistence_test::save_text(reply), "saved");
    EXPECT_EQ(reply.generation, 42u);
    EXPECT_EQ(reply.heads, heads);
    // Loads with 43, one past the save's generation.
    const WorkbookLoadReply loaded = persistence_test::load_now(workbook(), 43);
    EXPECT_EQ(std::get<WorkbookLoaded>(loaded.outcome).heads, heads);
}

TEST_F(StartWorkbookSave, StartsNothingUnlessASaveIsDue)
{
    const automerge::Document doc = persistence_test::document_with(2);
    struct Case {
        const char* name;
        std::function<void(PersistenceState&)> setup;
    };
    // Each case alone must block the save. "reply pending" installs its own receiver, so only
    // there does has_value stay true.
    const Case cases[] = {
        {"screenshot mode", [](PersistenceState& app) { app.screenshot_mode = true; }},
        {"workbook not open", [](PersistenceState& app) { app.workbook_open = false; }},
        {"load running", [](PersistenceState& app) { app.persistence_job = PersistenceJob::load(5); }},
        {"save running", [&](PersistenceState& app) { app.persistence_job = PersistenceJob::save(5, {}); }},
        {"reply pending",
         [](PersistenceState& app) { app.persistence_receiver.emplace(platform_threads::channel<PersistenceResult>().second); }},
        {"nothing changed", [&](PersistenceState& app) { app.saved_heads = doc.heads(); }},
        {"failure just now", [](PersistenceState& app) { app.last_persistence_failure = persistence_now(); }},
        {"failure 999 ms ago", [](PersistenceState& app) { app.last_persistence_failure = persistence_now() - 999ms; }},
        {"unreadable file in place", [](PersistenceState& app) { app.unreadable_workbook_in_place = true; }},
    };
    // Each case starts from a fresh state at generation 5, so a started save would show as 6.
    for (const Case& c : cases) {
        PersistenceState app = open_workbook();
        app.persistence_generation = 5;
        c.setup(app);
        const std::string status = app.status_message;
        start_workbook_save(app, doc);
        EXPECT_EQ(app.persistence_generation, 5u) << c.name;
        EXPECT_EQ(app.status_message, status) << c.name;
        EXPECT_EQ(app.persistence_receiver.has_value(), std::string(c.name) == "reply pending") << c.name;
    }
    // No case created the data folder, so none of them reached the disk.
    EXPECT_FALSE(fs::exists(folder()));
}

TEST_F(StartWorkbookSave, RetriesOneSecondAfterAFailure)
{
    const automerge::Document doc = persistence_test::document_with(1);
    PersistenceState app = open_workbook();
    app.last_persistence_failure = persistence_now();

    // 999 ms after the failure is still inside the one-second back-off.
    clock_.advance(999ms);
    start_workbook_save(app, doc);
    expect_not_started(app, 0);

    // At exactly one second the save starts, and generation 0 becomes 1.
    clock_.advance(1ms);
    start_workbook_save(app, doc);
    EXPECT_EQ(app.persistence_generation, 1u);
    EXPECT_EQ(persistence_test::save_text(wait_for_reply(app)), "saved");
}

TEST_F(StartWorkbookSave, ExhaustedGenerationFailsAndStampsTheBackOff)
{
    const automerge::Document doc = persistence_test::document_with(1);
    PersistenceState app = open_workbook();
    // At the maximum the generation cannot be raised, so the save fails instead of wrapping to 0.
    app.persistence_generation = std::numeric_limits<std::uint64_t>::max();

    start_workbook_save(app, doc);
    expect_not_started(app, std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(app.persistence_job.kind, PersistenceJobKind::none);
    EXPECT_EQ(app.status_message, "Could not save workbook: workbook persistence generation is exhausted; restart "
                                  "Zellix; changes will be retried");
    // The failure is stamped at the held time, so the next try waits one second from now.
    EXPECT_EQ(app.last_persistence_failure, persistence_now());

    // One generation below the end still saves, with the last generation.
    app.persistence_generation = std::numeric_limits<std::uint64_t>::max() - 1;
    // One second later the back-off is over, and max − 1 becomes max.
    clock_.advance(1s);
    start_workbook_save(app, doc);
    EXPECT_EQ(app.persistence_job.generation, std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(wait_for_reply(app).generation, std::numeric_limits<std::uint64_t>::max());
}

} // namespace
} // namespace zellix
