// Workbooks written by other programs and small hand-made ones: every cell
// kind, dates by number format, shared formulas, sparse ranges.
#include "spreadsheet_reader/spreadsheet_reader.hpp"
#include "zip_builder.hpp"

#include <gtest/gtest.h>

namespace spreadsheet_reader {
namespace {

// Fixture paths are built from the source-directory macro, so the files are found wherever the
// build runs.
const std::string fixtures = std::string(ZELLIX_SOURCE_DIR) + "/tests/interchange/fixtures/import/";

// A failed open is recorded with the reader's message instead of stopping the test, and the
// workbook is moved out of the result.
Workbook open_fixture(const std::string& name, WorkbookKind kind, Options options = {})
{
    auto wb = Workbook::open(fixtures + name, kind, std::move(options));
    EXPECT_TRUE(wb.ok()) << (wb.ok() ? "" : wb.error().message);
    return std::move(wb).value();
}

SheetCells sheet(Workbook& wb, std::size_t index)
{
    // Sheets are read by position, in the order sheet_names lists them.
    auto cells = wb.read_sheet(index);
    EXPECT_TRUE(cells.ok()) << (cells.ok() ? "" : cells.error().message);
    return std::move(cells).value();
}

// The cell at an A1 address ("C4").
Cell at(const SheetCells& s, std::uint32_t col, std::uint32_t row)
{
    // get takes the row first, so the column-first arguments are swapped here: C4 is at(s, 2, 3).
    // A position with no stored cell reads as Nothing.
    const Cell* c = s.values.get(row, col);
    return c != nullptr ? *c : Cell{Nothing{}};
}

std::string formula_at(const SheetCells& s, std::uint32_t col, std::uint32_t row)
{
    // A position without a formula gives "<outside>", which no formula here equals, so a missing
    // formula is told apart from an empty one.
    const std::string* f = s.formulas.get(row, col);
    return f != nullptr ? *f : std::string("<outside>");
}

Cell text(std::string s) { return Text{std::move(s)}; }

TEST(SpreadsheetReaderFixtures, LibreOfficeXlsxAndOdsHoldTheSameCells)
{
    // Both files are checked against one set of expectations, and the only differences allowed are
    // the ones switched on `ods`.
    for (const auto& [file, kind] : {std::pair{"cell_kinds.xlsx", WorkbookKind::Xlsx}, std::pair{"cell_kinds.ods", WorkbookKind::Ods}}) {
        SCOPED_TRACE(file);
        Workbook wb = open_fixture(file, kind);
        ASSERT_EQ(wb.sheet_names(), (std::vector<std::string>{"Kinds", "Other data"}));
        const SheetCells s = sheet(wb, 0);
        const bool ods = kind == WorkbookKind::Ods;
        // Numbers: XLSX writes integers as such, ODS values are floats.
        EXPECT_EQ(at(s, 0, 0), ods ? Cell{Float{42}} : Cell{Integer{42}});
        EXPECT_EQ(at(s, 1, 0), ods ? Cell{Float{-12}} : Cell{Integer{-12}});
        EXPECT_EQ(at(s, 2, 0), Cell{Float{0.1}});
        EXPECT_EQ(at(s, 3, 0), Cell{Float{1e20}});
        EXPECT_EQ(at(s, 4, 0), Cell{Float{0.25}});   // a percentage
        EXPECT_EQ(at(s, 5, 0), Cell{Float{1234.5}}); // a currency
        // Dates are day serials: 45306 is a whole day, and 45306.5625 adds 13:30 (0.5625 × 24 =
        // 13.5 hours). The flag is set only for the time without a date two cells on.
        EXPECT_EQ(at(s, 0, 1), (Cell{DateTime{45306, false}}));
        EXPECT_EQ(at(s, 1, 1), (Cell{DateTime{45306.5625, false}}));
        EXPECT_EQ(at(s, 2, 1), (Cell{DateTime{0.5625, true}}));
        EXPECT_EQ(at(s, 3, 1), Cell{Boolean{true}});
        EXPECT_EQ(at(s, 4, 1), Cell{Boolean{false}});
        EXPECT_EQ(at(s, 0, 2), text("plain"));
        EXPECT_EQ(at(s, 1, 2), text("first\nsecond"));
        EXPECT_EQ(at(s, 2, 2), text("a   bcd")); // text:s of three spaces
        EXPECT_EQ(at(s, 3, 2), text("x spanned y"));
        EXPECT_EQ(at(s, 3, 3), Cell{ErrorCell{CellError::Div0}});
        EXPECT_EQ(at(s, 4, 3), Cell{ErrorCell{CellError::NA}});
        // Text holding ';' and '[.x]' comes through unchanged in both formats, even though these
        // characters are syntax in ODS formulas.
        EXPECT_EQ(at(s, 2, 3), text("a;b[.x]"));
        // Three repeated rows with a repeated column each.
        for (std::uint32_t row = 4; row <= 6; ++row) {
            EXPECT_EQ(at(s, 0, row), text("rep"));
            EXPECT_EQ(at(s, 2, row), ods ? Cell{Float{7}} : Cell{Integer{7}});
        }
        EXPECT_EQ(at(s, 0, 8), text("merged"));
        EXPECT_EQ(at(s, 1, 8), Cell{Nothing{}}); // the covered cell
        EXPECT_EQ(at(s, 4, 8), ods ? Cell{Float{9}} : Cell{Integer{9}});
        // CellPosition is {row, column}, zero-based, and end is the last stored cell itself: E9
        // holds 9, so the end row is 8, and F1 (column index 5) holds the currency.
        EXPECT_EQ(s.values.start(), (CellPosition{0, 0}));
        EXPECT_EQ(s.values.end(), (CellPosition{8, 5}));

        // XLSX formulas come without a leading '=', while ODS ones keep their of:= prefix and
        // bracketed references as written.
        EXPECT_EQ(formula_at(s, 0, 3), ods ? "of:=[.A1]+[.B1]" : "A1+B1");
        EXPECT_EQ(formula_at(s, 2, 3), ods ? "of:=IF([.A1]>1;\"a;b[.x]\";\"c\")" : "IF(A1>1,\"a;b[.x]\",\"c\")");
        EXPECT_EQ(formula_at(s, 5, 3), ods ? "of:=[$'Other data'.A1]*2" : "'Other data'!A1*2");
        EXPECT_EQ(formula_at(s, 1, 3), ods ? "of:=SUM([.A1:.C1])" : "SUM(A1:C1)");
        EXPECT_EQ(formula_at(s, 0, 0), "<outside>"); // the formula range spans A4:F4
        // The formula range starts at A4, {3, 0}, apart from where the values start.
        EXPECT_EQ(s.formulas.start(), (CellPosition{3, 0}));
    }
}

TEST(SpreadsheetReaderFixtures, OpenpyxlInlineStringsFormulasWithoutValuesAndDates)
{
    Workbook wb = open_fixture("openpyxl.xlsx", WorkbookKind::Xlsx);
    ASSERT_EQ(wb.sheet_names(), (std::vector<std::string>{"Values", "Other"}));
    const SheetCells s = sheet(wb, 0);
    EXPECT_EQ(at(s, 0, 0), Cell{Integer{7}});
    EXPECT_EQ(at(s, 3, 0), text("inline text"));
    EXPECT_EQ(at(s, 4, 0), Cell{Boolean{true}});
    EXPECT_EQ(at(s, 0, 1), (Cell{DateTime{45306, false}}));
    EXPECT_EQ(at(s, 1, 1), (Cell{DateTime{45306.5625, false}}));
    EXPECT_EQ(at(s, 2, 1), (Cell{DateTime{0.5625, true}}));
    EXPECT_EQ(at(s, 3, 1), text("two\nlines"));
    // Formulas carry no cached value: the formula range reaches past the values.
    EXPECT_EQ(at(s, 0, 2), Cell{Nothing{}});
    // Function prefixes such as _xlfn. are kept as stored.
    EXPECT_EQ(formula_at(s, 1, 2), "_xlfn.CONCAT(\"a;b\",D1)");
    EXPECT_EQ(formula_at(s, 4, 5), "SUM(A1:C1)");
    // Values end at index row 1 because the formula cells below carry no values, while the formula
    // range goes further down to E6, {5, 4}.
    EXPECT_EQ(s.values.end(), (CellPosition{1, 5}));
    EXPECT_EQ(s.formulas.end(), (CellPosition{5, 4}));

    // The workbook using the 1904 date system is expected to give the same serial 45306, and a
    // time-only flag, as the 1900-based fixtures.
    Workbook mac = open_fixture("openpyxl_1904.xlsx", WorkbookKind::Xlsx);
    const SheetCells m = sheet(mac, 0);
    EXPECT_EQ(at(m, 0, 0), (Cell{DateTime{45306, false}}));
    EXPECT_EQ(at(m, 1, 0), (Cell{DateTime{0.25, true}}));
}

TEST(SpreadsheetReaderFixtures, LibxlsxwriterSharedStringsAndCustomFormats)
{
    Workbook wb = open_fixture("xlsxwriter.xlsx", WorkbookKind::Xlsx);
    const SheetCells s = sheet(wb, 0);
    EXPECT_EQ(at(s, 0, 0), Cell{Float{1.5}});
    EXPECT_EQ(at(s, 1, 0), text("shared"));
    EXPECT_EQ(at(s, 2, 0), text("shared"));
    EXPECT_EQ(at(s, 0, 1), (Cell{DateTime{45306, false}}));   // dd/mm/yyyy
    EXPECT_EQ(at(s, 1, 1), (Cell{DateTime{1.5, true}}));      // [h]:mm:ss, 36 hours
    EXPECT_EQ(at(s, 2, 1), Cell{Float{1234.5}});              // "$"#,##0.00 is no date
    EXPECT_EQ(formula_at(s, 1, 2), "_xlfn.XOR(TRUE,FALSE)");
    // One cell at F100 stretches the value range's end to {99, 5}.
    EXPECT_EQ(at(s, 5, 99), text("far"));
    EXPECT_EQ(s.values.end(), (CellPosition{99, 5}));
}

TEST(SpreadsheetReaderXlsx, SharedFormulasExpandThroughTheShiftHook)
{
    const auto bytes = zip_builder::xlsx(
        "<sheetData><row r=\"1\"><c r=\"A1\"><f t=\"shared\" ref=\"A1:A3\" si=\"0\">B1*2</f><v>2</v></c></row>"
        "<row r=\"2\"><c r=\"A2\"><f t=\"shared\" si=\"0\"/><v>4</v></c></row>"
        "<row r=\"3\"><c r=\"C3\"><f t=\"shared\" si=\"0\"/></c></row></sheetData>");
    Options options;
    // The hook appends the column and row offsets it received, so each expected string shows which
    // shift was requested.
    options.shift_formula = [](std::string_view f, std::int64_t dc, std::int64_t dr) {
        return std::string(f) + "@" + std::to_string(dc) + "," + std::to_string(dr);
    };
    auto wb = Workbook::open_bytes(bytes, WorkbookKind::Xlsx, options);
    ASSERT_TRUE(wb.ok()) << wb.error().message;
    const SheetCells s = sheet(*wb, 0);
    EXPECT_EQ(formula_at(s, 0, 0), "B1*2");
    // A2 lies one row below the anchor A1, so the offsets are 0 columns and 1 row.
    EXPECT_EQ(formula_at(s, 0, 1), "B1*2@0,1");
    // C3 has no <v>, so only its formula is there; it lies 2 columns and 2 rows from A1.
    EXPECT_EQ(formula_at(s, 2, 2), "B1*2@2,2");

    // Opened again without options, so shift_formula is unset.
    auto plain = Workbook::open_bytes(bytes, WorkbookKind::Xlsx);
    const SheetCells p = sheet(*plain, 0);
    EXPECT_EQ(formula_at(p, 0, 1), "<outside>"); // no hook: the follower keeps its value only
    EXPECT_EQ(at(p, 0, 1), Cell{Integer{4}});
}

TEST(SpreadsheetReaderXlsx, CellTypesRichTextAndPrefixedElements)
{
    // Rich text runs are joined ("ri" + "ch " gives "rich "), the phonetic run is dropped, and
    // _x000D_ decodes to a carriage return.
    const std::string sst = "<si><t>plain</t></si>"
                            "<si><r><t>ri</t></r><r><rPr><b/></rPr><t xml:space=\"preserve\">ch </t></r>"
                            "<rPh><t>PHONETIC</t></rPh></si>"
                            "<si><t>line_x000D_end</t></si>";
    const auto bytes = zip_builder::xlsx(
        "<x:sheetData xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><x:row>"
        "<x:c t=\"s\"><x:v>0</x:v></x:c><x:c t=\"s\"><x:v>1</x:v></x:c><x:c t=\"s\"><x:v>2</x:v></x:c>"
        "<x:c t=\"inlineStr\"><x:is><x:r><x:t>in</x:t></x:r><x:r><x:t>line</x:t></x:r></x:is></x:c>"
        "<x:c t=\"e\"><x:v>#REF!</x:v></x:c><x:c t=\"e\"><x:v>#GETTING_DATA</x:v></x:c>"
        "<x:c t=\"d\"><x:v>2024-01-15T06:00:00</x:v></x:c><x:c t=\"str\"><x:f>\"a\"&amp;\"b\"</x:f><x:v>ab</x:v></x:c>"
        "<x:c t=\"b\"><x:v>0</x:v></x:c><x:c><x:v>-1.5E-3</x:v></x:c><x:c><x:v>123456789012345678901</x:v></x:c>"
        "</x:row></x:sheetData>",
        sst);
    auto wb = Workbook::open_bytes(bytes, WorkbookKind::Xlsx);
    ASSERT_TRUE(wb.ok()) << wb.error().message;
    const SheetCells s = sheet(*wb, 0);
    // The ISO date 2024-01-15T06:00:00 becomes 45306.25, since six hours are 0.25 day.
    // 123456789012345678901 is too large for a 64-bit integer and becomes a Float. The t="str"
    // cell keeps its cached text "ab".
    const std::vector<Cell> expected{
        text("plain"), text("rich "), text("line\rend"), text("inline"), ErrorCell{CellError::Ref},
        ErrorCell{CellError::GettingData}, DateTime{45306.25, false}, text("ab"), Boolean{false}, Float{-0.0015},
        Float{123456789012345678901.0},
    };
    for (std::uint32_t col = 0; col < expected.size(); ++col) {
        EXPECT_EQ(at(s, col, 0), expected[col]) << "column " << col;
    }
    // The stored formula has &amp; turned back into '&'.
    EXPECT_EQ(formula_at(s, 7, 0), "\"a\"&\"b\"");
}

TEST(SpreadsheetReaderXlsx, DatesFollowTheCellsNumberFormat)
{
    // A cell's s indexes cellXfs in order, and each xf names a numFmtId: the built-in ids 14, 21
    // and 22 or the custom ids 164 to 169 defined above.
    const std::string styles =
        "<numFmts><numFmt numFmtId=\"164\" formatCode=\"&quot;day&quot; 0.00\"/>"
        "<numFmt numFmtId=\"165\" formatCode=\"[$-409]mmm d, yyyy;@\"/>"
        "<numFmt numFmtId=\"166\" formatCode=\"[h]:mm\"/><numFmt numFmtId=\"167\" formatCode=\"mm:ss.0\"/>"
        "<numFmt numFmtId=\"168\" formatCode=\"0.00E+00\"/><numFmt numFmtId=\"169\" formatCode=\"h &quot;h&quot; AM/PM\"/></numFmts>"
        "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"21\"/><xf numFmtId=\"164\"/>"
        "<xf numFmtId=\"165\"/><xf numFmtId=\"166\"/><xf numFmtId=\"167\"/><xf numFmtId=\"168\"/><xf numFmtId=\"169\"/>"
        "<xf numFmtId=\"22\"/></cellXfs>";
    const auto bytes = zip_builder::xlsx(
        "<sheetData><row r=\"1\"><c s=\"0\"><v>2</v></c><c s=\"1\"><v>45306</v></c><c s=\"2\"><v>0.5</v></c>"
        "<c s=\"3\"><v>3</v></c><c s=\"4\"><v>45306</v></c><c s=\"5\"><v>1.25</v></c><c s=\"6\"><v>0.01</v></c>"
        "<c s=\"7\"><v>5</v></c><c s=\"8\"><v>0.75</v></c><c s=\"1\"><v>59</v></c><c s=\"9\"><v>0.5</v></c>"
        "<c s=\"99\"><v>1</v></c></row></sheetData>",
        {}, styles);
    auto wb = Workbook::open_bytes(bytes, WorkbookKind::Xlsx);
    ASSERT_TRUE(wb.ok()) << wb.error().message;
    const SheetCells s = sheet(*wb, 0);
    // Whole numbers under a non-date format read as Integer. The quoted "day" format and 0.00E+00
    // stay numbers. [$-409]mmm d, yyyy still reads as a date. [h]:mm, mm:ss.0 and h "h" AM/PM give
    // time-only values, and id 22 gives a date with a time, so 0.5 keeps the flag clear. s="99"
    // names no xf and reads as a plain Integer 1.
    const std::vector<Cell> expected{
        Integer{2}, DateTime{45306, false}, DateTime{0.5, true}, Integer{3}, DateTime{45306, false},
        DateTime{1.25, true}, DateTime{0.01, true}, Integer{5}, DateTime{0.75, true},
        DateTime{60, false}, // 28 February 1900 counts one day more than the 1900 system says
        DateTime{0.5, false}, Integer{1},
    };
    for (std::uint32_t col = 0; col < expected.size(); ++col) {
        EXPECT_EQ(at(s, col, 0), expected[col]) << "column " << col;
    }
}

TEST(SpreadsheetReaderXlsx, AbsoluteRelationshipTargets)
{
    const std::string ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    // The root relationship points at the absolute /xl/book.xml. One sheet target is absolute and
    // differs in case from the stored one.xml; the other is relative with %20 and resolves from
    // xl/ to other/two b.xml.
    const auto bytes = zip_builder::build({
        {"_rels/.rels", "<Relationships><Relationship Id=\"r\" Type=\"" + rel + "/officeDocument\" Target=\"/xl/book.xml\"/></Relationships>"},
        {"xl/book.xml", "<workbook xmlns=\"" + ns + "\" xmlns:r=\"" + rel + "\"><sheets>"
                        "<sheet name=\"Abs\" r:id=\"a\"/><sheet name=\"Up\" r:id=\"b\"/></sheets></workbook>"},
        {"xl/_rels/book.xml.rels", "<Relationships><Relationship Id=\"a\" Type=\"" + rel + "/worksheet\" Target=\"/xl/sheets/One.xml\"/>"
                                   "<Relationship Id=\"b\" Type=\"" + rel + "/worksheet\" Target=\"../other/two%20b.xml\"/></Relationships>"},
        {"xl/sheets/one.xml", "<worksheet xmlns=\"" + ns + "\"><sheetData><row><c><v>1</v></c></row></sheetData></worksheet>"},
        {"other/two b.xml", "<worksheet xmlns=\"" + ns + "\"><sheetData><row><c><v>2</v></c></row></sheetData></worksheet>"},
    });
    auto wb = Workbook::open_bytes(bytes, WorkbookKind::Xlsx);
    ASSERT_TRUE(wb.ok()) << wb.error().message;
    ASSERT_EQ(wb->sheet_names(), (std::vector<std::string>{"Abs", "Up"}));
    // The two sheets read different values, so the two targets resolved to different parts.
    EXPECT_EQ(at(sheet(*wb, 0), 0, 0), Cell{Integer{1}});
    EXPECT_EQ(at(sheet(*wb, 1), 0, 0), Cell{Integer{2}});
}

TEST(SpreadsheetReaderOds, TextPartsRepeatsCoveredCellsAndTimes)
{
    // These counts fill the sheet exactly: 6 cells plus 16378 repeats make 16384 columns, and 2 +
    // 1 + 1048573 make 1048576 rows.
    const auto bytes = zip_builder::ods(
        "<table:table table:name=\"T\">"
        "<table:table-row table:number-rows-repeated=\"2\">"
        "<table:table-cell table:number-columns-repeated=\"2\" office:value-type=\"string\"><text:p>t<text:tab/>a"
        "<text:line-break/>b<text:s/>c</text:p><text:p/><text:p>z</text:p></table:table-cell></table:table-row>"
        "<table:table-row><table:table-cell office:value-type=\"string\"><office:annotation><text:p>note</text:p>"
        "</office:annotation><text:p>kept</text:p></table:table-cell>"
        "<table:covered-table-cell office:value-type=\"float\" office:value=\"3\"/>"
        "<table:table-cell office:value-type=\"time\" office:time-value=\"PT36H\"/>"
        "<table:table-cell office:value-type=\"time\" office:time-value=\"-PT1H\"/>"
        "<table:table-cell office:value-type=\"date\" office:date-value=\"2024-02-30\"/>"
        "<table:table-cell table:formula=\"of:=1+1\"/>"
        "<table:table-cell table:number-columns-repeated=\"16378\"/>"
        "</table:table-row><table:table-row table:number-rows-repeated=\"1048573\"><table:table-cell/></table:table-row>"
        "</table:table>");
    auto wb = Workbook::open_bytes(bytes, WorkbookKind::Ods);
    ASSERT_TRUE(wb.ok()) << wb.error().message;
    const SheetCells s = sheet(*wb, 0);
    for (std::uint32_t row = 0; row < 2; ++row) {
        for (std::uint32_t col = 0; col < 2; ++col) {
            // text:tab and text:line-break give a tab and a newline, text:s gives one space, and
            // paragraphs are joined by newlines, so the empty middle paragraph leaves a blank
            // line.
            EXPECT_EQ(at(s, col, row), text("t\ta\nb c\n\nz"));
        }
    }
    // The annotation's paragraph is not part of the cell text.
    EXPECT_EQ(at(s, 0, 2), text("kept"));
    // A covered cell that has its own value keeps it.
    EXPECT_EQ(at(s, 1, 2), Cell{Float{3}});
    // PT36H is 1.5 days. The negative duration and the impossible date are kept as their ISO text
    // rather than as numbers.
    EXPECT_EQ(at(s, 2, 2), (Cell{DateTime{1.5, true}}));
    EXPECT_EQ(at(s, 3, 2), Cell{DurationIso{"-PT1H"}});
    EXPECT_EQ(at(s, 4, 2), Cell{DateTimeIso{"2024-02-30"}});
    // A cell with only a formula has no value, but its formula is still stored.
    EXPECT_EQ(at(s, 5, 2), Cell{Nothing{}});
    EXPECT_EQ(formula_at(s, 5, 2), "of:=1+1");
    // The empty repeated cells and rows do not extend the value range, which ends at E3, {2, 4},
    // the last cell with a value.
    EXPECT_EQ(s.values.end(), (CellPosition{2, 4}));
}

// Names are matched by the namespace their prefix is bound to where they
// stand, not by the prefix itself.
TEST(SpreadsheetReaderOds, NamesFollowTheirNamespaceDeclarations)
{
    const std::string table = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";
    const std::string office = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
    // The second cell rebinds o to another URI, so its attributes are not office attributes and
    // the cell reads as empty. The second row makes the table namespace its default, and its
    // second cell rebinds office in the same way.
    const auto bytes = zip_builder::ods(
        "<t:table xmlns:t=\"" + table + "\" xmlns:o=\"" + office + "\" t:name=\"Renamed\"><t:table-row>"
        "<t:table-cell o:value-type=\"float\" o:value=\"1\"/>"
        "<t:table-cell xmlns:o=\"urn:elsewhere\" o:value-type=\"float\" o:value=\"2\"/>"
        "<table:table-cell office:value-type=\"float\" office:value=\"3\"/></t:table-row>"
        "<table-row xmlns=\"" + table + "\"><table-cell office:value-type=\"float\" office:value=\"4\"/>"
        "<table-cell xmlns:office=\"urn:elsewhere\" office:value-type=\"float\" office:value=\"5\"/></table-row>"
        "</t:table>");
    auto wb = Workbook::open_bytes(bytes, WorkbookKind::Ods);
    ASSERT_TRUE(wb.ok()) << wb.error().message;
    // The sheet name comes from t:name, matched as the name attribute of the table namespace.
    EXPECT_EQ(wb->sheet_names(), std::vector<std::string>{"Renamed"});
    const SheetCells s = sheet(*wb, 0);
    EXPECT_EQ(at(s, 0, 0), Cell{Float{1}});
    EXPECT_EQ(at(s, 1, 0), Cell{Nothing{}});
    EXPECT_EQ(at(s, 2, 0), Cell{Float{3}});
    EXPECT_EQ(at(s, 0, 1), Cell{Float{4}});
    EXPECT_EQ(at(s, 1, 1), Cell{Nothing{}});

    // Each body uses an unbound prefix on an element or an attribute, or binds a prefix to an
    // empty URI. The error may come at open or at the first sheet read, and either way it must say
    // "not well-formed".
    for (const std::string body : {"<table:table><x:table-row/></table:table>",
                                   "<table:table><table:table-row x:y=\"1\"/></table:table>",
                                   "<table:table xmlns:table=\"\"/>"}) {
        auto refused = Workbook::open_bytes(zip_builder::ods(body), WorkbookKind::Ods);
        if (refused.ok()) {
            auto cells = refused->read_sheet(0);
            ASSERT_FALSE(cells.ok()) << body;
            EXPECT_NE(cells.error().message.find("not well-formed"), std::string::npos) << cells.error().message;
        } else {
            EXPECT_NE(refused.error().message.find("not well-formed"), std::string::npos) << refused.error().message;
        }
    }
}

TEST(SpreadsheetReaderRanges, OneFarCellIsStoredAlone)
{
    // The dimension claims the whole sheet, but only XFD1048576 holds a cell.
    const auto bytes = zip_builder::xlsx("<dimension ref=\"A1:XFD1048576\"/><sheetData><row r=\"1048576\">"
                                         "<c r=\"XFD1048576\"><v>1</v></c></row></sheetData>");
    auto wb = Workbook::open_bytes(bytes, WorkbookKind::Xlsx);
    ASSERT_TRUE(wb.ok()) << wb.error().message;
    // The range is looked up by sheet name.
    auto values = wb->value_range("S");
    ASSERT_TRUE(values.ok());
    EXPECT_EQ(values->stored().size(), 1u);
    // The range starts at that one cell, {1048575, 16383}, and is one column wide instead of
    // covering the declared dimension.
    EXPECT_EQ(values->start(), (CellPosition{1048575, 16383}));
    EXPECT_EQ(values->width(), 1u);
    EXPECT_EQ(values->get(0, 0), nullptr); // outside the rectangle
    ASSERT_NE(values->get(1048575, 16383), nullptr);
    EXPECT_EQ(*values->get(1048575, 16383), Cell{Integer{1}});
    auto formulas = wb->formula_range("S");
    ASSERT_TRUE(formulas.ok());
    // With no formulas on the sheet the formula range is empty, and an unknown sheet name fails.
    EXPECT_TRUE(formulas->empty());
    EXPECT_FALSE(wb->value_range("Missing").ok());
}

} // namespace
} // namespace spreadsheet_reader
