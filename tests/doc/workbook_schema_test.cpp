/*
 * Checks how the workbook's structure is read from and created in an Automerge document: a "wb"
 * map at the root holding a "sheets" list, a "settings" map and an "active" value. Readers that
 * take a Transaction create missing or wrongly typed parts. Readers that take a Document only
 * look, and treat those parts as absent. Each sheet carries a resource_id that stays with it
 * through moves and through save and load. Stored numbers of any numeric kind are converted to
 * integers with truncation and clamping.
 */
#include "doc/doc_values.hpp"
#include "doc/sheet_list.hpp"
#include "doc/workbook_schema.hpp"

#include "doc_test_support.hpp"

#include <cmath>
#include <limits>

namespace zellix {
namespace {

using automerge::Document;
using automerge::ObjId;
using automerge::ObjType;
using automerge::Transaction;
using test::edit;
using test::ops_written_by;
using test::written;

TEST(WorkbookStructure, EmptyDocumentIsReadWithOrWithoutCreating)
{
    Document doc;
    // Document readers on an empty document find nothing and write nothing, so it stays empty.
    EXPECT_EQ(doc_sheet_count_existing(doc), 0u);
    EXPECT_EQ(doc_sheet_resource_id(doc, 0), std::nullopt);
    EXPECT_EQ(doc_find_sheet_by_id(doc, ""), std::nullopt);
    EXPECT_TRUE(doc.is_empty());

    // The transaction reader creates wb and its empty sheets list on the way, so the document is
    // no longer empty.
    EXPECT_EQ(edit(doc, [](Transaction& tx) { return doc_sheet_count(tx); }), 0u);
    EXPECT_FALSE(doc.is_empty());
    const auto workbook = doc_get_object(doc, ObjId::root(), "wb", ObjType::map);
    ASSERT_TRUE(workbook);
    const auto sheets = doc_get_object(doc, *workbook, "sheets", ObjType::list);
    ASSERT_TRUE(sheets);
    EXPECT_EQ(doc.length(*sheets), 0u);

    // Once in place, the creating readers write nothing more.
    EXPECT_EQ(ops_written_by(doc,
                             [](Transaction& tx) {
                                 doc_sheet_count(tx);
                                 doc_is_empty(tx);
                                 doc_active_sheet(tx);
                                 doc_sheet_names(tx);
                                 doc_sheet_colors(tx);
                             }),
              0u);
}

TEST(WorkbookStructure, ValuesOfTheWrongKindAreReplaced)
{
    Document doc;
    edit(doc, [](Transaction& tx) {
        // A string where the wb map should be.
        test::put(tx, ObjId::root(), "wb", std::string("not a map"));
    });
    // A value of the wrong kind reads as no workbook, without error.
    EXPECT_EQ(doc_sheet_count_existing(doc), 0u);
    edit(doc, [](Transaction& tx) {
        // doc_workbook_map replaces the string with a map; sheets is then a map where a list is
        // expected, and settings is a number.
        const ObjId workbook = doc_workbook_map(tx);
        test::put_map(tx, workbook, "sheets");
        test::put(tx, workbook, "settings", std::int64_t{3});
    });
    // Still no sheets, because a sheets map is not read as the list.
    EXPECT_EQ(doc_sheet_count_existing(doc), 0u);
    edit(doc, [](Transaction& tx) {
        // Appending replaces the sheets map with a list, and doc_settings_map replaces the number
        // with a map.
        written(doc_append_sheet_named(tx, "A"));
        doc_settings_map(tx);
    });
    EXPECT_EQ(doc_sheet_count_existing(doc), 1u);
    const auto workbook = doc_get_object(doc, ObjId::root(), "wb", ObjType::map);
    ASSERT_TRUE(workbook);
    EXPECT_TRUE(doc_get_object(doc, *workbook, "settings", ObjType::map));
}

TEST(SheetIdentity, StoredTextElseObjectIdAndItNeverChanges)
{
    Document doc;
    const ObjId first = edit(doc, [](Transaction& tx) {
        written(doc_append_sheet_named(tx, "One"));
        written(doc_add_sheet(tx, "Two", "b3c1e0a8-5f2d-4c1e-9a7b-2d6e8f0a1b2c"));
        written(doc_add_sheet(tx, "Three", ""));
        return *doc_sheet_map(tx, 0);
    });
    const std::string first_id = first.to_string();
    // With no stored id, the id is the object id as text, counter@actor in hex, and it is also
    // written to resource_id.
    EXPECT_EQ(first_id, std::to_string(first.counter) + "@" + doc.actor().to_hex());
    EXPECT_EQ(doc_get_text(doc, first, "resource_id"), first_id);
    EXPECT_EQ(doc_sheet_resource_id(doc, 0), first_id);
    // An id given to doc_add_sheet is stored and read back as given; an index past the three
    // sheets gives nullopt.
    EXPECT_EQ(doc_sheet_resource_id(doc, 1), "b3c1e0a8-5f2d-4c1e-9a7b-2d6e8f0a1b2c");
    EXPECT_EQ(doc_sheet_resource_id(doc, 3), std::nullopt);
    const std::string third_id = *doc_sheet_resource_id(doc, 2);
    // The third sheet, added with an empty id, is only known to differ from the first sheet's id.
    EXPECT_NE(third_id, first_id);

    // A move rebuilds the sheet as a new map but keeps its identity; so does a save and load.
    edit(doc, [](Transaction& tx) { written(doc_move_sheet(tx, 0, 2)); });
    EXPECT_EQ(doc_sheet_resource_id(doc, 2), first_id);
    // The map at index 2 is a new object, yet the id read from it is unchanged.
    EXPECT_NE(edit(doc, [](Transaction& tx) { return *doc_sheet_map(tx, 2); }), first);
    auto loaded = Document::load(doc.save());
    ASSERT_TRUE(loaded) << loaded.error().message;
    EXPECT_EQ(doc_find_sheet_by_id(*loaded, first_id), 2u);
    // After save and load, each id is found at the sheet's new index; the third sheet moved from 2
    // to 1.
    EXPECT_EQ(doc_find_sheet_by_id(*loaded, third_id), 1u);
    // Lookup matches the whole id, not part of it.
    EXPECT_EQ(doc_find_sheet_by_id(*loaded, first_id.substr(1)), std::nullopt);
}

TEST(SheetIdentity, ResourceIdOfAnotherKindFallsBackToTheObjectId)
{
    Document doc;
    const ObjId sheet = edit(doc, [](Transaction& tx) {
        const ObjId sheets = doc_sheets_list(tx);
        const ObjId made = doc_insert_object_expect(tx, sheets, 0, ObjType::map);
        // resource_id holds an integer, not text.
        test::put(tx, made, "resource_id", std::int64_t{7});
        return made;
    });
    // A non-text resource_id falls back to the object id text.
    EXPECT_EQ(doc_sheet_resource_id(doc, 0), sheet.to_string());
    edit(doc, [&](Transaction& tx) { test::put(tx, sheet, "resource_id", std::string()); });
    // An empty string is still stored text, so it is returned as is, and an empty-id lookup finds
    // this sheet, unlike on the empty document above.
    EXPECT_EQ(doc_sheet_resource_id(doc, 0), "");
    EXPECT_EQ(doc_find_sheet_by_id(doc, ""), 0u);
}

TEST(ActiveSheet, ReadAsANumberAndLimitedToTheSheets)
{
    struct Case {
        automerge::ScalarValue active;
        std::uint64_t expected;
    };
    // There are three sheets, so the result lies in 0..2. Values below clamp to 0 and values above
    // clamp to 2. Doubles truncate, so 1.9 gives 1, and NaN reads 0. A Uint is read through its
    // bits, so the largest one is -1 and gives 0. Counters count as numbers; strings and booleans
    // are not numbers and give 0.
    const Case cases[] = {
        {std::int64_t{-4}, 0},
        {std::int64_t{9}, 2},
        {std::int64_t{1}, 1},
        {1.9, 1},
        {std::nan(""), 0},
        {automerge::Uint{std::numeric_limits<std::uint64_t>::max()}, 0}, // two's complement: -1
        {automerge::Counter{2}, 2},
        {std::string("1"), 0},
        {true, 0},
    };
    for (const Case& c : cases) {
        Document doc;
        const std::uint64_t active = edit(doc, [&](Transaction& tx) {
            for (int i = 0; i < 3; ++i) {
                written(doc_append_sheet_named(tx, "S"));
            }
            test::put(tx, doc_workbook_map(tx), "active", c.active);
            return doc_active_sheet(tx);
        });
        EXPECT_EQ(active, c.expected) << c.active.index();
    }
    Document empty;
    // With no sheets, any stored index reads as 0.
    EXPECT_EQ(edit(empty, [](Transaction& tx) {
                  test::put(tx, doc_workbook_map(tx), "active", std::int64_t{5});
                  return doc_active_sheet(tx);
              }),
              0u);
}

TEST(DocumentNumbers, EveryNumericKindReads)
{
    using automerge::ScalarValue;
    struct Case {
        ScalarValue value;
        std::optional<std::int64_t> expected;
    };
    // Doubles truncate toward zero and saturate at the int64 limits, and NaN reads 0. A Uint keeps
    // its bits, so 2^63 becomes the int64 minimum. Counters and timestamps read as their number.
    // Strings, booleans, null and bytes are not numbers and give nullopt.
    const Case cases[] = {
        {std::int64_t{-12}, -12},
        {automerge::Uint{42}, 42},
        {automerge::Uint{std::uint64_t{1} << 63}, std::numeric_limits<std::int64_t>::min()},
        {2.7, 2},
        {-2.7, -2},
        {1e300, std::numeric_limits<std::int64_t>::max()},
        {-1e300, std::numeric_limits<std::int64_t>::min()},
        {std::nan(""), 0},
        {automerge::Counter{-3}, -3},
        {automerge::Timestamp{1700000000000}, 1700000000000},
        {std::string("5"), std::nullopt},
        {true, std::nullopt},
        {automerge::Null{}, std::nullopt},
        {automerge::Bytes{{1}}, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(doc_number_of(c.value), c.expected) << c.value.index();
    }
}

} // namespace
} // namespace zellix
