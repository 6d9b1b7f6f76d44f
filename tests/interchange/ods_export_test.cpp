/*
 * Checks the ODS export from the package down to single cells. sample_workbook builds a two-sheet
 * workbook, and the package tests compare what read_zip unpacks against exact expected bytes.
 * golden_head supplies the declaration, root tag and style block, golden_tables supplies the table
 * markup, and the closing tags end content.xml. Other tests reuse golden_head for other workbooks,
 * since the style block does not change with the cells. The remaining tests call ods_formula, the
 * two XML escape functions and append_ods_cell directly with tables of cases, streaming the input
 * of any case that fails.
 */
#include "interchange/ods_document.hpp"
#include "interchange/ods_export.hpp"
#include "interchange/ods_formula.hpp"
#include "interchange/xml_text.hpp"

#include <chrono>

#include "export_test_support.hpp"

namespace zellix {
namespace {

using test::formula_cell;
using test::read_file;
using test::read_zip;
using test::ScratchFolder;
using test::text_cell;

// The manifest lists only the package root and content.xml, so the package holds exactly the three
// entries checked below; any change to its spacing or attributes also breaks the 397-byte size
// check.
constexpr std::string_view golden_manifest =
    R"(<?xml version="1.0" encoding="UTF-8"?>
<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.2">
 <manifest:file-entry manifest:full-path="/" manifest:version="1.2" manifest:media-type="application/vnd.oasis.opendocument.spreadsheet"/>
 <manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>
</manifest:manifest>)";

// The root start tag declares the "of" prefix that formula attributes use.
constexpr std::string_view golden_root =
    R"(<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0" xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2" office:version="1.2">)";

// The whole block appears in every export, whatever formats the cells use: the far-cell test
// expects it for a sheet with no formats at all. Data styles carry a ce prefix, and the table-cell
// styles that cells name carry a co prefix and point at them through style:data-style-name, so
// coEUR resolves to ceEUR. EUR and CHF put the symbol or code after the number, JPY keeps no
// decimal places, and there is a single ceDate in year-month-day order.
constexpr std::string_view golden_styles =
    R"(<number:currency-style style:name="ceUSD"><number:currency-symbol>$</number:currency-symbol><number:number number:decimal-places="2" number:min-integer-digits="1" number:grouping="true"/></number:currency-style>)"
    R"(<number:currency-style style:name="ceEUR"><number:number number:decimal-places="2" number:min-integer-digits="1" number:grouping="true"/><number:text> </number:text><number:currency-symbol>€</number:currency-symbol></number:currency-style>)"
    R"(<number:currency-style style:name="ceGBP"><number:currency-symbol>£</number:currency-symbol><number:number number:decimal-places="2" number:min-integer-digits="1" number:grouping="true"/></number:currency-style>)"
    R"(<number:currency-style style:name="ceJPY"><number:currency-symbol>¥</number:currency-symbol><number:number number:decimal-places="0" number:min-integer-digits="1" number:grouping="true"/></number:currency-style>)"
    R"(<number:currency-style style:name="ceCNY"><number:currency-symbol>¥</number:currency-symbol><number:number number:decimal-places="2" number:min-integer-digits="1" number:grouping="true"/></number:currency-style>)"
    R"(<number:currency-style style:name="ceCHF"><number:number number:decimal-places="2" number:min-integer-digits="1" number:grouping="true"/><number:text> CHF</number:text></number:currency-style>)"
    R"(<number:currency-style style:name="ceINR"><number:currency-symbol>₹</number:currency-symbol><number:number number:decimal-places="2" number:min-integer-digits="1" number:grouping="true"/></number:currency-style>)"
    R"(<number:currency-style style:name="ceCAD"><number:currency-symbol>$</number:currency-symbol><number:number number:decimal-places="2" number:min-integer-digits="1" number:grouping="true"/></number:currency-style>)"
    R"(<number:currency-style style:name="ceAUD"><number:currency-symbol>$</number:currency-symbol><number:number number:decimal-places="2" number:min-integer-digits="1" number:grouping="true"/></number:currency-style>)"
    R"(<number:percentage-style style:name="cePct"><number:number number:decimal-places="2" number:min-integer-digits="1"/><number:text>%</number:text></number:percentage-style>)"
    R"(<number:date-style style:name="ceDate"><number:year number:style="long"/><number:text>-</number:text><number:month number:style="long"/><number:text>-</number:text><number:day number:style="long"/></number:date-style>)"
    R"(<number:time-style style:name="ceTime"><number:hours number:style="long"/><number:text>:</number:text><number:minutes number:style="long"/></number:time-style>)"
    R"(<number:time-style style:name="ceTime12"><number:hours/><number:text>:</number:text><number:minutes number:style="long"/><number:text> </number:text><number:am-pm/></number:time-style>)"
    R"(<style:style style:name="coUSD" style:family="table-cell" style:data-style-name="ceUSD"/>)"
    R"(<style:style style:name="coEUR" style:family="table-cell" style:data-style-name="ceEUR"/>)"
    R"(<style:style style:name="coGBP" style:family="table-cell" style:data-style-name="ceGBP"/>)"
    R"(<style:style style:name="coJPY" style:family="table-cell" style:data-style-name="ceJPY"/>)"
    R"(<style:style style:name="coCNY" style:family="table-cell" style:data-style-name="ceCNY"/>)"
    R"(<style:style style:name="coCHF" style:family="table-cell" style:data-style-name="ceCHF"/>)"
    R"(<style:style style:name="coINR" style:family="table-cell" style:data-style-name="ceINR"/>)"
    R"(<style:style style:name="coCAD" style:family="table-cell" style:data-style-name="ceCAD"/>)"
    R"(<style:style style:name="coAUD" style:family="table-cell" style:data-style-name="ceAUD"/>)"
    R"(<style:style style:name="coPct" style:family="table-cell" style:data-style-name="cePct"/>)"
    R"(<style:style style:name="coDate" style:family="table-cell" style:data-style-name="ceDate"/>)"
    R"(<style:style style:name="coTime" style:family="table-cell" style:data-style-name="ceTime"/>)"
    R"(<style:style style:name="coTime12" style:family="table-cell" style:data-style-name="ceTime12"/>)";

// The text before the first table in every content.xml here: the declaration with its line feed,
// the root start tag, the automatic styles, then the opening body and spreadsheet tags. Each test
// appends the closing tags itself.
std::string golden_head()
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + std::string(golden_root) + "<office:automatic-styles>"
           + std::string(golden_styles) + "</office:automatic-styles><office:body><office:spreadsheet>";
}

