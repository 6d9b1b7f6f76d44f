/*
 * Tests cell keys of the form "column,row", reading a sheet's cells map into SheetContents, and
 * writing cells by index or by A1 reference. A key names a cell only in canonical decimal form
 * inside a grid of 16384 columns by 1048576 rows. The reader skips every entry that is malformed,
 * not a map, or has a raw of another type. Writes drop a cell whose raw is emptied unless it still
 * has a format. ops_written_by checks which reads and writes leave the document unchanged and
 * which create maps on the way.
 */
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

TEST(CellKeys, OnlyCanonicalKeysInsideTheGridNameACell)
{
    // Column comes first: column 2, row 0 is "2,0", which is C1.
    EXPECT_EQ(cell_key(2, 0), "2,0");
    // 16383 and 1048575 are the last column and row indexes, which are the largest key the grid
    // has.
    EXPECT_EQ(cell_key(16383, 1048575), "16383,1048575");
    struct Case {
        const char* key;
        std::optional<CellAddress> cell;
    };
    // Only one spelling of each cell is accepted. Leading zeros, signs, spaces, letters, a missing
    // or third part, out-of-grid numbers and an overflowing number are all rejected.
    const Case cases[] = {
        {"2,0", CellAddress{2, 0}},
        {"0,0", CellAddress{0, 0}},
        {"16383,1048575", CellAddress{16383, 1048575}},
        {"1,1048576", std::nullopt}, // past the last row
        {"16384,0", std::nullopt},
        {"01,1", std::nullopt},
        {"1,00", std::nullopt},
        {"+1,1", std::nullopt},
        {"-0,1", std::nullopt},
        {" 1,1", std::nullopt},
        {"1, 1", std::nullopt},
        {"1,2,3", std::nullopt},
        {"A,1", std::nullopt},
        {"1", std::nullopt},
        {",1", std::nullopt},
        {"1,", std::nullopt},
        {"99999999999,1", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        // Streaming the key names the failing case in the assertion message.
        EXPECT_EQ(parse_cell_key(c.key), c.cell) << c.key;
    }
}

TEST(ReadSheet, KeepsWellFormedCellsAndSkipsTheRest)
{
    Document doc = test::one_sheet_document("Data");
    edit(doc, [](Transaction& tx) {
        const ObjId cells = *doc_cells_map(tx, 0);
        // Creates a nested map under the given key of the cells map, so that malformed keys can be
        // stored directly, bypassing the writers.
        const auto cell = [&](std::string_view key) { return test::put_map(tx, cells, key); };
        test::put(tx, cell("0,0"), "raw", std::string("=B1*2"));
        const ObjId b1 = cell("1,0");
        test::put(tx, b1, "raw", std::string("12"));
        test::put(tx, b1, "fmt", std::string("currency"));
        test::put(tx, cell("2,0"), "fmt", std::string("general")); // neither listed
        const ObjId d1 = cell("3,0");
        // An empty raw with a percent format counts as a format only, so this cell adds to formats
        // but not to raw.
        test::put(tx, d1, "raw", std::string());
        test::put(tx, d1, "fmt", std::string("percent"));
        test::put(tx, cell("0,5"), "raw", std::int64_t{5}); // raw of another kind
        test::put(tx, cell("1,2,3"), "raw", std::string("three numbers"));
        test::put(tx, cell("A,1"), "raw", std::string("letter"));
        test::put(tx, cell(" 1,1"), "raw", std::string("blank"));
        // "01,0" would alias B1 if it were parsed leniently. It is skipped, and B1 keeps "12".
        test::put(tx, cell("01,0"), "raw", std::string("alias of B1"));
        // An entry that is not a map is skipped, even under a well-formed key.
        test::put(tx, cells, "4,4", std::string("a text, not a map"));
    });
    const SheetContents contents = edit(doc, [](Transaction& tx) {
        // EUR is passed as the default currency. It is what the bare "currency" stored on B1
        // becomes.
        return doc_read_sheet(tx, 0, static_cast<std::uint8_t>(Currency::EUR));
    });
    EXPECT_EQ(contents.name, "Data");
    // Only A1 and B1 have a usable text raw. The integer raw and all malformed keys drop out.
    ASSERT_EQ(contents.raw.size(), 2u);
    EXPECT_EQ(*contents.raw.find({0, 0}), "=B1*2");
    EXPECT_EQ(*contents.raw.find({1, 0}), "12");
    ASSERT_EQ(contents.formats.size(), 2u);
    EXPECT_EQ(*contents.formats.find({1, 0}), NumberFormat::currency(Currency::EUR));
    EXPECT_EQ(*contents.formats.find({3, 0}), NumberFormat::percent());
}

TEST(ReadSheet, AbsentSheetIsEmptyAndCreatesOnlyTheWorkbook)
{
    Document doc;
    // Reading sheet 0 of an empty document gives empty contents. The doc is no longer empty
    // afterward, yet no sheet exists.
    const SheetContents contents = edit(doc, [](Transaction& tx) { return doc_read_sheet(tx, 0, 0); });
    EXPECT_TRUE(contents.name.empty());
    EXPECT_TRUE(contents.raw.empty());
    EXPECT_EQ(doc_sheet_count_existing(doc), 0u);
    EXPECT_FALSE(doc.is_empty());

    // A sheet without "cells" reads empty and keeps having none; a name of another kind reads empty.
    edit(doc, [](Transaction& tx) {
        const ObjId sheet = doc_insert_object_expect(tx, doc_sheets_list(tx), 0, ObjType::map);
        // The name is stored as an integer, which the reader treats as no name.
        test::put(tx, sheet, "name", std::int64_t{4});
    });
    // Zero ops: reading a sheet that has no cells map, or reading an index with no sheet, writes
    // nothing.
    EXPECT_EQ(ops_written_by(doc,
                             [](Transaction& tx) {
                                 EXPECT_TRUE(doc_read_sheet(tx, 0, 0).name.empty());
                                 EXPECT_TRUE(doc_read_sheet(tx, 1, 0).raw.empty());
                             }),
              0u);
    // doc_cell_raw creates the sheet's cells map.
    EXPECT_EQ(ops_written_by(doc, [](Transaction& tx) { EXPECT_FALSE(doc_cell_raw(tx, 0, 0, 0)); }), 1u);
}

// What a new sheet's writes give is what reading the sheet they made gives:
// texts, formats stored by their names (a currency from the default), cells
// that wrote nothing; in row-major order or not.
TEST(ReadSheet, ContentsOfWritesAreThoseReadBack)
{
    // The entries are column, row, raw and optional format name. Four have a non-empty raw. (1,1)
    // survives only through its currency format, and (2,2) writes nothing at all.
    const std::vector<CellWrite> writes = {
        {0, 0, "1", std::nullopt},
        {3, 0, "text", std::string("percent")},
        {1, 1, "", std::string("currency")},
        {0, 2, "=A1*2", std::nullopt},
        {2, 2, "", std::nullopt},
        {5, 10, "2.5", std::string("number")},
    };
    Document doc;
    edit(doc, [&](Transaction& tx) {
        const std::uint64_t index = doc_append_sheet_named(tx, "Sheet1").value();
        for (const CellWrite& write : writes) {
            written(doc_set_cell_raw(tx, index, write.col, write.row, write.raw));
            if (write.fmt) {
                written(doc_set_cell_format(tx, index, write.col, write.row, parse_number_format_text(*write.fmt)));
            }
        }
    });
    // The default currency 1 decides what the bare "currency" of (1,1) reads as, both here and in
    // sheet_contents_of_writes.
    const SheetContents read = read_sheet_contents(doc, *doc_existing_sheet_map(doc, 0), 1);
    // The reversed list shows that the built contents do not depend on the order of the writes.
    std::vector<CellWrite> reversed(writes.rbegin(), writes.rend());
    for (const auto& given : {writes, reversed}) {
        const SheetContents made = sheet_contents_of_writes("Sheet1", given, 1);
        EXPECT_EQ(made.name, read.name);
        // Keys and values are compared as ranges, which also checks that both sides iterate in the
        // same order.
        EXPECT_TRUE(std::ranges::equal(made.raw.keys(), read.raw.keys()));
        EXPECT_TRUE(std::ranges::equal(made.raw.values(), read.raw.values()));
        EXPECT_TRUE(std::ranges::equal(made.formats.keys(), read.formats.keys()));
        EXPECT_TRUE(std::ranges::equal(made.formats.values(), read.formats.values()));
    }
    // 4 raws and 3 formats, as counted in the writes above.
    EXPECT_EQ(read.raw.size(), 4u);
    EXPECT_EQ(read.formats.size(), 3u);
}

TEST(WriteCells, EmptyRawRemovesTheCellUnlessItHasAFormat)
{
    Document doc = test::one_sheet_document();
    edit(doc, [](Transaction& tx) {
        written(doc_set_cell_raw(tx, 0, 0, 0, "only raw"));
        written(doc_set_cell_raw(tx, 0, 1, 0, "raw and format"));
        written(doc_set_cell_format(tx, 0, 1, 0, NumberFormat::date(DateFormat::Long)));
        written(doc_set_cell_format(tx, 0, 2, 0, NumberFormat::general()));
    });
    const ObjId cells = edit(doc, [](Transaction& tx) { return *doc_cells_map(tx, 0); });
    const auto cell = [&](std::string_view key) { return doc_get_object(doc, cells, key, ObjType::map); };
    // A long date format is stored under its name as "date:Long".
    EXPECT_EQ(doc_get_text(doc, *cell("1,0"), "fmt"), "date:Long");
    EXPECT_EQ(doc_get_text(doc, *cell("2,0"), "fmt"), "general");
    EXPECT_EQ(edit(doc, [](Transaction& tx) { return doc_cell_raw(tx, 0, 1, 0); }), "raw and format");

    edit(doc, [](Transaction& tx) {
        // A1 had only a raw, so clearing it removes the whole cell map. B1 keeps its map, with an
        // empty raw and its format.
        written(doc_set_cell_raw(tx, 0, 0, 0, ""));
        written(doc_set_cell_raw(tx, 0, 1, 0, ""));
    });
    EXPECT_FALSE(doc.get(cells, "0,0"));
    ASSERT_TRUE(cell("1,0"));
    EXPECT_EQ(doc_get_text(doc, *cell("1,0"), "raw"), "");
    EXPECT_EQ(doc_get_text(doc, *cell("1,0"), "fmt"), "date:Long");
    const SheetContents contents = edit(doc, [](Transaction& tx) { return doc_read_sheet(tx, 0, 0); });
    // An empty raw left in a cell map is not read back as a raw.
    EXPECT_TRUE(contents.raw.empty());
    EXPECT_EQ(contents.formats.size(), 1u);

    // Clearing a cell that holds nothing, or writing to a sheet that does not exist, writes nothing.
    EXPECT_EQ(ops_written_by(doc,
                             [](Transaction& tx) {
                                 written(doc_set_cell_raw(tx, 0, 7, 7, ""));
                                 written(doc_set_cell_raw(tx, 3, 0, 0, "x"));
                                 written(doc_set_cell_format(tx, 3, 0, 0, NumberFormat::number()));
                             }),
              0u);
}

TEST(WriteCells, ByA1Reference)
{
    Document doc = test::one_sheet_document();
    edit(doc, [](Transaction& tx) {
        // C10 is column 2, row 9, the key "2,9".
        written(set_cell_by_a1(tx, 0, "C10", "Total"));
        // "10C" is not a valid A1 reference, so nothing is written for it.
        written(set_cell_by_a1(tx, 0, "10C", "ignored"));
        // A plain currency kind set by A1 reads back as USD. The _param1 variant below reads back
        // as EUR for a currency and H12 for a time.
        written(set_format_by_a1(tx, 0, "B2", NumberFormatKind::Currency));
        written(set_format_by_a1_param1(tx, 0, "B3", NumberFormatKind::Currency));
        written(set_format_by_a1_param1(tx, 0, "B4", NumberFormatKind::Time));
        // An empty reference writes no format, which leaves three.
        written(set_format_by_a1(tx, 0, "", NumberFormatKind::Percent));
    });
    const SheetContents contents = edit(doc, [](Transaction& tx) { return doc_read_sheet(tx, 0, 0); });
    ASSERT_EQ(contents.raw.size(), 1u);
    EXPECT_EQ(*contents.raw.find({2, 9}), "Total");
    ASSERT_EQ(contents.formats.size(), 3u);
    EXPECT_EQ(*contents.formats.find({1, 1}), NumberFormat::currency(Currency::USD));
    EXPECT_EQ(*contents.formats.find({1, 2}), NumberFormat::currency(Currency::EUR));
    EXPECT_EQ(*contents.formats.find({1, 3}), NumberFormat::time(TimeFormat::H12));
}

} // namespace
} // namespace zellix
