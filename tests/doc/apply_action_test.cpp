// What each kind of action writes once it has passed validation.

#include "apply_test_support.hpp"

#include "doc/charts.hpp"
#include "doc/child_maps.hpp"
#include "doc/comments.hpp"
#include "doc/doc_settings.hpp"
#include "doc/sheet_list.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zellix {
namespace {

using A = ZellixAction;
using test::apply_ok;
using test::uuid;

// The identities of sheets One, Two and Three as three_sheets creates them, at positions 0, 1 and
// 2; uuid gives each a different last digit.
const std::string first = uuid(1);
const std::string second = uuid(2);
const std::string third = uuid(3);

// Runs a reader in a transaction that is thrown away.
template <typename F>
auto read(automerge::Document& doc, F f)
{
    // Rolling back instead of committing means a reader leaves the document's heads as they were,
    // so the result must be a value that outlives the rollback.
    auto tx = doc.transaction();
    auto result = f(*tx);
    tx->rollback();
    return result;
}

// Each sheet is added through apply_ok, so the base document is built by the same dispatch path
// that the tests exercise.
automerge::Document three_sheets()
{
    automerge::Document doc;
    apply_ok(doc, A::AddSheet{"One", first});
    apply_ok(doc, A::AddSheet{"Two", second});
    apply_ok(doc, A::AddSheet{"Three", third});
    return doc;
}

std::vector<std::string> names(automerge::Document& doc)
{
    return read(doc, [](automerge::Transaction& tx) { return doc_sheet_names(tx); });
}

TEST(ApplyAction, CellWritesKeepOrClearFormats)
{
    automerge::Document doc = three_sheets();
    // Starting state on sheet Two: (0,0) holds text only, (1,0) is 0.5 as percent and (2,0) is 7
    // in pounds; the writes below leave one text cell and three formats.
    apply_ok(doc, A::SetCells{.sheet_id = second,
                              .cells = {{0, 0, "plain", {}}, {1, 0, "0.5", "percent"}, {2, 0, "7", "currency:GBP"}}});
    // Writes without a format keep the formats already there.
    apply_ok(doc, A::SetCells{.sheet_id = second, .cells = {{1, 0, "0.25", {}}, {2, 0, "", {}}}});
    // An empty text without a format removes a cell that holds only text.
    apply_ok(doc, A::SetCell{.sheet_id = second, .col = 0, .row = 0, .raw = "", .fmt = {}});
    // A format can be set on a cell that has no text, so (3,4) gets a format entry but no raw
    // entry.
    apply_ok(doc, A::SetFormat{.sheet_id = second, .col = 3, .row = 4, .fmt = "date:Long"});
    // (1,0) swaps percent for number; the total of three formats checked below shows that general
    // on the empty cell (5,5) stores no format entry.
    apply_ok(doc, A::SetFormats{.sheet_id = second, .cells = {{1, 0, "number"}, {5, 5, "general"}}});

    const SheetContents contents = test::sheet_contents(doc, second);
    // Only (1,0) keeps text: (2,0) lost its 7 to the empty write, and (0,0) was removed.
    EXPECT_EQ(contents.raw.size(), 1u);
    EXPECT_EQ(*contents.raw.find({1, 0}), "0.25");
    EXPECT_EQ(*contents.formats.find({1, 0}), NumberFormat::number());
    EXPECT_EQ(*contents.formats.find({2, 0}), NumberFormat::currency(Currency::GBP));
    EXPECT_EQ(*contents.formats.find({3, 4}), NumberFormat::date(DateFormat::Long));
    EXPECT_EQ(contents.formats.size(), 3u);
    // Position 1 holds the sheet with identity second; the cells map's id is read in a thrown-away
    // transaction and then looked up on the document itself.
    const auto cells = read(doc, [](automerge::Transaction& tx) { return *doc_cells_map(tx, 1); });
    EXPECT_FALSE(doc.get(cells, cell_key(0, 0))) << "the cleared cell's entry stays";
    EXPECT_TRUE(test::sheet_contents(doc, first).raw.empty()) << "the identity, not the position, picks the sheet";
}

TEST(ApplyAction, ImportAppendsSheetsInOrder)
{
    automerge::Document doc = three_sheets();
    // Each imported sheet carries its own identity and cells; an empty text with a format, as at
    // (2,2), still stores the format.
    apply_ok(doc, A::ImportSheets{{{"North", uuid(10), {{0, 0, "=B1*2", {}}, {1, 0, "4", "number"}}},
                                   {"South", uuid(11), {{2, 2, "", "text"}}}}});
    // Imported sheets go after the existing three in the order given, so South lands at position
    // 4.
    EXPECT_EQ(names(doc), (std::vector<std::string>{"One", "Two", "Three", "North", "South"}));
    EXPECT_EQ(doc_sheet_resource_id(doc, 4), uuid(11));
    const SheetContents north = test::sheet_contents(doc, uuid(10));
    EXPECT_EQ(*north.raw.find({0, 0}), "=B1*2");
    EXPECT_EQ(*north.formats.find({1, 0}), NumberFormat::number());
    EXPECT_EQ(*test::sheet_contents(doc, uuid(11)).formats.find({2, 2}), NumberFormat::text());
}

// Where a sheet identity or anchor is given, the numeric positions in the action do not decide the
// result, as the cases with at = 9, to = 0 and idx = 0 show.
TEST(ApplyAction, SheetsArePlacedByTheirAnchors)
{
    struct Case {
        const char* label;
        ZellixAction action;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"insert after the last appends; its position is ignored",
         A::InsertSheet{.at = 0, .after_sheet_id = third, .name = "New", .new_sheet_id = uuid(9)},
         {"One", "Two", "Three", "New"}},
        {"insert before the second", A::InsertSheet{.at = 9, .before_sheet_id = second, .name = "New",
                                                    .new_sheet_id = uuid(9)},
         {"One", "New", "Two", "Three"}},
        {"insert between first and second",
         A::InsertSheet{.before_sheet_id = second, .after_sheet_id = first, .name = "New", .new_sheet_id = uuid(9)},
         {"One", "New", "Two", "Three"}},
        {"move the first after the third", A::MoveSheet{.from = 0, .sheet_id = first, .to = 0, .after_sheet_id = third},
         {"Two", "Three", "One"}},
        {"move the third before the first", A::MoveSheet{.sheet_id = third, .before_sheet_id = first},
         {"Three", "One", "Two"}},
        {"move the first between second and third",
         A::MoveSheet{.sheet_id = first, .before_sheet_id = third, .after_sheet_id = second},
         {"Two", "One", "Three"}},
        {"delete the second", A::DeleteSheet{.idx = 0, .sheet_id = second}, {"One", "Three"}},
        {"rename keeps spaces", A::RenameSheet{.sheet_id = third, .name = " Q3 "}, {"One", "Two", " Q3 "}},
        {"duplicate goes right after", A::DuplicateSheet{.sheet_id = first, .new_sheet_id = uuid(9)},
         {"One", "One copy", "Two", "Three"}},
    };
    // The base is built once and never changed; fork gives each case an independent copy, so one
    // case's edit cannot leak into the next.
    const automerge::Document base = three_sheets();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        automerge::Document doc = base.fork();
        apply_ok(doc, c.action);
        EXPECT_EQ(names(doc), c.names);
    }
}