// A small workbook with every kind of cell, escaping in names, texts and
// formulas, empty cells and rows, and an empty sheet.
std::vector<SheetTable> sample_workbook()
{
    // Both size arguments are 5, so the table is five by five whichever order they take. The name
    // holds & and a double quote, which must come out as &amp; and &quot; in table:name.
    SheetTable first("Q&\"1", 5, 5);
    // The text is rendered with the format, 1.234,50 € with dot grouping and comma decimals, while
    // office:value keeps the plain 1234.5.
    first.put_cell(0, 0, text_cell("1234.5", NumberFormat::currency(Currency::EUR)));
    // The same serial 45306 shows as 2024-01-15 here and as 01/15/2024 in the next cell, yet both
    // cells name coDate and carry value type float.
    first.put_cell(1, 0, text_cell("45306", NumberFormat::date(DateFormat::ISO)));
    first.put_cell(2, 0, text_cell("45306", NumberFormat::date(DateFormat::US)));
    // Half a day becomes office:time-value PT12H00M00S with value type time.
    first.put_cell(3, 0, text_cell("0.5", NumberFormat::time(TimeFormat::H24)));
    // 0.5 as a percentage shows as 50.00%, with the two decimals of cePct.
    first.put_cell(4, 0, text_cell("0.5", NumberFormat::percent()));
    // The three boolean inputs end differently: TRUE and no become the boolean values true and
    // false, while 1 becomes a float with value 1 whose text still reads TRUE.
    first.put_cell(0, 1, text_cell("TRUE", NumberFormat::boolean()));
    first.put_cell(1, 1, text_cell("no", NumberFormat::boolean()));
    first.put_cell(2, 1, text_cell("1", NumberFormat::boolean()));
    first.put_cell(3, 1, text_cell("<b>"));
    // A number typed under the text format stays a string cell with no office:value.
    first.put_cell(4, 1, text_cell("42", NumberFormat::text()));
    // Expected as of:=SUM([.A1:.B2])+[.C3]: the $ markers vanish, and the result 47041.5 is
    // written as a currency value shown as $47,041.50 under coUSD.
    first.put_cell(0, 2, formula_cell("47041.5", "=SUM($A$1:B2)+C3", NumberFormat::currency(Currency::USD)));
    // The comma inside the string literal survives while the argument commas become semicolons.
    // Because the formula sits in an attribute, > and the quotes are written as &gt; and &quot;.
    first.put_cell(1, 2, formula_cell("a,b", "=IF(A1>1,\"a,b\",\"c\")"));
    // An error result has no number to carry, so the cell is a string whose text is #DIV/0!.
    first.put_cell(2, 2, formula_cell("#DIV/0!", "=1/0"));
    // Column 3 of this row gets no cell, so it appears as one bare <table:table-cell/> between the
    // error and this number, which the number format shows as 0.10.
    first.put_cell(4, 2, text_cell("0.1", NumberFormat::number()));
    // The x sits in column 2 of the last row, padded by repeated runs of 2 empty cells on each
    // side. The fourth row has no cells and becomes a single cell repeated 5 times.
    first.put_cell(2, 4, text_cell("x"));
    // The second sheet has no cells, yet its 1 by 1 size still gives one column, one row and one
    // empty cell.
    return {first, SheetTable("S", 1, 1)};
}

