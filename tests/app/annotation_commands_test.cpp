// The card buttons at work on the sample workbook in the running platform
// application: each button's action, the prompt an edit opens and what the
// prompt's answer changes, the status each leaves, and cards that follow
// the document (a deleted chart, a reply merged from a peer) in the next
// frame.

#include "actions/resource_ids.hpp"
#include "app/annotation_commands.hpp"
#include "app/entry.hpp"
#include "app/sample_workbook.hpp"
#include "app_test_support.hpp"
#include "doc/charts.hpp"
#include "doc/comments.hpp"
#include "grid/grid_selection.hpp"
#include "varo_ui/frame.hpp"
#include "varo_ui/presence.hpp"
#include "varo_ui_render/offscreen.hpp"
#include "varo_ui_render/pango_text.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace zellix {
namespace {

using app_test::edit;
using app_test::written;
using varo_ui::scene::Scene;
using varo_ui::scene::TextRun;
namespace act = annotation_action;

// The platform's running application over the sample workbook (screenshot
// mode: no files) with its sample charts and resolved thread.
struct Running {
    varo_ui::app::App running{application_id, automerge::Document()};
    ZellixApp* app = nullptr;
    varo_ui::theme::Theme theme = varo_ui::theme::Theme::dark();
    varo_ui::text_render::TextRenderer text = varo_ui::text_render::TextRenderer::fixed_width();

    Running()
    {
        auto made = std::make_unique<ZellixApp>();
        made->persistence.screenshot_mode = true;
        app = made.get();
        running.install(std::move(made));
        register_app_actions(running);
        running.update();
        DocumentChanges changes{*app, doc()};
        add_sample_annotations(app->view, app->status, changes);
    }
    automerge::Document& doc() { return running.document(); }

