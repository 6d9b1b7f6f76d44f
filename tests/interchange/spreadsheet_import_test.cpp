// XLSX and ODS import: formulas in the program's syntax, reader cells as
// table cells, files of other programs as the expected tables, and the
// imported sheets of an import action.
#include "interchange/imported_formula.hpp"
#include "interchange/spreadsheet_import.hpp"

#include "formula/evaluator.hpp"
#include "formula/parser.hpp"
#include "sheet_table_test_support.hpp"

#include <gtest/gtest.h>

namespace zellix {
namespace {

namespace sr = spreadsheet_reader;
using test::formula_cell;
using test::text_cell;

// ZELLIX_SOURCE_DIR is a build-time macro. The trailing slash lets imported() append file names to
// this path, and lets the failure test pass the directory itself.
const std::string fixtures = std::string(ZELLIX_SOURCE_DIR) + "/tests/interchange/fixtures/import/";

// Each formula is normalized against the sheet it sits on. The storage prefixes of:=, oooc:= and
// msoxl:= are dropped, the [. ] bracket references lose their brackets and dot, and semicolons
// become commas. A reference that names the given sheet keeps only the cell part, whatever the
// case of the name. References to any other sheet, to a range of sheets or to another workbook
// become #REF!, and with an empty sheet name every sheet-qualified reference does.
TEST(NormalizeImportedFormula, OdsAndXlsxFormsBecomeTheProgramsSyntax)
{
    struct Case {
        std::string_view formula;
        std::string_view sheet;
        std::string_view expected;
    };
    const Case cases[] = {
        {"of:=SUM([.A1:.B3])", "S", "=SUM(A1:B3)"},
        {"  A1*2 ", "S", "=A1*2"},
        {"of:=[.A1]+[.B1]", "S", "=A1+B1"},
        {"oooc:=[$Sheet1.$A$1]", "Sheet1", "=$A$1"},
        {"msoxl:=A1", "S", "=A1"},
        // Separators become commas outside string literals only.
        {"of:=IF([.A1]>1;\"a;b[.x]\";\"c\")", "S", "=IF(A1>1,\"a;b[.x]\",\"c\")"},
        {"of:=CONCATENATE(\"[Sheet2.C4]\";\"'x'!y\")", "S", "=CONCATENATE(\"[Sheet2.C4]\",\"'x'!y\")"},
        // A reference to another sheet never reads this sheet's cell.
        {"of:=[Sheet2.C4]*2", "Sheet1", "=#REF!*2"},
        {"of:=[$'Other data'.A1]*2", "Kinds", "=#REF!*2"},
        {"of:=SUM([$Sheet1.A1:.B2])", "Sheet1", "=SUM(A1:B2)"},
        {"of:=SUM(['It''s'.A1:.B2])", "It's", "=SUM(A1:B2)"},
        {"of:=['file:///b.ods'#$Sheet1.A1]", "Sheet1", "=#REF!"},
        {"'Other data'!A1*2", "Kinds", "=#REF!*2"},
        {"Sheet1!A1+sheet1!B1:B2", "Sheet1", "=A1+B1:B2"},
        {"Other!$A$1:B2+1", "Sheet1", "=#REF!+1"},
        {"SUM(Sheet1:Sheet3!A1)", "Sheet1", "=SUM(#REF!)"},
        {"[1]Sheet1!A1", "Sheet1", "=#REF!"},
        {"Sheet1!A1", "", "=#REF!"},
        // Newer functions lose their storage prefix.
        {"_xlfn.CONCAT(\"_xlfn.x;\",A1)", "S", "=CONCAT(\"_xlfn.x;\",A1)"},
        {"_xlfn._xlws.SORT(A1:A3)+_XLFN.XOR(TRUE)", "S", "=SORT(A1:A3)+XOR(TRUE)"},
        {"=1.5E+3*LOG10(A1)", "S", "=1.5E+3*LOG10(A1)"},
        {"of:=COM.MICROSOFT.CONCAT([.A1];\"x\")", "S", "=CONCAT(A1,\"x\")"},
        {"of:=com.microsoft.TEXTJOIN(\",\";1;[.A1:.A2])", "S", "=TEXTJOIN(\",\",1,A1:A2)"},
        // Error values stay as written, and read as errors.
        {"of:=#REF!*2+[.A1]", "S", "=#REF!*2+A1"},
        {"IF(A1,#N/A,#DIV/0!)&#NAME?", "S", "=IF(A1,#N/A,#DIV/0!)&#NAME?"},
        {"#REF!+Other!#REF!", "S", "=#REF!+#REF!"},
    };
    // Normalizing a result a second time must give it back unchanged, so a formula already in the
    // program's syntax, such as "=A1*2", passes through untouched.
    for (const Case& c : cases) {
        const std::string once = normalize_imported_formula(c.formula, c.sheet);
        EXPECT_EQ(once, c.expected) << c.formula;
        EXPECT_EQ(normalize_imported_formula(once, c.sheet), once) << "not a fixed point: " << c.formula;
    }
    // The stand-in for a reference to another sheet is the reference error.
    const auto parsed = parse_formula("#REF!*2");
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(std::get<Expr::Binary>(parsed->node).left->node.index(), Expr::index_of<Expr::Error>);
}

// Each reader cell kind maps to value text plus a format. Integers and floats become plain decimal
// text, so 1e20 is written out in full. A DateTime below one day becomes a time. Past one day it
// becomes a date when its second field is false, and a plain number when that field is true; a
// negative value with the field true is also a plain number. Text, ISO strings and errors get the
// text format, and an error's text is '#' followed by its kind. Nothing gives an empty cell.
TEST(ImportedValueText, EachReaderCellKind)
{
    const NumberFormat date = NumberFormat::date(DateFormat::ISO);
    const NumberFormat time = NumberFormat::time(TimeFormat::H24);
    const std::pair<sr::Cell, TableCell> cases[] = {
        {sr::Integer{-12}, text_cell("-12")},
        {sr::Float{0.1}, text_cell("0.1")},
        {sr::Float{1e20}, text_cell("100000000000000000000")},
        {sr::Boolean{true}, text_cell("TRUE", NumberFormat::boolean())},
        {sr::DateTime{45306, false}, text_cell("45306", date)},
        {sr::DateTime{45306.5625, false}, text_cell("45306.5625", date)},
        // Only a time of day: a time, not 1899-12-30.
        {sr::DateTime{0.5625, true}, text_cell("0.5625", time)},
        {sr::DateTime{0.25, false}, text_cell("0.25", time)},
        // A duration past one day keeps its value, as a plain number.
        {sr::DateTime{1.5, true}, text_cell("1.5")},
        {sr::DateTime{-0.25, true}, text_cell("-0.25")},
        {sr::DateTime{1, true}, text_cell("1")},
        {sr::Text{"x"}, text_cell("x", NumberFormat::text())},
        {sr::DateTimeIso{"2024-01-15T10:00:00+02:00"}, text_cell("2024-01-15T10:00:00+02:00", NumberFormat::text())},
        {sr::DurationIso{"-PT1H"}, text_cell("-PT1H", NumberFormat::text())},
        {sr::ErrorCell{sr::CellError::Div0}, text_cell("#Div0", NumberFormat::text())},
        {sr::ErrorCell{sr::CellError::GettingData}, text_cell("#GettingData", NumberFormat::text())},
        {sr::Nothing{}, TableCell{}},
    };
    for (const auto& [cell, expected] : cases) {
        EXPECT_EQ(imported_value_text(cell), expected);
    }
}

// Picks the reader by the file's extension. On failure it records a non-fatal failure carrying the
// reader's message, and returns no tables so that the caller's size assertion ends the test.
std::vector<SheetTable> imported(const std::string& file)
{
    const bool ods = file.ends_with(".ods");
    auto tables = ods ? import_ods(fixtures + file) : import_xlsx(fixtures + file);
    // error() is only called when there is no value, since the result holds one or the other.
    EXPECT_TRUE(tables.has_value()) << (tables.has_value() ? "" : tables.error());
    return tables.has_value() ? std::move(tables).value() : std::vector<SheetTable>{};
}

// The same workbook saved in both formats must give identical tables. The loop runs the same
// checks on each file.
TEST(SpreadsheetImport, LibreOfficeXlsxAndOdsImportTheSameTables)
{
    const NumberFormat text = NumberFormat::text();
    const NumberFormat date = NumberFormat::date(DateFormat::ISO);
    for (const std::string file : {"cell_kinds.xlsx", "cell_kinds.ods"}) {
        // Failures inside the loop are tagged with the file being checked, so a mismatch shows
        // which format produced it.
        SCOPED_TRACE(file);
        const std::vector<SheetTable> tables = imported(file);
        ASSERT_EQ(tables.size(), 2u);
        const SheetTable& t = tables[0];
        EXPECT_EQ(t.name, "Kinds");
        EXPECT_EQ(t.row_count(), 9u);
        EXPECT_EQ(t.column_count(), 6u);
        // These are the first four rows. Formula cells keep the cached value as their text, and a
        // string result gets the text format. The cell whose formula now reads =#REF!*2 still
        // keeps its cached 10 from the file.
        const std::vector<std::vector<TableCell>> head{
            {text_cell("42"), text_cell("-12"), text_cell("0.1"), text_cell("100000000000000000000"), text_cell("0.25"),
             text_cell("1234.5")},
            {text_cell("45306", date), text_cell("45306.5625", date),
             text_cell("0.5625", NumberFormat::time(TimeFormat::H24)), text_cell("TRUE", NumberFormat::boolean()),
             text_cell("FALSE", NumberFormat::boolean()), TableCell{}},
            {text_cell("plain", text), text_cell("first\nsecond", text), text_cell("a   bcd", text),
             text_cell("x spanned y", text), TableCell{}, TableCell{}},
            {formula_cell("30", "=A1+B1"), formula_cell("30.1", "=SUM(A1:C1)"),
             formula_cell("a;b[.x]", "=IF(A1>1,\"a;b[.x]\",\"c\")", text), formula_cell("#Div0", "=1/0", text),
             formula_cell("#NA", "=NA()", text), formula_cell("10", "=#REF!*2")},
        };
        for (std::uint32_t row = 0; row < head.size(); ++row) {
            for (std::uint32_t col = 0; col < head[row].size(); ++col) {
                EXPECT_EQ(t.cell(col, row), head[row][col]) << "column " << col << " row " << row;
            }
        }
        // Zero-based rows 4 to 6 hold the same three cells in each row. Both readers must expand
        // the repetition into stored cells.
        for (std::uint32_t row = 4; row <= 6; ++row) {
            EXPECT_EQ(t.cell(0, row), text_cell("rep", text));
            EXPECT_EQ(t.cell(1, row), text_cell("7"));
            EXPECT_EQ(t.cell(2, row), text_cell("7"));
        }
        // For a merged range, only its top-left cell carries the text, and the covered cell next
        // to it reads empty.
        EXPECT_EQ(t.cell(0, 8), text_cell("merged", text));
        EXPECT_EQ(t.cell(1, 8), TableCell{});
        EXPECT_EQ(t.cell(4, 8), text_cell("9"));
        EXPECT_EQ(tables[1].name, "Other data");
        // The second sheet is a single cell, so its whole rectangle is one row of one column.
        EXPECT_EQ(test::dense_rows(tables[1]), (test::DenseRows{{text_cell("5")}}));
    }
}

TEST(SpreadsheetImport, FormulasWithoutCachedValuesWidenTheTable)
{
    const std::vector<SheetTable> tables = imported("openpyxl.xlsx");
    ASSERT_EQ(tables.size(), 2u);
    const SheetTable& t = tables[0];
    // E6 holds a formula without a value, below and right of every value.
    EXPECT_EQ(t.row_count(), 6u);
    EXPECT_EQ(t.column_count(), 6u);
    // A formula with no cached value gets an empty value text, not a missing one.
    EXPECT_EQ(t.cell(4, 5), formula_cell("", "=SUM(A1:C1)"));
    EXPECT_EQ(t.cell(0, 2), formula_cell("", "=A1*2"));
    EXPECT_EQ(t.cell(1, 2), formula_cell("", "=CONCAT(\"a;b\",D1)"));
    EXPECT_EQ(t.cell(2, 2), formula_cell("", "=#REF!+1"));
    EXPECT_EQ(t.cell(3, 0), text_cell("inline text", NumberFormat::text()));
    EXPECT_EQ(t.cell(2, 1), text_cell("0.5625", NumberFormat::time(TimeFormat::H24)));

    // Evaluated, the prefixed function runs and the other sheet's cell is
    // an error rather than this sheet's A1.
    std::vector<SheetCells::Entry> raws;
    // Each stored cell becomes a raw evaluator input at its column and row. That input is its
    // formula where it has one, and its value text otherwise.
    for (const TableEntry& e : t.stored()) {
        raws.push_back({{e.col, e.row}, e.cell.formula ? *e.cell.formula : *e.cell.text});
    }
    const SheetValues values = evaluate_sheet_values(SheetCells::from_entries(std::move(raws)));
    // CONCAT runs with its storage prefix dropped. The semicolon inside its string literal stays,
    // and D1's text follows it.
    EXPECT_EQ(*values.find({1, 2}), CellValue::text("a;binline text"));
    // The other sheet's reference evaluates to the reference error, and adding 1 keeps the error.
    EXPECT_EQ(*values.find({2, 2}), CellValue::error(ErrorKind::RefError));
    // E6 had no cached value, so its sum of the first three values of row 1 is computed here.
    EXPECT_EQ(*values.find({4, 5}), CellValue::number(7 - 12 + 0.1));

    // This workbook must give the same date serial and time-of-day text as the other files for the
    // same cells.
    const std::vector<SheetTable> mac = imported("openpyxl_1904.xlsx");
    ASSERT_EQ(mac.size(), 1u);
    EXPECT_EQ(mac[0].cell(0, 0), text_cell("45306", NumberFormat::date(DateFormat::ISO)));
    EXPECT_EQ(mac[0].cell(1, 0), text_cell("0.25", NumberFormat::time(TimeFormat::H24)));
}

TEST(SpreadsheetImport, LibxlsxwriterAndSharedFormulas)
{
    const std::vector<SheetTable> written = imported("xlsxwriter.xlsx");
    ASSERT_EQ(written.size(), 1u);
    const SheetTable& w = written[0];
    // The text at column 5, row 99 makes the table 100 rows tall.
    EXPECT_EQ(w.row_count(), 100u);
    EXPECT_EQ(w.column_count(), 6u);
    EXPECT_EQ(w.cell(1, 0), text_cell("shared", NumberFormat::text()));
    EXPECT_EQ(w.cell(0, 1), text_cell("45306", NumberFormat::date(DateFormat::ISO)));
    EXPECT_EQ(w.cell(1, 1), text_cell("1.5")); // a duration past one day keeps its value
    EXPECT_EQ(w.cell(0, 2), formula_cell("0", "=A1*4"));
    // The formula's storage prefix is dropped, and its cached value text is kept as read.
    EXPECT_EQ(w.cell(1, 2), formula_cell("1", "=XOR(TRUE,FALSE)"));
    EXPECT_EQ(w.cell(5, 99), text_cell("far", NumberFormat::text()));

    // A formula shared from B1 down column B is written out in full for each row, with its
    // relative reference moved one row per row.
    const std::vector<SheetTable> shared = imported("shared_formulas.xlsx");
    ASSERT_EQ(shared.size(), 2u);
    const SheetTable& s = shared[0];
    EXPECT_EQ(s.cell(1, 0), formula_cell("10", "=A1*10"));
    EXPECT_EQ(s.cell(1, 1), formula_cell("20", "=A2*10"));
    EXPECT_EQ(s.cell(1, 2), formula_cell("30", "=A3*10"));
    // The own sheet's name is dropped before the move; the other sheet's
    // reference stays an error wherever the formula lands.
    EXPECT_EQ(s.cell(2, 0), formula_cell("6", "=A1+#REF!"));
    EXPECT_EQ(s.cell(3, 0), formula_cell("0", "=B1+#REF!"));
}

// Reader failures come back as the error string of the result, not as tables.
TEST(SpreadsheetImport, ReaderFailuresAreTheMessage)
{
    const auto encrypted = import_xlsx(fixtures + "encrypted.xlsx");
    ASSERT_FALSE(encrypted.has_value());
    EXPECT_EQ(encrypted.error(), "the workbook is password protected");
    // The fixture directory itself is passed as a workbook path.
    const auto folder = import_ods(fixtures);
    ASSERT_FALSE(folder.has_value());
    EXPECT_EQ(folder.error(), "the workbook is not a regular file");
}

// The sheet is built from a name, a list of cells given as text, column, row and optional format,
// and a running count. The cells come out ordered by row, then column, so (2,0) comes before (0,1)
// and (0,1) before (1,1). A format is written by its name. The count grows by the number of cells,
// from 5 to 8 for three cells.
TEST(BuildImportedSheet, SortsCellsNamesBlankSheetsAndCounts)
{
    std::uint64_t count = 5;
    const ImportedSheet sheet = build_imported_sheet(
        " \t", {{"b", 1, 1, std::nullopt}, {"a", 2, 0, NumberFormat::percent()}, {"c", 0, 1, std::nullopt}}, count);
    EXPECT_EQ(sheet.name, "Imported");
    ASSERT_EQ(sheet.cells.size(), 3u);
    EXPECT_EQ(sheet.cells[0], (CellWrite{2, 0, "a", "percent"}));
    EXPECT_EQ(sheet.cells[1], (CellWrite{0, 1, "c", std::nullopt}));
    EXPECT_EQ(sheet.cells[2], (CellWrite{1, 1, "b", std::nullopt}));
    // The sheet id is checked only for its length of 36 characters.
    EXPECT_EQ(sheet.sheet_id.size(), 36u);
    EXPECT_EQ(count, 8u);
    EXPECT_EQ(build_imported_sheet("Data", {}, count).name, "Data");
    // Names made only of whitespace, including non-breaking and other wide spaces, fall back to
    // "Imported" just as the empty name does.
    for (const char* blank : {"", "\u00A0", "\u3000 \u2003"}) {
        EXPECT_EQ(build_imported_sheet(blank, {}, count).name, "Imported") << blank;
    }
    // Two more cells on UINT64_MAX - 1 would pass the top, and the count stops at UINT64_MAX
    // instead of wrapping to 0.
    std::uint64_t full = UINT64_MAX - 1;
    build_imported_sheet("x", {{"a", 0, 0, std::nullopt}, {"b", 1, 0, std::nullopt}}, full);
    EXPECT_EQ(full, UINT64_MAX);
}

} // namespace
} // namespace zellix