// Columns are declared once, with number-columns-repeated set to the width. Within a row, a single
// missing cell is a bare <table:table-cell/>, while a gap of two or more is one element with
// number-columns-repeated. Currency, time and percentage cells get their own value types, while
// dates stay float.
constexpr std::string_view golden_tables =
    R"(<table:table table:name="Q&amp;&quot;1"><table:table-column table:number-columns-repeated="5"/>)"
    R"(<table:table-row>)"
    R"(<table:table-cell table:style-name="coEUR" office:value-type="currency" office:value="1234.5"><text:p>1.234,50 €</text:p></table:table-cell>)"
    R"(<table:table-cell table:style-name="coDate" office:value-type="float" office:value="45306"><text:p>2024-01-15</text:p></table:table-cell>)"
    R"(<table:table-cell table:style-name="coDate" office:value-type="float" office:value="45306"><text:p>01/15/2024</text:p></table:table-cell>)"
    R"(<table:table-cell table:style-name="coTime" office:value-type="time" office:time-value="PT12H00M00S"><text:p>12:00</text:p></table:table-cell>)"
    R"(<table:table-cell table:style-name="coPct" office:value-type="percentage" office:value="0.5"><text:p>50.00%</text:p></table:table-cell>)"
    R"(</table:table-row><table:table-row>)"
    R"(<table:table-cell office:value-type="boolean" office:boolean-value="true"><text:p>TRUE</text:p></table:table-cell>)"
    R"(<table:table-cell office:value-type="boolean" office:boolean-value="false"><text:p>FALSE</text:p></table:table-cell>)"
    R"(<table:table-cell office:value-type="float" office:value="1"><text:p>TRUE</text:p></table:table-cell>)"
    R"(<table:table-cell office:value-type="string"><text:p>&lt;b&gt;</text:p></table:table-cell>)"
    R"(<table:table-cell office:value-type="string"><text:p>42</text:p></table:table-cell>)"
    R"(</table:table-row><table:table-row>)"
    R"(<table:table-cell table:style-name="coUSD" table:formula="of:=SUM([.A1:.B2])+[.C3]" office:value-type="currency" office:value="47041.5"><text:p>$47,041.50</text:p></table:table-cell>)"
    R"x(<table:table-cell table:formula="of:=IF([.A1]&gt;1;&quot;a,b&quot;;&quot;c&quot;)" office:value-type="string"><text:p>a,b</text:p></table:table-cell>)x"
    R"(<table:table-cell table:formula="of:=1/0" office:value-type="string"><text:p>#DIV/0!</text:p></table:table-cell>)"
    R"(<table:table-cell/>)"
    R"(<table:table-cell office:value-type="float" office:value="0.1"><text:p>0.10</text:p></table:table-cell>)"
    R"(</table:table-row>)"
    R"(<table:table-row><table:table-cell table:number-columns-repeated="5"/></table:table-row>)"
    R"(<table:table-row><table:table-cell table:number-columns-repeated="2"/>)"
    R"(<table:table-cell office:value-type="string"><text:p>x</text:p></table:table-cell>)"
    R"(<table:table-cell table:number-columns-repeated="2"/></table:table-row>)"
    R"(</table:table>)"
    R"(<table:table table:name="S"><table:table-column table:number-columns-repeated="1"/>)"
    R"(<table:table-row><table:table-cell/></table:table-row></table:table>)";

