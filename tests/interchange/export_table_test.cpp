/*
 * Tests how a sheet's raw cell texts and explicit formats become the table handed to the writers.
 * snapshot_sheet_for_export evaluates the raw entries and lays them out as a rectangle.
 * build_export_table joins raws, formats and computed values, and used_extent finds the largest
 * column and row. export_snapshot picks from a document transaction the sheets that a file format
 * exports. The helpers at and contents turn A1 strings into a SheetContents named Sheet, so each
 * case states only its cells and formats.
 */
#include "interchange/export_snapshot.hpp"
#include "interchange/export_table.hpp"
#include "interchange/used_extent.hpp"

#include "automerge/document.hpp"
#include "doc/doc_values.hpp"
#include "doc/sheet_cells.hpp"
#include "doc/sheet_list.hpp"
#include "sheet_table_test_support.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zellix {
namespace {

using test::DenseRows;
using test::formula_cell;
using test::text_cell;

// A cell's A1 address with the text typed into it.
struct RawCell {
    std::string a1;
    std::string raw;
};

// A cell's A1 address with an explicit format.
struct FormattedCell {
    std::string a1;
    NumberFormat format;
};

// Expects uppercase letters directly followed by digits. The letters are read as a base-26 number
// with digits 1 to 26, then both parts are made zero-based. XFD gives 24*676 + 6*26 + 4 = 16384,
// so column 16383, and 1048576 gives row 1048575.
CellAddress at(const std::string& a1)
{
    // Column letters, then the row number: enough for the cells used here.
    std::uint32_t col = 0;
    std::size_t i = 0;
    for (; i < a1.size() && a1[i] >= 'A' && a1[i] <= 'Z'; ++i) {
        col = col * 26 + static_cast<std::uint32_t>(a1[i] - 'A' + 1);
    }
    return {col - 1, static_cast<std::uint32_t>(std::stoul(a1.substr(i)) - 1)};
}

// Each raw text and format becomes an entry keyed by its parsed address, and from_entries builds
// the two maps.
SheetContents contents(std::vector<RawCell> raws, std::vector<FormattedCell> formats = {})
{
    std::vector<SheetCells::Entry> raw_entries;
    for (auto& cell : raws) {
        raw_entries.push_back({at(cell.a1), std::move(cell.raw)});
    }
    std::vector<SheetFormats::Entry> format_entries;
    for (const auto& cell : formats) {
        format_entries.push_back({at(cell.a1), cell.format});
    }
    return SheetContents{"Sheet", SheetCells::from_entries(std::move(raw_entries)),
                         SheetFormats::from_entries(std::move(format_entries))};
}

TEST(ExportTable, EmptySheetIsOneRowOfOneEmptyCell)
{
    // A sheet with no raw text still gives a one-by-one table, and F6's format does not count
    // toward the used area.
    const SheetTable table = snapshot_sheet_for_export(contents({}, {{"F6", NumberFormat::percent()}}));
    EXPECT_EQ(table.name, "Sheet");
    EXPECT_EQ(test::dense_rows(table), (DenseRows{{TableCell{}}})); // a format alone does not widen it
}

TEST(ExportTable, OnlyCellC2GivesTwoRowsOfThreeCells)
{
    const TableCell empty;
    // C2 is column 2 of row 1, so the table spans columns 0 to 2 and rows 0 to 1, with empty cells
    // before C2.
    EXPECT_EQ(test::dense_rows(snapshot_sheet_for_export(contents({{"C2", "7"}}))),
              (DenseRows{{empty, empty, empty}, {empty, empty, text_cell("7")}}));
}

TEST(ExportTable, CellsCarryTheirValueTextFormulaAndFormat)
{
    const NumberFormat usd = NumberFormat::currency(Currency::USD);
    const NumberFormat eur = NumberFormat::currency(Currency::EUR);
    struct Case {
        std::vector<RawCell> raws;
        std::vector<FormattedCell> formats;
        std::string cell;
        TableCell expected;
    };
    // =1/0 gives an error cell, while a formula whose value is the text #DIV/0! gives a plain
    // formula cell with that text. Among the implied formats, A3 summing two USD cells takes USD,
    // and an explicit EUR on A3 overrides A1's USD. A chain through A2, which has no explicit
    // format, implies none.
    const std::vector<Case> cases = {
        {{{"A1", "=1/0"}}, {}, "A1", test::error_formula_cell("#DIV/0!", "=1/0")},
        {{{"A1", "=\"#DIV/0!\""}}, {}, "A1", formula_cell("#DIV/0!", "=\"#DIV/0!\"")},
        {{{"A1", "=2*3"}}, {}, "A1", formula_cell("6", "=2*3")},
        {{{"A1", "=B1"}, {"B1", "x"}}, {}, "A1", formula_cell("x", "=B1")},
        {{{"A1", "TRUE"}}, {{"A1", NumberFormat::boolean()}}, "A1", text_cell("TRUE", NumberFormat::boolean())},
        {{{"A1", "0.5"}}, {{"A1", NumberFormat::percent()}}, "A1", text_cell("0.5", NumberFormat::percent())},
        // A number is its general text whatever its format.
        {{{"A1", "1234.5678"}}, {{"A1", usd}}, "A1", text_cell("1234.5678", usd)},
        {{{"A1", "=1/3"}}, {}, "A1", formula_cell("0.3333333333", "=1/3")},
        // The format a formula implies, from explicit formats only; an explicit one wins.
        {{{"A1", "5"}, {"A2", "7"}, {"A3", "=A1+A2"}}, {{"A1", usd}, {"A2", usd}}, "A3",
         formula_cell("12", "=A1+A2", usd)},
        {{{"A1", "5"}, {"A3", "=A1*2"}}, {{"A1", usd}, {"A3", eur}}, "A3", formula_cell("10", "=A1*2", eur)},
        {{{"A1", "5"}, {"A2", "=A1"}, {"A3", "=A2"}}, {{"A1", usd}}, "A3", formula_cell("5", "=A2")},
        // A formula whose value is empty has the empty text, present.
        {{{"A1", "=B7"}}, {}, "A1", formula_cell("", "=B7")},
        {{{"A1", "=1>0"}}, {}, "A1", formula_cell("TRUE", "=1>0")},
        {{{"A1", "  x "}}, {}, "A1", text_cell("  x ")},
        // A typed value stored as text is written as typed; a formula under
        // the text format still writes its value.
        {{{"A1", "007"}}, {{"A1", NumberFormat::text()}}, "A1", text_cell("007", NumberFormat::text())},
        {{{"A1", "1e3"}}, {{"A1", NumberFormat::text()}}, "A1", text_cell("1e3", NumberFormat::text())},
        {{{"A1", "=1+1"}}, {{"A1", NumberFormat::text()}}, "A1", formula_cell("2", "=1+1", NumberFormat::text())},
        // A formula with nothing after its "=" is written as the text typed.
        {{{"A1", "="}}, {}, "A1", text_cell("=")},
        {{{"A1", "= "}}, {}, "A1", text_cell("= ")},
    };
    for (const Case& c : cases) {
        // Each case builds its own sheet and checks only the named cell, and the case's last raw
        // text labels a failure.
        const SheetTable table = snapshot_sheet_for_export(contents(c.raws, c.formats));
        const CellAddress cell = at(c.cell);
        EXPECT_EQ(table.cell(cell.col, cell.row), c.expected) << c.raws.back().raw;
    }
}

TEST(ExportTable, BuildWalksFormatsBesideTheCells)
{
    const SheetCells raws = SheetCells::from_entries({{{0, 0}, "1"}, {{3, 0}, "a"}, {{1, 2}, "b"}});
    const SheetFormats formats = SheetFormats::from_entries(
        {{{2, 0}, NumberFormat::number()}, {{3, 0}, NumberFormat::text()}, {{9, 9}, NumberFormat::percent()}});
    // Values missing for a cell read as empty.
    const SheetValues values = SheetValues::from_entries({{{0, 0}, CellValue::number(1)}});
    // The number format at (2,0) has no raw text, so its cell stays a plain empty cell. The text
    // format at (3,0) joins the raw text a. The percent at (9,9) lies outside the rectangle, so it
    // neither widens the table nor appears. The cells a and b have no value entry yet still write
    // their raw texts.
    const SheetTable table = build_export_table("T", raws, formats, values);
    const TableCell empty;
    EXPECT_EQ(test::dense_rows(table), (DenseRows{
                                           {text_cell("1"), empty, empty, text_cell("a", NumberFormat::text())},
                                           {empty, empty, empty, empty},
                                           {empty, text_cell("b"), empty, empty},
                                       }));
}

TEST(ExportTable, OnlyCellXFD1048576StaysOneStoredCell)
{
    // The rectangle holds 16384 by 1048576 cells, but only the one cell is stored.
    const SheetTable table = snapshot_sheet_for_export(contents({{"XFD1048576", "=6*7"}}));
    EXPECT_EQ(table.row_count(), 1048576u);
    EXPECT_EQ(table.column_count(), 16384u);
    ASSERT_EQ(table.stored().size(), 1u);
    EXPECT_EQ(table.cell(16383, 1048575), formula_cell("42", "=6*7"));
}

TEST(UsedExtent, LargestColumnAndRowOfAMap)
{
    EXPECT_EQ(used_extent(SheetCells{}), (UsedExtent{0, 0}));
    const SheetCells cells = SheetCells::from_entries({{{7, 0}, "a"}, {{2, 5}, "b"}});
    // Each axis takes its own maximum, so (7,0) and (2,5) give (7,5).
    EXPECT_EQ(used_extent(cells), (UsedExtent{7, 5}));
    // dense_cells counts (col+1)*(row+1): 16384 * 1048576 = 17179869184.
    EXPECT_EQ((UsedExtent{16383, 1048575}).dense_cells(), 17179869184u);
}

TEST(ExportSnapshot, CsvTakesTheActiveSheetAndTheOthersEverySheet)
{
    automerge::Document doc;
    auto tx = doc.transaction();
    ASSERT_TRUE(tx);
    // Three sheets are added in order. Sheet index 1, Second, then gets a raw text and a format at
    // its first cell.
    ASSERT_TRUE(doc_add_sheet(*tx, "First", {}));
    ASSERT_TRUE(doc_add_sheet(*tx, "Second", {}));
    ASSERT_TRUE(doc_add_sheet(*tx, "Third", {}));
    ASSERT_TRUE(doc_set_cell_raw(*tx, 1, 0, 0, "12"));
    ASSERT_TRUE(doc_set_cell_format(*tx, 1, 0, 0, NumberFormat::number()));

    const auto names = [](const std::vector<SheetContents>& sheets) {
        std::vector<std::string> out;
        for (const auto& sheet : sheets) {
            out.push_back(sheet.name);
        }
        return out;
    };
    // For CSV only the sheet at the active index 1 is taken, and the last argument is the default
    // currency code.
    const auto csv = export_snapshot(*tx, SpreadsheetFormat::Csv, 1, 0);
    EXPECT_EQ(names(csv), (std::vector<std::string>{"Second"}));
    ASSERT_EQ(csv.size(), 1u);
    EXPECT_EQ(*csv[0].raw.find({0, 0}), "12");
    EXPECT_EQ(*csv[0].formats.find({0, 0}), NumberFormat::number());
    // XLSX and ODS take every sheet in document order, whatever the active index.
    for (const SpreadsheetFormat format : {SpreadsheetFormat::Xlsx, SpreadsheetFormat::Ods}) {
        EXPECT_EQ(names(export_snapshot(*tx, format, 1, 0)), (std::vector<std::string>{"First", "Second", "Third"}));
    }
}

TEST(ExportSnapshot, StoredCurrencyWithoutACodeTakesTheDefault)
{
    automerge::Document doc;
    auto tx = doc.transaction();
    ASSERT_TRUE(tx);
    ASSERT_TRUE(doc_add_sheet(*tx, "S", {}));
    ASSERT_TRUE(doc_set_cell_raw(*tx, 0, 0, 0, "3"));
    const auto cells = doc_cells_map(*tx, 0);
    ASSERT_TRUE(cells);
    const auto a1 = doc_get_object(tx->document(), *cells, cell_key(0, 0), automerge::ObjType::map);
    ASSERT_TRUE(a1);
    // The cell's fmt key is overwritten with the bare string currency, a stored format with no
    // currency code.
    ASSERT_TRUE(tx->put(*a1, "fmt", std::string("currency")).ok());
    // GBP, passed as the default, fills in the missing code.
    const auto sheets = export_snapshot(*tx, SpreadsheetFormat::Csv, 0, static_cast<std::uint8_t>(Currency::GBP));
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(snapshot_sheet_for_export(sheets[0]).cell(0, 0),
              text_cell("3", NumberFormat::currency(Currency::GBP)));
}

} // namespace
} // namespace zellix
