/*
 * Exercises how a sheet's charts and comment threads are read, written and deleted in the store,
 * writing entries in transactions through test::edit and reading them back. put_raw_chart writes
 * chart maps with one field spoiled, to show which entries the reader skips and how it converts
 * numbers. Comment replies are gathered both from a map inside the thread and from the sheet's
 * comment_replies map. The parameterized suite merges two peers that each created the sheet's
 * containers, and checks that reads, edits and deletes reach entries in either copy.
 */
#include "doc/charts.hpp"
#include "doc/child_maps.hpp"
#include "doc/comments.hpp"
#include "doc/doc_values.hpp"
#include "doc/sheet_list.hpp"
#include "doc/workbook_schema.hpp"

#include "doc_test_support.hpp"

namespace zellix {
namespace {

using automerge::Document;
using automerge::ObjId;
using automerge::ObjType;
using automerge::ScalarValue;
using automerge::Transaction;
using test::edit;
using test::ops_written_by;
using test::written;

// Charts of the sheet at position index, in the order the reader returns them.
std::vector<Chart> charts_of(Document& doc, std::uint64_t index = 0)
{
    return edit(doc, [&](Transaction& tx) { return doc_read_charts(tx, index); });
}

// Comment threads of the sheet at position index, read the same way.
std::vector<CommentThread> comments_of(Document& doc, std::uint64_t index = 0)
{
    return edit(doc, [&](Transaction& tx) { return doc_read_comments(tx, index); });
}

// Works for any record with an id member, such as charts, threads and replies, keeping their
// order.
std::vector<std::string> ids_of(const auto& records)
{
    std::vector<std::string> ids;
    for (const auto& r : records) {
        ids.push_back(r.id);
    }
    return ids;
}

// Writes a chart entry field by field, with one field replaced.
void put_raw_chart(Transaction& tx, const ObjId& charts, std::string_view id, std::string_view field,
                   ScalarValue value)
{
    // Every field starts valid (title T, kind column, corners 1); an empty field name leaves the
    // entry fully valid.
    const ObjId entry = test::put_map(tx, charts, id);
    test::put(tx, entry, "title", std::string("T"));
    test::put(tx, entry, "kind", std::string("column"));
    for (const char* corner : {"c0", "r0", "c1", "r1"}) {
        test::put(tx, entry, corner, std::int64_t{1});
    }
    if (!field.empty()) {
        test::put(tx, entry, field, std::move(value));
    }
}

TEST(Charts, ReadingSkipsMalformedEntriesAndSortsById)
{
    Document doc = test::one_sheet_document();
    edit(doc, [](Transaction& tx) {
        const ObjId charts = *doc_child_map(tx, 0, "charts");
        put_raw_chart(tx, charts, "z-plain", "", {});
        // Kind names match only in lower case, so Column is skipped.
        put_raw_chart(tx, charts, "capital-kind", "kind", std::string("Column"));
        // Corners must fit an unsigned 32-bit value: -1 here and one past its largest value on the
        // next line are both dropped.
        put_raw_chart(tx, charts, "negative", "r1", std::int64_t{-1});
        put_raw_chart(tx, charts, "too-big", "r1", std::int64_t{4294967296});
        // A floating corner is kept and read as 2, as checked on charts[2].
        put_raw_chart(tx, charts, "float", "c0", 2.7);
        // An unsigned 4294967295, the largest 32-bit value, is kept unchanged.
        put_raw_chart(tx, charts, "uint", "c1", automerge::Uint{4294967295});
        // A title that is not text drops the entry, but an empty text title is kept.
        put_raw_chart(tx, charts, "no-title", "title", std::int64_t{0});
        put_raw_chart(tx, charts, "empty-title", "title", std::string());
        // c0 of 9 past c1 of 1 is kept as written; the corners are not swapped.
        put_raw_chart(tx, charts, "B-reversed", "c0", std::int64_t{9});
        test::put(tx, charts, "not-a-map", std::string("x"));
    });
    const std::vector<Chart> charts = charts_of(doc);
    // Ids sort by byte order, so the capitalised B-reversed comes first.
    EXPECT_EQ(ids_of(charts), (std::vector<std::string>{"B-reversed", "empty-title", "float", "uint", "z-plain"}));
    EXPECT_EQ(charts[0], (Chart{"B-reversed", "T", ChartKind::Column, 9, 1, 1, 1}));
    EXPECT_EQ(charts[2].c0, 2u);
    EXPECT_EQ(charts[3].c1, 4294967295u);
    EXPECT_EQ(chart_kind_from_name("line"), ChartKind::Line);
    EXPECT_EQ(chart_kind_from_name("Line"), std::nullopt);
}

TEST(Charts, PutOverwritesAndDeleteRemoves)
{
    Document doc = test::one_sheet_document();
    edit(doc, [](Transaction& tx) {
        written(doc_put_chart(tx, 0, Chart{"a", " Sales ", ChartKind::Line, 3, 4, 1, 2}));
        written(doc_put_chart(tx, 0, Chart{"b", "B", ChartKind::Column, 0, 0, 0, 0}));
        // The second put for a replaces its whole record.
        written(doc_put_chart(tx, 0, Chart{"a", "Costs", ChartKind::Column, 0, 1, 2, 3}));
        written(doc_delete_chart(tx, 0, "b"));
        // Deleting an id that was never there leaves the rest alone.
        written(doc_delete_chart(tx, 0, "never-there"));
    });
    EXPECT_EQ(charts_of(doc), (std::vector<Chart>{{"a", "Costs", ChartKind::Column, 0, 1, 2, 3}}));
    // No sheet at position 5 gives an empty list.
    EXPECT_TRUE(charts_of(doc, 5).empty());
}

TEST(Comments, ThreadsCollectTheirRepliesFromBothPlaces)
{
    Document doc = test::one_sheet_document();
    edit(doc, [](Transaction& tx) {
        written(doc_put_comment(tx, 0, CommentThread{"t2", "ann", "second", 0, 0, 0, 0, false, {}}));
        written(doc_put_comment(tx, 0, CommentThread{"t1", "bob", "first", 1, 1, 2, 2, true, {{"r9", "cy", "late"}}}));
        written(doc_reply_comment(tx, 0, "t2", CommentReply{"r3", "ann", "on t2"}));
        // A reply to a missing thread is still written, yet it is listed under no thread.
        written(doc_reply_comment(tx, 0, "gone", CommentReply{"r0", "x", "orphan"}));
        // Replies kept inside a thread, as older files have them.
        const ObjId comments = *doc_child_map(tx, 0, "comments");
        const ObjId t1 = *doc_get_object(tx.document(), comments, "t1", ObjType::map);
        const ObjId inner = test::put_map(tx, t1, "replies");
        const ObjId r5 = test::put_map(tx, inner, "r5");
        test::put(tx, r5, "author", std::string("dee"));
        test::put(tx, r5, "body", std::string("inner"));
        // r1 has an author but no body, and is missing from t1's replies below.
        test::put(tx, test::put_map(tx, inner, "r1"), "author", std::string("no body"));
        // A thread resolved by the integer 1 is not resolved; one without an author is skipped.
        const ObjId t3 = test::put_map(tx, comments, "t3");
        test::put(tx, t3, "author", std::string("eve"));
        test::put(tx, t3, "body", std::string("third"));
        test::put(tx, t3, "resolved", std::int64_t{1});
        for (const char* corner : {"c0", "r0", "c1", "r1"}) {
            // Floating corners of 0.0 are accepted, since t3 is listed.
            test::put(tx, t3, corner, 0.0);
        }
        const ObjId t4 = test::put_map(tx, comments, "t4");
        test::put(tx, t4, "body", std::string("no author"));
    });
    const std::vector<CommentThread> threads = comments_of(doc);
    ASSERT_EQ(ids_of(threads), (std::vector<std::string>{"t1", "t2", "t3"}));
    EXPECT_TRUE(threads[0].resolved);
    // t1's replies combine r5 from its inner map with r9 given at the put, ordered by id; r1 is
    // left out.
    EXPECT_EQ(threads[0].replies,
              (std::vector<CommentReply>{{"r5", "dee", "inner"}, {"r9", "cy", "late"}}));
    EXPECT_EQ(threads[1].replies, (std::vector<CommentReply>{{"r3", "ann", "on t2"}}));
    EXPECT_FALSE(threads[2].resolved);

    // Writing the threads back as read (as anchor shifting does) lists every reply once.
    edit(doc, [&](Transaction& tx) {
        for (const CommentThread& thread : threads) {
            written(doc_put_comment(tx, 0, thread));
        }
    });
    // Equality with the earlier read shows no reply doubled and none lost.
    EXPECT_EQ(comments_of(doc), threads);
}

TEST(Comments, EditResolveAndDeleteTouchOnlyExistingThreads)
{
    Document doc = test::one_sheet_document();
    edit(doc, [](Transaction& tx) {
        written(doc_put_comment(tx, 0, CommentThread{"t1", "ann", "body", 0, 0, 0, 0, false, {{"r1", "bob", "re"}}}));
        written(
            doc_put_comment(tx, 0, CommentThread{"t2", "ann", "other", 0, 0, 0, 0, false, {{"r2", "bob", "keep"}}}));
        written(doc_reply_comment(tx, 0, "gone", CommentReply{"r0", "x", "orphan"}));
        written(doc_edit_comment(tx, 0, "t1", "edited"));
        written(doc_set_comment_resolved(tx, 0, "t1", true));
    });
    // Edits and resolves aimed at a missing thread write no operations at all.
    EXPECT_EQ(ops_written_by(doc,
                             [](Transaction& tx) {
                                 written(doc_edit_comment(tx, 0, "missing", "x"));
                                 written(doc_set_comment_resolved(tx, 0, "missing", true));
                             }),
              0u);
    std::vector<CommentThread> threads = comments_of(doc);
    EXPECT_EQ(threads[0].body, "edited");
    EXPECT_TRUE(threads[0].resolved);

    edit(doc, [](Transaction& tx) { written(doc_delete_comment(tx, 0, "t1")); });
    threads = comments_of(doc);
    ASSERT_EQ(ids_of(threads), std::vector<std::string>{"t2"});
    EXPECT_EQ(threads[0].replies.size(), 1u);
    // The map's object id stays usable across the later edit, so the same id is checked before and
    // after deleting gone.
    const ObjId replies = edit(doc, [](Transaction& tx) { return *doc_child_map(tx, 0, "comment_replies"); });
    EXPECT_EQ(doc.keys(replies), (std::vector<std::string>{"r0", "r2"})); // the orphan stays
    // Deleting gone, which has no thread, still removes the replies filed under it.
    edit(doc, [](Transaction& tx) { written(doc_delete_comment(tx, 0, "gone")); });
    EXPECT_EQ(doc.keys(replies), std::vector<std::string>{"r2"});
}

// Two peers that each create a sheet's chart and comment containers (a
// moved sheet has none) leave two maps under each key after a merge.
struct ConcurrentContainers : ::testing::TestWithParam<bool> {};

TEST_P(ConcurrentContainers, EntriesOfBothPeersAreReadEditedAndDeleted)
{
    Document base;
    edit(base, [](Transaction& tx) {
        written(doc_append_sheet_named(tx, "A"));
        written(doc_append_sheet_named(tx, "B"));
        written(doc_move_sheet(tx, 0, 1));
    });
    Document left = base.fork();
    Document right = base.fork();
    edit(left, [](Transaction& tx) {
        written(doc_put_chart(tx, 1, Chart{"chart-left", "L", ChartKind::Line, 0, 0, 1, 1}));
        written(doc_put_comment(tx, 1, CommentThread{"t-left", "ann", "left", 0, 0, 0, 0, false, {{"r-l", "a", "x"}}}));
    });
    edit(right, [](Transaction& tx) {
        written(doc_put_chart(tx, 1, Chart{"chart-right", "R", ChartKind::Column, 2, 2, 3, 3}));
        written(
            doc_put_comment(tx, 1, CommentThread{"t-right", "bob", "right", 0, 0, 0, 0, false, {{"r-r", "b", "y"}}}));
    });
    // The parameter picks which peer is forked and which is merged in, so both merge orders are
    // checked.
    const bool left_first = GetParam();
    Document merged = left_first ? left.fork() : right.fork();
    ASSERT_TRUE(merged.merge(left_first ? right : left));

    const ObjId sheet = edit(merged, [](Transaction& tx) { return *doc_sheet_map(tx, 1); });
    // The merge leaves both peers' charts maps under the one key.
    ASSERT_EQ(doc_map_entries(merged, sheet, "charts").size(), 2u);
    EXPECT_EQ(ids_of(charts_of(merged, 1)), (std::vector<std::string>{"chart-left", "chart-right"}));
    std::vector<CommentThread> threads = comments_of(merged, 1);
    ASSERT_EQ(ids_of(threads), (std::vector<std::string>{"t-left", "t-right"}));
    EXPECT_EQ(ids_of(threads[0].replies), std::vector<std::string>{"r-l"});
    EXPECT_EQ(ids_of(threads[1].replies), std::vector<std::string>{"r-r"});

    // Whichever map holds an entry, an edit reaches it there and adds no second copy.
    edit(merged, [](Transaction& tx) {
        for (const char* id : {"chart-left", "chart-right"}) {
            written(doc_put_chart(tx, 1, Chart{id, "edited", ChartKind::Line, 5, 5, 6, 6}));
        }
        for (const char* id : {"t-left", "t-right"}) {
            written(doc_edit_comment(tx, 1, id, "edited"));
            written(doc_set_comment_resolved(tx, 1, id, true));
        }
        // Replying to t-right with the id r-l moves that reply off t-left, as the lists below
        // show.
        written(doc_reply_comment(tx, 1, "t-right", CommentReply{"r-l", "a", "moved to t-right"}));
        // chart-new exists in neither map, so the put must choose one.
        written(doc_put_chart(tx, 1, Chart{"chart-new", "N", ChartKind::Line, 0, 0, 0, 0}));
    });
    const std::vector<Chart> charts = charts_of(merged, 1);
    ASSERT_EQ(ids_of(charts), (std::vector<std::string>{"chart-left", "chart-new", "chart-right"}));
    EXPECT_EQ(charts[0].title, "edited");
    EXPECT_EQ(charts[2].title, "edited");
    threads = comments_of(merged, 1);
    ASSERT_EQ(threads.size(), 2u);
    for (const CommentThread& thread : threads) {
        EXPECT_EQ(thread.body, "edited");
        EXPECT_TRUE(thread.resolved);
    }
    EXPECT_TRUE(threads[0].replies.empty());
    EXPECT_EQ(ids_of(threads[1].replies), (std::vector<std::string>{"r-l", "r-r"}));
    // A new entry goes into the first map in the store's order.
    const auto maps = doc_map_entries(merged, sheet, "charts");
    EXPECT_TRUE(merged.get(maps.front(), "chart-new"));
    EXPECT_FALSE(merged.get(maps.back(), "chart-new"));

    edit(merged, [](Transaction& tx) {
        // Each delete removes its entry from whichever map holds it.
        written(doc_delete_chart(tx, 1, "chart-left"));
        written(doc_delete_chart(tx, 1, "chart-right"));
        written(doc_delete_comment(tx, 1, "t-right"));
    });
    EXPECT_EQ(ids_of(charts_of(merged, 1)), std::vector<std::string>{"chart-new"});
    EXPECT_EQ(ids_of(comments_of(merged, 1)), std::vector<std::string>{"t-left"});
}

// Runs the suite with the parameter false and then true.
INSTANTIATE_TEST_SUITE_P(MergeOrder, ConcurrentContainers, ::testing::Bool());

} // namespace
} // namespace zellix