TEST(OdsPackage, GoldenEntriesInOrderWithMimetypeStoredFirst)
{
    ScratchFolder folder;
    const auto path = folder / "book.ods";
    ASSERT_EQ(export_ods(path, sample_workbook()), std::nullopt);

    const auto entries = read_zip(path);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "mimetype");
    // The mimetype entry must be first and stored uncompressed, as ODF packages require; the other
    // two entries are deflated.
    EXPECT_EQ(entries[0].method, ZIP_CM_STORE);
    EXPECT_EQ(entries[0].bytes, "application/vnd.oasis.opendocument.spreadsheet");
    // 46 is the byte length of the media type string, with no trailing line feed.
    EXPECT_EQ(entries[0].bytes.size(), 46u);
    EXPECT_EQ(entries[1].name, "META-INF/manifest.xml");
    EXPECT_EQ(entries[1].method, ZIP_CM_DEFLATE);
    EXPECT_EQ(entries[1].bytes, golden_manifest);
    EXPECT_EQ(entries[1].bytes.size(), 397u);
    EXPECT_EQ(entries[2].name, "content.xml");
    EXPECT_EQ(entries[2].method, ZIP_CM_DEFLATE);
    EXPECT_EQ(entries[2].bytes, golden_head() + std::string(golden_tables)
                                    + "</office:spreadsheet></office:body></office:document-content>");

    // The fixed pieces keep their sizes; the root tag grows only by the
    // declaration of the formula namespace, the styles by the time styles.
    EXPECT_EQ(golden_styles.size(), 3812u);
    // 361 is the root tag's length without the of namespace declaration.
    EXPECT_EQ(golden_root.size(), 361u + std::string_view(R"( xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2")").size());

    // Readers find the mimetype at a fixed place: the first local header,
    // uncompressed, with no extra field, right after its name.
    const std::string bytes = read_file(path);
    // 84 bytes is where the mimetype data ends: a 30-byte fixed local header, the 8-byte name at
    // offset 30, then 46 bytes of content at offset 38.
    ASSERT_GT(bytes.size(), 84u);
    EXPECT_EQ(bytes.substr(0, 4), std::string("PK\x03\x04", 4));
    EXPECT_EQ(bytes.substr(30, 8), "mimetype");
    EXPECT_EQ(bytes.substr(38, 46), "application/vnd.oasis.opendocument.spreadsheet");
}

TEST(OdsPackage, EqualWorkbooksGiveEqualFilesWithFixedTimesAndNothingBeside)
{
    ScratchFolder folder;
    ASSERT_EQ(export_ods(folder / "a.ods", sample_workbook()), std::nullopt);
    // The two files come from separately built but equal workbooks, so any time or counter that
    // varied between calls would make them differ.
    ASSERT_EQ(export_ods(folder / "b.ods", sample_workbook()), std::nullopt);
    const std::string a = read_file(folder / "a.ods");
    EXPECT_EQ(a, read_file(folder / "b.ods"));
    // Only the two outputs remain, so the export leaves no temporary or partial file beside its
    // target.
    EXPECT_EQ(folder.file_names(), (std::vector<std::string>{"a.ods", "b.ods"}));

    // Every local and central header carries 1980-01-01 00:00:00 and the
    // central headers no permissions.
    int headers = 0;
    // A local header stores the modification time at offset 10 and the date at offset 12, both
    // little-endian. 00 00 is midnight, and 21 00 is 0x0021: day 1 in bits 0-4, month 1 in bits
    // 5-8, year 1980 plus 0. Each search resumes 4 bytes on, so the same signature is not found
    // again.
    for (std::size_t at = a.find("PK\x03\x04"); at != std::string::npos; at = a.find("PK\x03\x04", at + 4)) {
        EXPECT_EQ(a.substr(at + 10, 4), std::string("\x00\x00\x21\x00", 4));
        ++headers;
    }
    // One local header for each entry: mimetype, manifest and content.
    EXPECT_EQ(headers, 3);
    int central = 0;
    // In central headers the time and date sit two bytes later, at offset 12, and the 4 bytes at
    // offset 38 are the external file attributes, where permissions would be stored.
    for (std::size_t at = a.find("PK\x01\x02"); at != std::string::npos; at = a.find("PK\x01\x02", at + 4)) {
        EXPECT_EQ(a.substr(at + 12, 4), std::string("\x00\x00\x21\x00", 4));
        EXPECT_EQ(a.substr(at + 38, 4), std::string(4, '\0'));
        ++central;
    }
    EXPECT_EQ(central, 3);
}