TEST(ApplyAction, MovedAndDuplicatedSheetsKeepTheirContent)
{
    automerge::Document doc = three_sheets();
    // The cell and color are set before the move and the duplicate, so the checks below show both
    // travel with the sheet and are copied to the duplicate.
    apply_ok(doc, A::SetCell{.sheet_id = first, .col = 1, .row = 1, .raw = "=1+1", .fmt = "percent"});
    apply_ok(doc, A::SetSheetColor{.sheet_id = first, .color = 4u});
    apply_ok(doc, A::MoveSheet{.sheet_id = first, .after_sheet_id = third});
    apply_ok(doc, A::DuplicateSheet{.sheet_id = first, .new_sheet_id = uuid(9)});
    // The move gives the order Two, Three, One; the duplicate goes right after One, at 3, so One
    // stays at 2.
    EXPECT_EQ(doc_find_sheet_by_id(doc, first), 2u);
    for (const std::string& id : {first, uuid(9)}) {
        const SheetContents contents = test::sheet_contents(doc, id);
        EXPECT_EQ(*contents.raw.find({1, 1}), "=1+1");
        EXPECT_EQ(*contents.formats.find({1, 1}), NumberFormat::percent());
    }
    // Colors are listed per position: the two sheets never colored, then the moved sheet and its
    // copy, both with 4.
    EXPECT_EQ(read(doc, [](automerge::Transaction& tx) { return doc_sheet_colors(tx); }),
              (std::vector<std::optional<std::uint32_t>>{std::nullopt, std::nullopt, 4u, 4u}));
    // A null color unsets it; the copy sits at position 3.
    apply_ok(doc, A::SetSheetColor{.sheet_id = uuid(9), .color = std::nullopt});
    EXPECT_EQ(read(doc, [](automerge::Transaction& tx) { return doc_sheet_color(tx, 3); }), std::nullopt);
}

// Accepted actions that find nothing to change write nothing.
TEST(ApplyAction, NoOpsLeaveTheHeads)
{
    automerge::Document doc;
    apply_ok(doc, A::AddSheet{"Only", first});
    const auto heads = doc.heads();
    // With one sheet, deleting it is accepted yet writes nothing, as the unchanged heads and the
    // names below show.
    apply_ok(doc, A::DeleteSheet{.sheet_id = first});
    // The chart id was never created, so the delete finds nothing.
    apply_ok(doc, A::DeleteChart{.sheet_id = first, .chart_id = uuid(7)});
    // A move that names no anchor leaves the sheet where it is.
    apply_ok(doc, A::MoveSheet{.sheet_id = first});
    EXPECT_EQ(doc.heads(), heads);
    EXPECT_EQ(names(doc), std::vector<std::string>{"Only"});
}

