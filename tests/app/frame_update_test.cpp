/*
 * Tests the per-frame update and its helpers. The update applies a workbook loaded through the
 * persistence channel and runs a queued reveal after it. It reads the locale setting from the
 * settings file, and it shows the status line with a bubble that is poked only on change. It also
 * opens the screenshot mode's sample workbook, whose shown values are checked cell by cell. Each
 * test writes its settings file under the fixture's private folders.
 */
#include "app/frame_update.hpp"
#include "app/persistence_replies.hpp"
#include "app/status_line.hpp"
#include "app_test_support.hpp"
#include "doc/sheet_list.hpp"
#include "doc/workbook_schema.hpp"

#include <gtest/gtest.h>

namespace zellix {
namespace {

using namespace app_test;

class FrameUpdate : public PrivateFolders {
protected:
    void write_settings(const std::string& text)
    {
        // The settings folder may not exist yet in a fresh private root.
        std::filesystem::create_directories(settings_path().parent_path());
        std::ofstream(settings_path()) << text;
    }
};

// While the load runs the update reads the locale and waits; a reveal left
// meanwhile stays queued and runs in the update that opens the workbook,
// after the open and before the refresh.
TEST_F(FrameUpdate, RequestsQueuedWhileLoadingRunAfterTheOpen)
{
    ZellixApp app;
    automerge::Document live;
    // The test keeps the sender and plays the loading side, while the app reads from the receiver.
    auto [sender, receiver] = platform_threads::channel<PersistenceResult>();
    app.persistence.load_started = true;
    app.persistence.persistence_generation = 1;
    // The job and the generation both equal 1, which the reply below must match to be accepted.
    app.persistence.persistence_job = PersistenceJob::load(1);
    app.persistence.persistence_receiver.emplace(std::move(receiver));
    // The sheet id refers to the second sheet added below, and CellAddress{2, 4} is C5.
    app.operations.pending_reveal = PendingReveal{"sheet-b", CellAddress{2, 4}};

    write_settings(R"({"locale": {"currency": "EUR", "date_format": "US", "time_format": "H12", "measurement": "Imperial"}})");
    app.poll(live);
    EXPECT_FALSE(app.persistence.workbook_open);
    EXPECT_TRUE(app.operations.pending_reveal);
    EXPECT_TRUE(app.view.sheet_names.empty());
    EXPECT_EQ(app.status.line, "");
    // The locale comes from the settings file even though no workbook is open yet.
    EXPECT_EQ(app.view.locale.currency, Currency::EUR);
    EXPECT_EQ(app.view.locale.measurement, Measurement::Imperial);

    automerge::Document saved;
    edit(saved, [](automerge::Transaction& tx) {
        written(doc_add_sheet(tx, "First", "sheet-a"));
        const std::uint64_t second = written(doc_add_sheet(tx, "Second", "sheet-b"));
        // The formula gives 42, which the shown value of C5 is checked against after the reveal.
        written(set_cell_by_a1(tx, second, "C5", "=6*7"));
    });
    Heads heads = saved.heads();
    // The reply carries generation 1, equal to persistence_generation, so the next poll takes it.
    ASSERT_TRUE(sender.send(WorkbookLoadReply{1, WorkbookLoaded{std::move(saved), std::move(heads)}}));
    app.poll(live);
    EXPECT_TRUE(app.persistence.workbook_open);
    EXPECT_FALSE(app.operations.pending_reveal);
    // Sheet index 1 is "Second", whose id the reveal named, and SelectionRange::cell(2, 4) is C5.
    EXPECT_EQ(app.view.active_sheet, 1u);
    EXPECT_EQ(app.grid.current_range, SelectionRange::cell(2, 4));
    EXPECT_EQ(app.persistence.status_message, "Went to Second!C5");
    EXPECT_EQ(app.status.line, "Went to Second!C5");
    EXPECT_EQ(shown(app, "C5"), "42");

    // The locale is read no more once the workbook is open.
    write_settings(R"({"locale": {"currency": "GBP", "date_format": "ISO", "time_format": "H24", "measurement": "Metric"}})");
    app.poll(live);
    EXPECT_EQ(app.view.locale.currency, Currency::EUR);

    // A reveal of a sheet that is gone says so and changes nothing else.
    app.operations.pending_reveal = PendingReveal{"gone", std::nullopt};
    app.poll(live);
    EXPECT_EQ(app.persistence.status_message, "That sheet no longer exists");
    EXPECT_EQ(app.view.active_sheet, 1u);
}

TEST_F(FrameUpdate, LocaleSettingFallsBackToTheDefault)
{
    const Locale fallback;
    // A default-constructed Locale is the fallback, both with no file and in each case below that
    // lacks a usable "locale" object.
    EXPECT_EQ(load_locale_setting(), fallback); // no file
    const struct {
        const char* text;
        Locale expected;
    } cases[] = {
        {"", fallback},
        {R"({"locale": 7})", fallback},
        {R"({"other": {}})", fallback},
        {"not json", fallback},
        {R"({"locale": {"currency": "CHF", "date_format": "EU", "time_format": "H12", "measurement": "Imperial"}})",
         Locale{Currency::CHF, DateFormat::EU, TimeFormat::H12, Measurement::Imperial}},
    };
    for (const auto& c : cases) {
        // Each case overwrites the file, so nothing carries over from the one before.
        write_settings(c.text);
        EXPECT_EQ(load_locale_setting(), c.expected) << c.text;
    }
}

TEST_F(FrameUpdate, StatusLinePokesTheBubbleOnceWhenItChanges)
{
    using varo_ui::status_bubble::Clock;
    ZellixApp app;
    // A poke 60 s in the past leaves the bubble hidden now, which separates a fresh poke from
    // none.
    const auto long_ago = Clock::now() - std::chrono::seconds(60);
    app.persistence.status_message = "Copied A1";
    update_status_line(app.view, app.grid, app.persistence.status_message, app.status);
    EXPECT_EQ(app.status.line, "Copied A1");
    EXPECT_TRUE(app.status.bubble.is_visible(Clock::now()));
    // The same line again pokes nothing.
    app.status.bubble.poke(long_ago);
    // The line is unchanged, so the bubble stays hidden after the back-dated poke.
    update_status_line(app.view, app.grid, app.persistence.status_message, app.status);
    EXPECT_FALSE(app.status.bubble.is_visible(Clock::now()));

    // An empty line replaces the stored one without a poke.
    app.persistence.status_message = "Ready";
    // Gives A1 (0, 0) a general format in the active evaluation.
    app.view.evaluation = SheetEvaluation{{}, std::make_shared<SheetFormats>(SheetFormats::from_entries({{{0, 0}, NumberFormat::general()}})),
                                     std::make_shared<SheetValues>()};
    // With the message "Ready" the stored line becomes empty, and the bubble is not poked.
    update_status_line(app.view, app.grid, app.persistence.status_message, app.status);
    EXPECT_EQ(app.status.line, "");
    EXPECT_FALSE(app.status.bubble.is_visible(Clock::now()));

    // "Ready" names the active cell's format; a cell without one is general.
    EXPECT_EQ(status_line_text(app.view, app.grid, app.persistence.status_message, NumberFormat::none()), "General");
    EXPECT_EQ(status_line_text(app.view, app.grid, app.persistence.status_message, NumberFormat::percent()), "Percent");
    app.persistence.status_message = "  Saved  ";
    // Surrounding spaces are trimmed from a message.
    EXPECT_EQ(status_line_text(app.view, app.grid, app.persistence.status_message, NumberFormat::percent()), "Saved");
}

// The sample workbook of the screenshot mode, opened by the first update.
TEST_F(FrameUpdate, SampleWorkbookValues)
{
    ZellixApp app;
    // In screenshot mode the first poll opens the sample workbook instead of loading from disk.
    app.persistence.screenshot_mode = true;
    automerge::Document doc;
    app.poll(doc);
    ASSERT_TRUE(app.persistence.workbook_open);
    EXPECT_EQ(app.view.sheet_names, (std::vector<std::string>{"Budget", "Sales"}));
    EXPECT_EQ(app.view.active_sheet, 0u);
    // SelectionRange::cell(4, 1) is E2, whose raw input is checked below.
    EXPECT_EQ(app.grid.current_range, SelectionRange::cell(4, 1));
    const struct {
        const char* cell;
        const char* text;
    } budget[] = {
        {"E2", "$3,600.00"}, {"F2", "1,200.00"}, {"B7", "$2,040.00"}, {"E7", "$6,355.00"},
        {"B10", "OK"},      {"B11", "$560.00"},   {"B12", "18.00%"},
        {"A6", "Entertainment"},
    };
    for (const auto& c : budget) {
        EXPECT_EQ(shown(app, c.cell), c.text) << c.cell;
    }
    EXPECT_EQ(app.grid.raw_inputs->find({4, 1})->c_str(), std::string("=SUM(B2:D2)"));
    EXPECT_EQ(active_cell_format(app.view, app.grid), NumberFormat::currency(Currency::USD));
    // Nothing of the screenshot mode is ever saved.
    EXPECT_EQ(app.persistence.persistence_job.kind, PersistenceJobKind::none);
    EXPECT_FALSE(std::filesystem::exists(workbook_path()));

    app.view.active_sheet = 1;
    // The shown values follow the active sheet only after refresh_after_change, so the Sales cells
    // are read after it.
    refresh_after_change(app, doc);
    const struct {
        const char* cell;
        const char* text;
    } sales[] = {{"F2", "55.500,00 €"}, {"G2", "31.67%"}, {"F6", "202.500,00 €"}, {"A5", "West"}};
    for (const auto& c : sales) {
        EXPECT_EQ(shown(app, c.cell), c.text) << c.cell;
    }
}

} // namespace
} // namespace zellix