TEST(OdsPackage, WritesIntoAnExistingFileAndReportsFailuresWithTheSystemText)
{
    ScratchFolder folder;
    const auto path = folder / ".book.ods.tmp";
    // The file already exists with unrelated content, and the export must still leave a readable
    // three-entry zip in its place.
    std::ofstream(path) << "previous contents that are much longer than nothing";
    ASSERT_EQ(export_ods(path, sample_workbook()), std::nullopt);
    EXPECT_EQ(read_zip(path).size(), 3u);

    // The parent folder does not exist, so creating the file fails, and the message ends with the
    // system's text for that error.
    EXPECT_EQ(export_ods(folder / "missing" / "book.ods", sample_workbook()),
              "cannot create the file: No such file or directory");
    // /dev/full can be opened, but every write to it fails for lack of space, so this reaches the
    // write error rather than the create error.
    EXPECT_EQ(export_ods("/dev/full", sample_workbook()), "cannot write the file: No space left on device");
    // Neither failure leaves anything behind, and the missing folder is not created.
    EXPECT_EQ(folder.file_names(), (std::vector<std::string>{".book.ods.tmp"}));
}

TEST(OdsPackage, ALoneFarCellWritesRepeatedRunsAndStaysSmall)
{
    // Declared with no size, the table still takes a cell at column 16383, row 1048575
    // (XFD1048576, the last cell of the grid); the expected markup shows 16384 columns.
    SheetTable table("Far", 0, 0);
    table.put_cell(16383, 1048575, text_cell("end"));
    ScratchFolder folder;
    const auto path = folder / "far.ods";
    // The time and size bounds can hold only if empty space is written as repeated runs rather
    // than one element per cell, which would be about 17 billion elements.
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(export_ods(path, std::vector<SheetTable>{table}), std::nullopt);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    EXPECT_LT(std::filesystem::file_size(path), 4096u);

    const auto entries = read_zip(path);
    ASSERT_EQ(entries.size(), 3u);
    // The 1048575 rows above the cell collapse into one row element, and the last row has a single
    // run of 16383 empty cells before end.
    EXPECT_EQ(entries[2].bytes,
              golden_head()
                  + R"(<table:table table:name="Far"><table:table-column table:number-columns-repeated="16384"/>)"
                    R"(<table:table-row table:number-rows-repeated="1048575"><table:table-cell table:number-columns-repeated="16384"/></table:table-row>)"
                    R"(<table:table-row><table:table-cell table:number-columns-repeated="16383"/>)"
                    R"(<table:table-cell office:value-type="string"><text:p>end</text:p></table:table-cell>)"
                    R"(</table:table-row></table:table>)"
                    R"(</office:spreadsheet></office:body></office:document-content>)");
}

TEST(OdsPackage, ATableWithoutRowsIsOneEmptyCell)
{
    ScratchFolder folder;
    // A 0 by 0 table gets the same minimal markup as the 1 by 1 sheet S: one column, one row, one
    // empty cell.
    ASSERT_EQ(export_ods(folder / "e.ods", std::vector<SheetTable>{SheetTable("E", 0, 0)}), std::nullopt);
    const auto entries = read_zip(folder / "e.ods");
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_NE(entries[2].bytes.find(R"(<table:table table:name="E"><table:table-column table:number-columns-repeated="1"/>)"
                                    R"(<table:table-row><table:table-cell/></table:table-row></table:table>)"),
              std::string::npos);
}

