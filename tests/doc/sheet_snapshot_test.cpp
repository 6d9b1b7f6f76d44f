#include "doc/doc_values.hpp"
#include "doc/sheet_cells.hpp"
#include "doc/sheet_list.hpp"
#include "doc/sheet_snapshot.hpp"
#include "doc/workbook_schema.hpp"

#include "doc_test_support.hpp"

namespace zellix {

void PrintTo(const CellDisplayEntry& entry, std::ostream* out)
{
    *out << "{" << entry.raw << " | " << entry.display << " @" << entry.col << "," << entry.row << "}";
}

namespace {

using automerge::Document;
using automerge::ObjType;
using automerge::Transaction;
using test::edit;
using test::written;

TEST(SheetSnapshot, EvaluatedCellsInRowMajorOrderWithTheirFormats)
{
    Document doc = test::one_sheet_document("Plan", "plan-id");
    edit(doc, [](Transaction& tx) {
        written(doc_set_cell_raw(tx, 0, 1, 0, "=A1*2"));
        written(doc_set_cell_raw(tx, 0, 0, 0, "12.5"));
        // A stored "currency" without a code takes the default currency given to the reader.
        const auto a1 = doc_get_object(tx.document(), *doc_cells_map(tx, 0), "0,0", ObjType::map);
        test::put(tx, *a1, "fmt", std::string("currency"));
        written(doc_set_cell_raw(tx, 0, 0, 1, "=1/0"));
        written(doc_set_cell_raw(tx, 0, 2, 0, "note"));
        written(doc_set_cell_format(tx, 0, 5, 5, NumberFormat::percent())); // a format alone is no stored cell
    });
    const auto snapshot = sheet_snapshot(doc, 0, static_cast<std::uint8_t>(Currency::GBP));
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->sheet_id, "plan-id");
    EXPECT_EQ(snapshot->name, "Plan");
    const std::vector<CellDisplayEntry> expected = {
        {"12.5", "£12.50", 0, 0},
        {"=A1*2", "£25.00", 1, 0}, // the formula shows in the format it infers from A1
        {"note", "note", 2, 0},
        {"=1/0", "#DIV/0!", 0, 1},
    };
    EXPECT_EQ(snapshot->cells, expected);
}

TEST(SheetSnapshot, NextSkipsPositionsWithoutASheet)
{
    Document doc = test::one_sheet_document("First");
    edit(doc, [](Transaction& tx) {
        ASSERT_TRUE(tx.insert(doc_sheets_list(tx), 1, std::string("not a sheet")).ok());
        written(doc_append_sheet_named(tx, "Third"));
    });
    EXPECT_FALSE(sheet_snapshot(doc, 1, 0));
    const std::vector<std::uint64_t> positions = {7, 0, 1, 2, 3};
    auto next = positions.begin();
    std::vector<std::string> names;
    while (auto snapshot = next_sheet_snapshot(doc, next, positions.end(), 0)) {
        names.push_back(snapshot->name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"First", "Third"}));
    EXPECT_EQ(next, positions.end());
    EXPECT_FALSE(sheet_snapshot(Document(), 0, 0));
}

} // namespace
} // namespace zellix