TEST(ApplyAction, DocumentSettingsSetAndUnset)
{
    automerge::Document doc = three_sheets();
    // The fields are currency, date format and time format, with nullopt for a field left unset.
    apply_ok(doc, A::SetDocSettings{Currency::EUR, DateFormat::US, std::nullopt});
    EXPECT_EQ(read(doc, [](automerge::Transaction& tx) { return doc_read_settings(tx); }),
              make_doc_settings(Currency::EUR, DateFormat::US, std::nullopt));
    // The settings read back match this action alone: currency and date format from the first call
    // are unset, not kept.
    apply_ok(doc, A::SetDocSettings{std::nullopt, std::nullopt, TimeFormat::H12});
    EXPECT_EQ(read(doc, [](automerge::Transaction& tx) { return doc_read_settings(tx); }),
              make_doc_settings(std::nullopt, std::nullopt, TimeFormat::H12));
}

TEST(ApplyAction, ChartsArePutOverwrittenAndDeleted)
{
    automerge::Document doc = three_sheets();
    // The title keeps its spaces, and the kind name line reads back as ChartKind::Line.
    apply_ok(doc, A::PutChart{.sheet_id = second, .chart_id = uuid(7), .title = " Sales ", .kind = "line", .c0 = 1,
                              .r0 = 2, .c1 = 3, .r1 = 4});
    apply_ok(doc, A::PutChart{.sheet_id = second, .chart_id = uuid(8), .title = "Costs", .kind = "column"});
    // A second put with the same id replaces every field: corners it leaves out read back as 0, so
    // only r1 = 9 survives.
    apply_ok(doc, A::PutChart{.sheet_id = second, .chart_id = uuid(8), .title = "Costs 2", .kind = "line", .r1 = 9});
    // Index 1 is the sheet with identity second; charts come back ordered by id.
    EXPECT_EQ(read(doc, [](automerge::Transaction& tx) { return doc_read_charts(tx, 1); }),
              (std::vector<Chart>{{uuid(7), " Sales ", ChartKind::Line, 1, 2, 3, 4},
                                  {uuid(8), "Costs 2", ChartKind::Line, 0, 0, 0, 9}}));
    apply_ok(doc, A::DeleteChart{.sheet_id = second, .chart_id = uuid(7)});
    EXPECT_EQ(read(doc, [](automerge::Transaction& tx) { return doc_read_charts(tx, 1); }).size(), 1u);
}

TEST(ApplyAction, CommentThreadsAndReplies)
{
    automerge::Document doc = three_sheets();
    const std::string thread = uuid(7);
    // The thread sits on sheet first, at position 0, anchored to the range (1,1) to (2,2).
    apply_ok(doc, A::PutComment{.sheet_id = first, .comment_id = thread, .c0 = 1, .r0 = 1, .c1 = 2, .r1 = 2,
                                .author = "Ann", .body = "Why?"});
    apply_ok(doc, A::ReplyComment{.sheet_id = first, .comment_id = thread, .reply_id = uuid(8), .author = "Bo",
                                  .body = "Because"});
    apply_ok(doc, A::SetCommentResolved{.sheet_id = first, .comment_id = thread, .resolved = true});
    // Editing changes only the body; the author, anchors, resolved flag and reply stay, as the
    // comparison below shows.
    apply_ok(doc, A::EditComment{.sheet_id = first, .comment_id = thread, .body = "Why not?"});
    auto threads = read(doc, [](automerge::Transaction& tx) { return doc_read_comments(tx, 0); });
    ASSERT_EQ(threads.size(), 1u);
    EXPECT_EQ(threads[0], (CommentThread{thread, "Ann", "Why not?", 1, 1, 2, 2, true, {{uuid(8), "Bo", "Because"}}}));

    // Putting the thread again reopens it and keeps its replies.
    apply_ok(doc, A::PutComment{.sheet_id = first, .comment_id = thread, .c0 = 4, .r0 = 4, .c1 = 4, .r1 = 4,
                                .author = "Cy", .body = "New"});
    // The new put has replaced author, body and anchors and cleared resolved, while the reply
    // written earlier is still listed.
    threads = read(doc, [](automerge::Transaction& tx) { return doc_read_comments(tx, 0); });
    EXPECT_EQ(threads[0], (CommentThread{thread, "Cy", "New", 4, 4, 4, 4, false, {{uuid(8), "Bo", "Because"}}}));

    apply_ok(doc, A::DeleteComment{.sheet_id = first, .comment_id = thread});
    EXPECT_TRUE(read(doc, [](automerge::Transaction& tx) { return doc_read_comments(tx, 0); }).empty());
    // Replies live in the sheet's separate comment_replies map, so the check reads that map rather
    // than the thread.
    const auto replies = read(doc, [](automerge::Transaction& tx) { return *doc_child_map(tx, 0, "comment_replies"); });
    EXPECT_TRUE(doc.keys(replies).empty()) << "the thread's replies go with it";
}

} // namespace
} // namespace zellix