TEST(OdsPackage, RepeatedSheetNamesAreMadeUnique)
{
    ScratchFolder folder;
    // Names clash regardless of case: data becomes data (2), the second Data takes the next
    // number, (3), and Data (2) now collides with data (2), so it becomes Data (2) (2).
    const std::vector<SheetTable> tables{SheetTable("Data", 0, 0), SheetTable("data", 0, 0), SheetTable("Data", 0, 0),
                                         SheetTable("Data (2)", 0, 0)};
    ASSERT_EQ(export_ods(folder / "d.ods", tables), std::nullopt);
    const std::string content = read_zip(folder / "d.ods")[2].bytes;
    std::vector<std::string> names;
    for (std::size_t at = content.find("table:name=\""); at != std::string::npos;
         at = content.find("table:name=\"", at + 1)) {
        // 12 is the length of table:name=", so begin points at the first character of the name.
        const std::size_t begin = at + 12;
        names.push_back(content.substr(begin, content.find('"', begin) - begin));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Data", "data (2)", "Data (3)", "Data (2) (2)"}));
}

TEST(OdsFormula, ReferencesAreBracketedAndArgumentsSeparatedBySemicolons)
{
    struct Case {
        std::string_view formula;
        std::string_view converted;
    };
    // An of: prefix is added, and references are bracketed with a leading dot and lose their $.
    // Range corners are reordered top-left to bottom-right, argument commas become semicolons
    // outside string literals, lower-case references are upper-cased, and tokens such as 1E5 and
    // STDEV.S stay as they are. An unterminated literal is copied to the end unchanged, and a bare
    // = still gets the prefix.
    const Case cases[] = {
        {"=SUM($A$1:B2)+C3", "of:=SUM([.A1:.B2])+[.C3]"},
        {"=B2:A1", "of:=[.A1:.B2]"},                 // corners from top-left to bottom-right
        {"=A1 : B2*2", "of:=[.A1:.B2]*2"},            // white space inside a range goes with it
        {"=IF(A1>1,\"x,A1\",2)", "of:=IF([.A1]>1;\"x,A1\";2)"}, // literals are copied unchanged
        {"=CONCAT(\"a\",\"\",\"b\")", "of:=CONCAT(\"a\";\"\";\"b\")"},
        {"=ROUND(PI(),2)", "of:=ROUND(PI();2)"},
        {"=1E5+STDEV.S(A1,xfd1048576)", "of:=1E5+STDEV.S([.A1];[.XFD1048576])"},
        {"=\"é\"&A1&\"ü,\"", "of:=\"é\"&[.A1]&\"ü,\""}, // positions count characters, not bytes
        {"=\"unterminated,A1", "of:=\"unterminated,A1"},
        {"=", "of:="},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ods_formula(c.formula), c.converted) << c.formula;
    }
}

TEST(OdsXml, EscapingOfTextsAndAttributes)
{
    // Text escaping leaves both quote marks alone. Attribute escaping adds only the double quote,
    // which matches the double-quoted attributes in the markup above, so the apostrophe stays.
    EXPECT_EQ(xml_escape_text("a&b<c>d\"e'f"), "a&amp;b&lt;c&gt;d\"e'f");
    EXPECT_EQ(xml_escape_attribute("a&b<c>d\"e'f"), "a&amp;b&lt;c&gt;d&quot;e'f");
    // Entities in the input are not recognised: the & of &amp; is escaped again.
    EXPECT_EQ(xml_escape_text("&amp;"), "&amp;amp;");
    // Tab, line feed, carriage return and non-ASCII UTF-8 pass through unchanged.
    EXPECT_EQ(xml_escape_text("tab\tline\ncr\r€"), "tab\tline\ncr\r€");
    // Characters no XML document can hold become U+FFFD.
    EXPECT_EQ(xml_escape_text(std::string("a\x01" "b\x1f" "c", 5)), "a\uFFFDb\uFFFDc");
    // A byte that cannot start valid UTF-8 is replaced too, with one U+FFFD for that byte.
    EXPECT_EQ(xml_escape_text("x\xff" "y"), "x\uFFFDy");
    // U+FFFE and U+FFFF are well-formed UTF-8 but not XML characters, so each becomes U+FFFD.
    EXPECT_EQ(xml_escape_text("\uFFFE\uFFFF"), "\uFFFD\uFFFD");
}