    // One frame of the window, with card_hits holding that frame's buttons.
    Scene frame(const varo_ui::text_render::TextRenderer* fonts = nullptr)
    {
        Scene window;
        const varo_ui::presence::PresenceCtx presence = varo_ui::presence::PresenceCtx::empty();
        varo_ui::frame::compose(
            *app, varo_ui::frame::FrameInputs{{1280, 800}, 1, theme, fonts != nullptr ? *fonts : text, presence, {}},
            window);
        return window;
    }
    const Chart& chart(const std::string& title) const
    {
        static const Chart none;
        const auto found = std::find_if(app->view.charts.begin(), app->view.charts.end(),
                                        [&](const Chart& c) { return c.title == title; });
        if (found == app->view.charts.end()) {
            ADD_FAILURE() << "no chart " << title;
            return none;
        }
        return *found;
    }
    // The buttons of one frame's card of this chart (Open, Edit, Delete) or
    // thread (Reply, Edit, Open, Delete, the toggle); none without a card.
    std::vector<CardHit> hits_for(const std::string& id)
    {
        frame();
        const std::vector<CardHit>& hits = app->chrome.card_hits;
        for (std::size_t i = 1; i < hits.size(); ++i) {
            if (hits[i].action == AnnotationAction(act::EditChart{id}) && i + 1 < hits.size()) {
                return {hits.begin() + static_cast<std::ptrdiff_t>(i - 1), hits.begin() + static_cast<std::ptrdiff_t>(i + 2)};
            }
            if (hits[i].action == AnnotationAction(act::EditComment{id}) && i + 3 < hits.size()) {
                return {hits.begin() + static_cast<std::ptrdiff_t>(i - 1), hits.begin() + static_cast<std::ptrdiff_t>(i + 4)};
            }
        }
        return {};
    }
    void press(const AnnotationAction& action)
    {
        DocumentChanges changes{*app, doc()};
        handle_annotation_action(app->grid, app->view, app->chrome, changes, action);
    }
    // The palette's prompt answered with its text as it stands (nothing
    // typed) or with `typed`, and the request it leaves run as the window
    // runs it.
    varo_ui::app::PendingRequest answer_prompt(const std::string* typed = nullptr)
    {
        if (typed != nullptr) {
            varo_ui::events::KeyEvent key{varo_ui::events::Key::character(*typed), *typed};
            app->chrome.palette.handle_event(key, {});
        }
        EXPECT_TRUE(app->chrome.palette.activate_selected());
        std::optional<varo_ui::app::PendingRequest> request = app->take_pending_request();
        EXPECT_TRUE(request.has_value());
        return request.value_or(varo_ui::app::PendingRequest{});
    }
};

bool has_text(const Scene& scene, const std::string& text)
{
    return std::any_of(scene.commands().begin(), scene.commands().end(), [&](const auto& command) {
        const auto* run = std::get_if<TextRun>(&command);
        return run != nullptr && run->text == text;
    });
}

TEST(SampleAnnotations, TheCardsShowBeforeAnyOtherUpdate)
{
    Running r;
    ASSERT_EQ(r.app->view.charts.size(), 2u);
    ASSERT_EQ(r.app->view.comments.size(), 1u);
    const Scene cards = r.frame();
    EXPECT_TRUE(has_text(cards, "Quarterly spend"));
    EXPECT_TRUE(has_text(cards, "Monthly trend"));
    EXPECT_TRUE(has_text(cards, "Ilvo \xc2\xb7 B2:E2 \xc2\xb7 Resolved"));
    EXPECT_TRUE(has_text(cards, "1 reply \xc2\xb7 Reopen"));
    EXPECT_EQ(r.app->chrome.card_hits.size(), 3u + 3u + 5u);
    EXPECT_EQ(r.app->persistence.status_message, "2 charts and 1 resolved comment thread added");
    if (const char* shots = std::getenv("ZELLIX_CARD_SHOTS")) {
        // The window with its cards in the platform's fonts, to look at.
        const varo_ui::text_render::TextRenderer fonts = varo_ui::text_render::make_text_renderer();
        const Scene window = r.frame(&fonts);
        varo_ui::offscreen::OffscreenRenderer renderer(1280, 800);
        renderer.render_resilient(window);
        const std::vector<std::uint8_t> png = renderer.encode_png();
        std::ofstream(std::string(shots) + "/sample_cards.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }
}

// The sample's charts are listed by their fresh ids, yet always in the same
// order, so that its pictures are the same every time.
TEST(SampleAnnotations, TheChartsComeInTheirOrder)
{
    for (int run = 0; run < 8; ++run) {
        Running r;
        ASSERT_EQ(r.app->view.charts.size(), 2u);
        EXPECT_EQ(r.app->view.charts[0].title, "Quarterly spend");
        EXPECT_EQ(r.app->view.charts[1].title, "Monthly trend");
    }
}

// Every button of the sample's cards: the action its hit carries, the
// status it leaves and what it does.
TEST(CardButtons, EachButtonDoesWhatItSays)
{
    struct Case {
        const char* name;
        // The button: its position among the hits naming the chart or thread.
        std::string card;
        std::size_t button;
        std::function<AnnotationAction(const std::string& id)> action;
        std::string status;
        std::function<void(Running&, const std::string& id)> check;
    };
    const auto nothing_open = [](Running& r, const std::string&) { EXPECT_FALSE(r.app->chrome.palette.is_open()); };
    const auto b2_selected = [&](Running& r, const std::string& id) {
        const SelectionRange& range = r.app->grid.current_range;
        EXPECT_EQ(range.active_col, 1u);
        EXPECT_EQ(range.active_row, 1u);
        nothing_open(r, id);
    };
    const std::vector<Case> cases{
        {"chart open", "Quarterly spend", 0, [](const std::string&) { return act::Open{1, 1}; }, "Opened B2",
         b2_selected},
        {"chart edit", "Quarterly spend", 1, [](const std::string& id) { return act::EditChart{id}; },
         "Edit chart: title | type | source range",
         [](Running& r, const std::string& id) {
             ASSERT_TRUE(r.app->chrome.palette.is_prompting());
             const varo_ui::app::PendingRequest request = r.answer_prompt();
             EXPECT_EQ(request.resource_id, chart_resource_id(sheet_id_at(r.app->view, 0), id));
             EXPECT_EQ(request.verb, "edit");
             EXPECT_EQ(request.args.text("value"), "Quarterly spend | column | B2:E7");
         }},
        {"chart delete", "Quarterly spend", 2, [](const std::string& id) { return act::DeleteChart{id}; },
         "Deleted chart",
         [](Running& r, const std::string&) {
             ASSERT_EQ(r.app->view.charts.size(), 1u);
             EXPECT_EQ(r.app->view.charts[0].title, "Monthly trend");
         }},
        {"comment reply", "comment", 0, [](const std::string& id) { return act::ReplyComment{id}; },
         "Replied to comment",
         [](Running& r, const std::string&) {
             const std::vector<CommentReply>& replies = r.app->view.comments.at(0).replies;
             ASSERT_EQ(replies.size(), 2u);
             const bool ours = std::any_of(replies.begin(), replies.end(), [](const CommentReply& reply) {
                 return reply.author == "You" && reply.body == "Thanks \xe2\x80\x94 noted." && reply.id.size() == 36;
             });
             EXPECT_TRUE(ours);
         }},
        {"comment edit", "comment", 1, [](const std::string& id) { return act::EditComment{id}; }, "Editing comment",
         [](Running& r, const std::string& id) {
             ASSERT_TRUE(r.app->chrome.palette.is_prompting());
             const varo_ui::app::PendingRequest request = r.answer_prompt();
             EXPECT_EQ(request.resource_id, comment_resource_id(sheet_id_at(r.app->view, 0), id));
             EXPECT_EQ(request.args.text("value"), "Check the rent increase before sending this budget.");
         }},
        {"comment open", "comment", 2, [](const std::string&) { return act::Open{1, 1}; }, "Opened B2", b2_selected},
        {"comment delete", "comment", 3, [](const std::string& id) { return act::DeleteComment{id}; },
         "Deleted comment", [](Running& r, const std::string&) { EXPECT_TRUE(r.app->view.comments.empty()); }},
        {"comment toggle", "comment", 4, [](const std::string& id) { return act::SetResolved{id, false}; },
         "Reopened comment",
         [](Running& r, const std::string& id) {
             EXPECT_FALSE(r.app->view.comments.at(0).resolved);
             // The next frame's toggle resolves it again.
             const std::vector<CardHit> hits = r.hits_for(id);
             ASSERT_EQ(hits.size(), 5u);
             EXPECT_EQ(hits[4].action, AnnotationAction(act::SetResolved{id, true}));
             r.press(hits[4].action);
             EXPECT_EQ(r.app->persistence.status_message, "Resolved comment");
             EXPECT_TRUE(r.app->view.comments.at(0).resolved);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Running r;
        // Something else selected first, so that Open shows.
        select_cell(r.app->grid, 6, 9);
        const std::string id = c.card == "comment" ? r.app->view.comments.at(0).id : r.chart(c.card).id;
        const std::vector<CardHit> hits = r.hits_for(id);
        ASSERT_EQ(hits.size(), c.card == "comment" ? 5u : 3u);
        ASSERT_EQ(hits[c.button].action, c.action(id));
        r.app->redraw = false;
        r.press(hits[c.button].action);
        EXPECT_EQ(r.app->persistence.status_message, c.status);
        EXPECT_TRUE(r.app->redraw);
        c.check(r, id);
    }
}

// The answer to an edit prompt changes the chart or thread it was opened for.
TEST(CardButtons, EditsGoThroughTheArgumentPrompt)
{
    Running r;
    const std::string chart_id = r.chart("Monthly trend").id;
    r.press(act::EditChart{chart_id});
    const std::string chart_text = "Spend by month | column | B2:B7";
    r.running.run_request(r.answer_prompt(&chart_text));
    r.running.update();
    const Chart& edited = r.chart("Spend by month");
    EXPECT_EQ(edited.id, chart_id);
    EXPECT_EQ(edited.kind, ChartKind::Column);
    EXPECT_EQ((std::array{edited.c0, edited.r0, edited.c1, edited.r1}), (std::array{1u, 1u, 1u, 6u}));

    r.press(act::EditComment{r.app->view.comments.at(0).id});
    const std::string body = "Rent went up by 3 %.";
    r.running.run_request(r.answer_prompt(&body));
    r.running.update();
    EXPECT_EQ(r.app->view.comments.at(0).body, body);
    EXPECT_TRUE(has_text(r.frame(), body));
}

TEST(CardButtons, EditsOfWhatIsGoneOpenNothing)
{
    Running r;
    struct Case {
        AnnotationAction action;
        std::string status;
    };
    const std::string chart_id = r.chart("Quarterly spend").id;
    const std::string comment_id = r.app->view.comments.at(0).id;
    for (const Case& c : {Case{act::EditChart{"no-such-chart"}, "Chart no longer exists"},
                          Case{act::EditComment{"no-such-thread"}, "Comment no longer exists"}}) {
        SCOPED_TRACE(c.status);
        r.press(c.action);
        EXPECT_EQ(r.app->persistence.status_message, c.status);
        EXPECT_FALSE(r.app->chrome.palette.is_open());
    }
    // Still in the caches, but a peer removed them from the document: the
    // palette has no editor for them. (The refresh after each press takes
    // the removed one off the caches.)
    const auto removed_by_peer = [&](const std::function<automerge::Status(automerge::Transaction&)>& change) {
        automerge::Document peer = r.doc().fork();
        edit(peer, [&](automerge::Transaction& tx) { written(change(tx)); });
        ASSERT_TRUE(r.doc().merge(peer));
    };
    removed_by_peer([&](automerge::Transaction& tx) { return doc_delete_chart(tx, 0, chart_id); });
    r.press(act::EditChart{chart_id});
    EXPECT_EQ(r.app->persistence.status_message, "Chart editor is no longer available");
    EXPECT_EQ(r.app->view.charts.size(), 1u);
    removed_by_peer([&](automerge::Transaction& tx) { return doc_delete_comment(tx, 0, comment_id); });
    r.press(act::EditComment{comment_id});
    EXPECT_EQ(r.app->persistence.status_message, "Comment editor is no longer available");
    EXPECT_TRUE(r.app->view.comments.empty());
    EXPECT_FALSE(r.app->chrome.palette.is_open());
}

TEST(CardButtons, TwoRepliesEachHaveTheirOwnIdentity)
{
    Running r;
    const std::string id = r.app->view.comments.at(0).id;
    r.press(act::ReplyComment{id});
    r.press(act::ReplyComment{id});
    const std::vector<CommentReply>& replies = r.app->view.comments.at(0).replies;
    ASSERT_EQ(replies.size(), 3u);
    std::vector<std::string> ids;
    for (const CommentReply& reply : replies) {
        ids.push_back(reply.id);
    }
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end());
    EXPECT_TRUE(has_text(r.frame(), "3 replies \xc2\xb7 Reopen"));
}

TEST(CardButtons, ADeletedChartsCardGoesInTheSameFrame)
{
    Running r;
    const std::string id = r.chart("Quarterly spend").id;
    ASSERT_EQ(r.hits_for(id).size(), 3u);
    r.press(act::DeleteChart{id});
    // No update between the press and the frame.
    const Scene cards = r.frame();
    EXPECT_FALSE(has_text(cards, "Quarterly spend"));
    EXPECT_TRUE(has_text(cards, "Monthly trend"));
    EXPECT_TRUE(r.hits_for(id).empty());
    EXPECT_EQ(r.app->chrome.card_hits.size(), 3u + 5u);
}

// A reply written in another copy of the workbook reaches the card once
// merged: the next update reads it.
TEST(CardButtons, AReplyMergedFromAPeerShowsAfterTheNextUpdate)
{
    Running r;
    const std::string id = r.app->view.comments.at(0).id;
    automerge::Result<automerge::Document> loaded = automerge::Document::load(r.doc().save());
    ASSERT_TRUE(loaded);
    automerge::Document peer = std::move(*loaded);
    edit(peer, [&](automerge::Transaction& tx) {
        written(doc_reply_comment(tx, 0, id, CommentReply{"5a0c9c1e-8d1b-4f4e-9a57-2f1e6c3b7d10", "Pem", "Done."}));
    });
    ASSERT_TRUE(r.doc().merge(peer));
    EXPECT_TRUE(has_text(r.frame(), "1 reply \xc2\xb7 Reopen"));
    r.running.update();
    EXPECT_TRUE(has_text(r.frame(), "2 replies \xc2\xb7 Reopen"));
    EXPECT_EQ(r.app->view.comments.at(0).replies.size(), 2u);
}

} // namespace
} // namespace zellix
