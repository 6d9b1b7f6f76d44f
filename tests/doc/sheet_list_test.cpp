/*
 * Tests the workbook's sheet list: names with positional fallbacks, colours, adding, inserting,
 * renaming, deleting, moving and duplicating sheets. Positions are zero-based indexes into the
 * sheets list. Out-of-range indexes, or a no-op move, write nothing, and deleting the last
 * remaining sheet is refused. fill_sheet puts cells, formats, a colour, a chart and a commented
 * thread with a reply into one sheet, so the move and duplicate tests can compare everything read
 * before and after. A move keeps the sheet's resource id, while a duplicate gets the id it is
 * given.
 */
#include "doc/charts.hpp"
#include "doc/comments.hpp"
#include "doc/doc_values.hpp"
#include "doc/sheet_cells.hpp"
#include "doc/sheet_list.hpp"
#include "doc/workbook_schema.hpp"

#include "doc_test_support.hpp"

namespace zellix {
namespace {

using automerge::Document;
using automerge::ObjId;
using automerge::ObjType;
using automerge::Transaction;
using test::edit;
using test::ops_written_by;
using test::written;

// Reads the names inside a transaction. The document is taken by reference because edit needs it
// to open that transaction.
std::vector<std::string> names_of(Document& doc)
{
    return edit(doc, [](Transaction& tx) { return doc_sheet_names(tx); });
}

// Appends the sheets in the given order in one edit, so sheet i has names[i].
Document sheets_named(std::initializer_list<std::string_view> names)
{
    Document doc;
    edit(doc, [&](Transaction& tx) {
        for (std::string_view name : names) {
            written(doc_append_sheet_named(tx, name));
        }
    });
    return doc;
}

TEST(SheetNames, MissingOrEmptyNamesReadByPosition)
{
    Document doc = sheets_named({"Plan", "  spaced  ", ""});
    edit(doc, [](Transaction& tx) {
        const ObjId sheets = doc_sheets_list(tx);
        // A sheet map with no name at index 3, and a plain string that is no sheet at index 4.
        doc_insert_object_expect(tx, sheets, 3, ObjType::map);
        ASSERT_TRUE(tx.insert(sheets, 4, std::string("not a map")).ok());
    });
    // A missing or empty name falls back to "Sheet" plus position + 1, so index 2 reads "Sheet3".
    // A name made of spaces is kept as it is.
    EXPECT_EQ(names_of(doc), (std::vector<std::string>{"Plan", "  spaced  ", "Sheet3", "Sheet4", "Sheet5"}));
    // The entry that is not a map still counts toward the sheet count.
    EXPECT_EQ(edit(doc, [](Transaction& tx) { return doc_sheet_count(tx); }), 5u);
}

TEST(SheetColors, ReadAsNumbersWithoutRangeCheck)
{
    Document doc = sheets_named({"A", "B", "C", "D", "E"});
    edit(doc, [](Transaction& tx) {
        // Sheets 0 and 1 both get colour 3, and sheet 1 is then cleared with nullopt, so it reads
        // no colour.
        written(doc_set_sheet_color(tx, 0, 3));
        written(doc_set_sheet_color(tx, 1, 3));
        written(doc_set_sheet_color(tx, 1, std::nullopt));
        // 2^32 + 5 reads as 5 and -1 as 4294967295: the stored integer is kept to its low 32 bits
        // with no range check.
        test::put(tx, *doc_sheet_map(tx, 2), "color", (std::int64_t{1} << 32) + 5);
        test::put(tx, *doc_sheet_map(tx, 3), "color", std::int64_t{-1});
        test::put(tx, *doc_sheet_map(tx, 4), "color", std::string("red"));
    });
    EXPECT_EQ(edit(doc, [](Transaction& tx) { return doc_sheet_colors(tx); }),
              (std::vector<std::optional<std::uint32_t>>{3, std::nullopt, 5, 4294967295u, std::nullopt}));
    // An index past the list reads no colour.
    EXPECT_EQ(edit(doc, [](Transaction& tx) { return doc_sheet_color(tx, 9); }), std::nullopt);
}

TEST(SheetList, AddInsertRenameAndDelete)
{
    Document doc = sheets_named({"Only"});
    // The only sheet cannot be deleted, so the call returns false and the name stays.
    EXPECT_FALSE(edit(doc, [](Transaction& tx) { return written(doc_delete_sheet(tx, 0)); }));
    EXPECT_EQ(names_of(doc), std::vector<std::string>{"Only"});

    edit(doc, [](Transaction& tx) {
        EXPECT_EQ(written(doc_insert_sheet(tx, 0, "First", "")), 0u);
        // An insert position past the end lands at the end: index 2 of what is then three sheets.
        EXPECT_EQ(written(doc_insert_sheet(tx, 99, "Last", "")), 2u);
        EXPECT_EQ(written(doc_add_sheet(tx, "Appended", "id-4")), 3u);
        // Renaming keeps leading and trailing spaces, while a rename at index 9 changes nothing.
        written(doc_rename_sheet(tx, 1, " Renamed "));
        written(doc_rename_sheet(tx, 9, "absent"));
    });
    EXPECT_EQ(names_of(doc), (std::vector<std::string>{"First", " Renamed ", "Last", "Appended"}));
    // Index 4 is past the four sheets, so nothing is deleted.
    EXPECT_FALSE(edit(doc, [](Transaction& tx) { return written(doc_delete_sheet(tx, 4)); }));
    EXPECT_TRUE(edit(doc, [](Transaction& tx) { return written(doc_delete_sheet(tx, 1)); }));
    EXPECT_EQ(names_of(doc), (std::vector<std::string>{"First", "Last", "Appended"}));

    // A new sheet has its cells and its chart and comment containers.
    const ObjId sheet = edit(doc, [](Transaction& tx) { return *doc_sheet_map(tx, 2); });
    // Each sheet added through these writers has all four container maps.
    for (const char* key : {"cells", "charts", "comments", "comment_replies"}) {
        EXPECT_TRUE(doc_get_object(doc, sheet, key, ObjType::map)) << key;
    }
}

TEST(MoveSheet, PositionsAreIndexesIntoTheListWithoutTheSheet)
{
    Document doc = sheets_named({"A", "B", "C"});
    // Positions count in the list without the moved sheet. Taking A out of A,B,C leaves B,C, and
    // inserting at 2 gives B,C,A. Likewise 2→1 then gives B,A,C.
    edit(doc, [](Transaction& tx) { written(doc_move_sheet(tx, 0, 2)); });
    EXPECT_EQ(names_of(doc), (std::vector<std::string>{"B", "C", "A"}));
    edit(doc, [](Transaction& tx) { written(doc_move_sheet(tx, 2, 1)); });
    EXPECT_EQ(names_of(doc), (std::vector<std::string>{"B", "A", "C"}));
    // With one sheet taken out, two remain and the largest destination is 2. A destination of 3, a
    // source of 3, and a move onto the same position each write zero ops.
    EXPECT_EQ(ops_written_by(doc,
                             [](Transaction& tx) {
                                 written(doc_move_sheet(tx, 0, 3));
                                 written(doc_move_sheet(tx, 3, 0));
                                 written(doc_move_sheet(tx, 1, 1));
                             }),
              0u);
}

// A sheet with a bit of everything a sheet holds.
void fill_sheet(Transaction& tx, std::uint64_t index)
{
    written(doc_set_cell_raw(tx, index, 0, 0, "12.5"));
    written(doc_set_cell_format(tx, index, 0, 0, NumberFormat::currency(Currency::GBP)));
    written(doc_set_cell_raw(tx, index, 1, 3, "=A1*2"));
    written(doc_set_cell_format(tx, index, 4, 4, NumberFormat::percent()));
    written(doc_set_sheet_color(tx, index, 4));
    written(doc_put_chart(tx, index, Chart{"c-1", "Sales", ChartKind::Line, 0, 0, 1, 3}));
    written(
        doc_put_comment(tx, index, CommentThread{"t-1", "ann", "check", 1, 3, 1, 3, true, {{"r-1", "bob", "done"}}}));
}

TEST(MoveSheet, CopiesEverythingIntoANewMap)
{
    Document doc = sheets_named({"Plan", "B", "C"});
    edit(doc, [](Transaction& tx) {
        fill_sheet(tx, 0);
        // The stored name is set to empty after fill_sheet, so the move is seen to copy the empty
        // name rather than replace it with a fallback.
        test::put(tx, *doc_sheet_map(tx, 0), "name", std::string()); // an empty stored name moves as it is
    });
    const auto before = edit(doc, [](Transaction& tx) {
        return std::tuple(doc_read_sheet(tx, 0, 0).raw.size(), doc_read_charts(tx, 0), doc_read_comments(tx, 0));
    });
    // The sheet's resource id, read before the move, must reappear at its new index.
    const std::string identity = *doc_sheet_resource_id(doc, 0);
    edit(doc, [](Transaction& tx) { written(doc_move_sheet(tx, 0, 1)); });

    EXPECT_EQ(doc_sheet_resource_id(doc, 1), identity);
    const auto after = edit(doc, [](Transaction& tx) {
        const SheetContents contents = doc_read_sheet(tx, 1, 0);
        EXPECT_EQ(contents.name, "");
        EXPECT_EQ(*contents.formats.find({0, 0}), NumberFormat::currency(Currency::GBP));
        EXPECT_EQ(*contents.formats.find({4, 4}), NumberFormat::percent());
        EXPECT_EQ(*contents.raw.find({1, 3}), "=A1*2");
        EXPECT_EQ(doc_sheet_color(tx, 1), 4u);
        return std::tuple(contents.raw.size(), doc_read_charts(tx, 1), doc_read_comments(tx, 1));
    });
    // The cell count, charts and comments, replies included, are all equal after the move.
    EXPECT_EQ(after, before);
}

TEST(MoveSheet, NewMapGetsNoEmptyContainers)
{
    Document doc = sheets_named({"A", "B"});
    edit(doc, [](Transaction& tx) { written(doc_move_sheet(tx, 1, 0)); });
    const ObjId moved = edit(doc, [](Transaction& tx) { return *doc_sheet_map(tx, 0); });
    // The moved sheet has a cells map, but charts, comments and a colour are copied only when the
    // source has them.
    EXPECT_TRUE(doc_get_object(doc, moved, "cells", ObjType::map));
    EXPECT_FALSE(doc.get(moved, "charts"));
    EXPECT_FALSE(doc.get(moved, "comments"));
    EXPECT_FALSE(doc.get(moved, "color"));
}

TEST(DuplicateSheet, CopiesCellsFormatsChartsCommentsAndColour)
{
    Document doc = sheets_named({"Plan", "Other"});
    edit(doc, [](Transaction& tx) { fill_sheet(tx, 0); });
    // The copy is placed right after its source and gets the id it is given.
    const auto index = edit(doc, [](Transaction& tx) { return written(doc_duplicate_sheet(tx, 0, "new-id")); });
    EXPECT_EQ(index, 1u);
    // The copy is named after its source with " copy" appended.
    EXPECT_EQ(names_of(doc), (std::vector<std::string>{"Plan", "Plan copy", "Other"}));
    EXPECT_EQ(doc_sheet_resource_id(doc, 1), "new-id");
    edit(doc, [](Transaction& tx) {
        const SheetContents original = doc_read_sheet(tx, 0, 0);
        const SheetContents copy = doc_read_sheet(tx, 1, 0);
        EXPECT_TRUE(std::ranges::equal(copy.raw.keys(), original.raw.keys()));
        EXPECT_TRUE(std::ranges::equal(copy.raw.values(), original.raw.values()));
        EXPECT_TRUE(std::ranges::equal(copy.formats.keys(), original.formats.keys()));
        EXPECT_TRUE(std::ranges::equal(copy.formats.values(), original.formats.values()));
        EXPECT_EQ(doc_read_charts(tx, 1), doc_read_charts(tx, 0));
        EXPECT_EQ(doc_read_comments(tx, 1), doc_read_comments(tx, 0));
        EXPECT_EQ(doc_read_comments(tx, 1).at(0).replies.size(), 1u);
        EXPECT_EQ(doc_sheet_color(tx, 1), 4u);
        // A source index with no sheet gives no copy.
        EXPECT_EQ(written(doc_duplicate_sheet(tx, 5, "x")), std::nullopt);
    });
}

} // namespace
} // namespace zellix