TEST(OdsCells, ValueTextsAndKinds)
{
    struct Case {
        TableCell cell;
        std::string_view markup;
    };
    // 1e20 is written as full digits in both value and text. -0.25 in yen rounds to no decimals,
    // -¥0, while the value stays -0.25. Lower-case true is read as a boolean, but NaN under a
    // boolean format becomes a string, as does inf. 0.5208333333 of a day is 44999.9997 s, which
    // is 45000 s at millisecond precision, PT12H30M00S. 0.0000173611 × 86400 is 1.49999904 s,
    // written as 01.500S. 1.5 is not below one day, so it stays a float, shown as 12:00 from its
    // fraction.
    const Case cases[] = {
        {text_cell("100000000000000000000"),
         R"(<table:table-cell office:value-type="float" office:value="100000000000000000000"><text:p>100000000000000000000</text:p></table:table-cell>)"},
        {text_cell("1e20"),
         R"(<table:table-cell office:value-type="float" office:value="100000000000000000000"><text:p>100000000000000000000</text:p></table:table-cell>)"},
        {text_cell("-0.25", NumberFormat::currency(Currency::JPY)),
         R"(<table:table-cell table:style-name="coJPY" office:value-type="currency" office:value="-0.25"><text:p>-¥0</text:p></table:table-cell>)"},
        {text_cell("2", NumberFormat::currency(Currency::INR)),
         R"(<table:table-cell table:style-name="coINR" office:value-type="currency" office:value="2"><text:p>₹2.00</text:p></table:table-cell>)"},
        {text_cell("true", NumberFormat::boolean()),
         R"(<table:table-cell office:value-type="boolean" office:boolean-value="true"><text:p>TRUE</text:p></table:table-cell>)"},
        // Numbers a value attribute cannot carry are written as their text.
        {text_cell("inf"), R"(<table:table-cell office:value-type="string"><text:p>inf</text:p></table:table-cell>)"},
        {text_cell("NaN", NumberFormat::boolean()),
         R"(<table:table-cell office:value-type="string"><text:p>NaN</text:p></table:table-cell>)"},
        {formula_cell("", "=A1"),
         R"(<table:table-cell table:formula="of:=[.A1]" office:value-type="string"><text:p></text:p></table:table-cell>)"},
        // Dates and times to the millisecond; a time of day as a time value.
        {text_cell("0.5208333333", NumberFormat::time(TimeFormat::H24)),
         R"(<table:table-cell table:style-name="coTime" office:value-type="time" office:time-value="PT12H30M00S"><text:p>12:30</text:p></table:table-cell>)"},
        {formula_cell("0.0000173611", "=A1", NumberFormat::time(TimeFormat::H12)),
         R"(<table:table-cell table:style-name="coTime12" table:formula="of:=[.A1]" office:value-type="time" office:time-value="PT00H00M01.500S"><text:p>12:00 AM</text:p></table:table-cell>)"},
        {text_cell("1.5", NumberFormat::time(TimeFormat::H24)),
         R"(<table:table-cell table:style-name="coTime" office:value-type="float" office:value="1.5"><text:p>12:00</text:p></table:table-cell>)"},
        {text_cell("45306.5208333333", NumberFormat::date(DateFormat::ISO)),
         R"(<table:table-cell table:style-name="coDate" office:value-type="float" office:value="45306.520833333336"><text:p>2024-01-15</text:p></table:table-cell>)"},
        // A typed text stays text, whatever number it reads as.
        {text_cell("007", NumberFormat::text()),
         R"(<table:table-cell office:value-type="string"><text:p>007</text:p></table:table-cell>)"},
    };
    for (const Case& c : cases) {
        std::string out;
        // A cell without a formula passes an empty string, and such cells get no table:formula
        // attribute. The ISO date case uses the same millisecond rounding, so 45306.5208333333 is
        // written as 45306.520833333336.
        append_ods_cell(out, *c.cell.text, c.cell.formula.value_or(""), c.cell.format);
        EXPECT_EQ(out, c.markup) << *c.cell.text;
    }
}

} // namespace
} // namespace zellix
