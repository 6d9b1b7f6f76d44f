// Actions built by the program's builders travel as the platform carries
// them from a handler or an automation: encoded under "zellix.action",
// decoded through the registry, applied, and read back through the schema.
#include "actions/action_builders.hpp"
#include "actions/action_description.hpp"
#include "actions/action_encoding.hpp"
#include "actions/chart_argument.hpp"
#include "actions/fresh_uuid.hpp"
#include "apply_test_support.hpp"
#include "doc/charts.hpp"
#include "doc/comments.hpp"
#include "doc/doc_settings.hpp"
#include "doc/document_action.hpp"
#include "doc/sheet_list.hpp"
#include "doc_test_support.hpp"
#include "varo_actions/executor.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace zellix {
namespace {

using A = ZellixAction;

class ActionRoundTrip : public ::testing::Test {
protected:
    automerge::Document doc = test::one_sheet_document("Sheet1");
    varo_actions::action::ActionRegistry registry;

    void SetUp() override { register_action_decoder(registry); }

    void dispatch_encoded(const ZellixAction& action)
    {
        varo_actions::executor::LocalTransport transport;
        const auto heads = doc.heads();
        const auto report = varo_actions::executor::dispatch_encoded(registry, doc, encode_zellix_action(action),
                                                                     transport, {}, describe_action(action));
        ASSERT_TRUE(report.ok()) << action_variant_name(action) << ": " << report.error().display_text();
        EXPECT_NE(doc.heads(), heads) << action_variant_name(action);
    }

    automerge::ObjId sheet_map(std::uint64_t index)
    {
        const auto sheet = doc_get_object(doc, *doc_existing_sheets_list(doc), index, automerge::ObjType::map);
        EXPECT_TRUE(sheet.has_value());
        return sheet.value_or(automerge::ObjId::root());
    }
};

TEST_F(ActionRoundTrip, BuiltActionsReachTheDocumentThroughTheRegistry)
{
    const std::string first_id = *doc_sheet_resource_id(doc, 0);

    const A add = make_add_sheet_action("Budget");
    const std::string budget = std::get<A::AddSheet>(add.value).new_sheet_id;
    const auto chart = parse_chart_argument(1, budget, fresh_uuid(), " Spend | LINE | B3:A1 ");
    ASSERT_TRUE(chart.has_value());
    const A comment = make_put_comment_action(1, budget, 0, 0, 1, 1, "Ann", "Check \"this\" \\ Zoë");
    const std::string comment_id = std::get<A::PutComment>(comment.value).comment_id;
    const A reply = make_reply_comment_action(1, budget, comment_id, "Bo", "Done");

    const std::vector<A> actions{
        add,
        make_set_cells_action(1, budget,
                              {CellEdit{"0.12", 0, 0, NumberFormat::percent()}, CellEdit{"=A1*2", 1, 0, std::nullopt},
                               CellEdit{"Zoë", 0, 2, NumberFormat::text()}}),
        make_set_formats_action(1, budget, {FormatTarget{1, 0, NumberFormat::currency(Currency::EUR)}}),
        make_rename_sheet_action(1, budget, "Budget 2025"),
        A(*chart),
        comment,
        reply,
        make_insert_sheet_action(0, first_id, std::nullopt, "Intro"),
        A(A::SetDocSettings{Currency::EUR, std::nullopt, TimeFormat::H12}),
    };
    for (const A& action : actions) {
        dispatch_encoded(action);
    }

    EXPECT_EQ(doc_sheet_count_existing(doc), 3u);
    EXPECT_EQ(*doc_sheet_resource_id(doc, 1), first_id);
    EXPECT_EQ(*doc_sheet_resource_id(doc, 2), budget);

    const SheetContents contents = test::sheet_contents(doc, budget);
    EXPECT_EQ(contents.name, "Budget 2025");
    ASSERT_EQ(contents.raw.size(), 3u);
    EXPECT_EQ(*contents.raw.find({0, 0}), "0.12");
    EXPECT_EQ(*contents.raw.find({1, 0}), "=A1*2");
    EXPECT_EQ(*contents.raw.find({0, 2}), "Zoë");
    EXPECT_EQ(*contents.formats.find({0, 0}), NumberFormat::percent());
    EXPECT_EQ(*contents.formats.find({1, 0}), NumberFormat::currency(Currency::EUR));
    EXPECT_EQ(*contents.formats.find({0, 2}), NumberFormat::text());

    const std::vector<Chart> charts = read_sheet_charts(doc, sheet_map(2));
    ASSERT_EQ(charts.size(), 1u);
    EXPECT_EQ(charts[0], (Chart{chart->chart_id, "Spend", ChartKind::Line, 0, 0, 1, 2}));

    const std::vector<CommentThread> threads = read_sheet_comments(doc, sheet_map(2));
    ASSERT_EQ(threads.size(), 1u);
    EXPECT_EQ(threads[0].id, comment_id);
    EXPECT_EQ(threads[0].body, "Check \"this\" \\ Zoë");
    ASSERT_EQ(threads[0].replies.size(), 1u);
    EXPECT_EQ(threads[0].replies[0],
              (CommentReply{std::get<A::ReplyComment>(reply.value).reply_id, "Bo", "Done"}));

    const DocSettings settings = test::edit(doc, [](automerge::Transaction& tx) { return doc_read_settings(tx); });
    EXPECT_EQ(settings, make_doc_settings(Currency::EUR, std::nullopt, TimeFormat::H12));
}

TEST_F(ActionRoundTrip, APlaceholderFailsAtDispatchAndChangesNothing)
{
    varo_actions::executor::LocalTransport transport;
    const auto heads = doc.heads();
    const auto report =
        varo_actions::executor::dispatch_encoded(registry, doc, placeholder_encoded_action(), transport, {});
    ASSERT_FALSE(report.ok());
    const auto* decode = report.error().get_if<varo_actions::action::ActionError::Decode>();
    ASSERT_NE(decode, nullptr);
    EXPECT_EQ(decode->type_id, "zellix.action");
    EXPECT_EQ(doc.heads(), heads);
    EXPECT_TRUE(transport.delivered().empty());
}

} // namespace
} // namespace zellix
