/*
 * Checks the XLSX writer from naming down to the bytes in the package. Sheet names are made legal
 * and unique per workbook, and number formats are mapped to format codes. Exported packages are
 * opened with read_zip, so that single entries such as xl/worksheets/sheet1.xml can be searched
 * for exact XML fragments. ErrorResultMarker is driven directly over a stream split at every
 * position, and one test sends the same damaged texts through both the XLSX and the ODS writers.
 * Every export goes into a ScratchFolder, and several tests check that the folder ends up holding
 * only the written file.
 */
#include "interchange/ods_export.hpp"
#include "interchange/spreadsheet_import.hpp"
#include "interchange/xlsx_error_results.hpp"
#include "interchange/xlsx_export.hpp"
#include "interchange/xlsx_number_format.hpp"
#include "interchange/xlsx_sheet_names.hpp"

#include "export_test_support.hpp"

namespace zellix {
namespace {

using test::formula_cell;
using test::read_zip;
using test::ScratchFolder;
using test::text_cell;

TEST(XlsxSheetNames, ForbiddenCharactersLengthAndRepeats)
{
    // x31 is the longest name kept whole; when " (2)" is added, the base is cut to 27 characters,
    // so 27 + 4 = 31 still fits.
    const std::string x31(31, 'x');
    const std::string umlauts = "ÄÖÜäöüÄÖÜäöüÄÖÜäöüÄÖÜäöüÄÖÜäöüÄÖÜ"; // 36 characters, 72 bytes
    struct Case {
        std::vector<std::string> sheets;
        std::vector<std::string> written;
    };
    // In the "b (2)" case, "B" first clashes with "b" without regard to case, and its next try "B
    // (2)" clashes with the given "b (2)", so it gets (3). In the last case the 32-character name
    // is first cut to 31, which leaves an apostrophe last, and that apostrophe then becomes an
    // underscore.
    const Case cases[] = {
        {{"Q1/Q2", "[a]:*?\\b"}, {"Q1_Q2", "_a_____b"}},
        {{"", ""}, {"Sheet", "Sheet (2)"}},
        {{"Data", "DATA"}, {"Data", "DATA (2)"}},
        {{"a", "A", "a"}, {"a", "A (2)", "a (3)"}},
        {{x31, x31}, {x31, std::string(27, 'x') + " (2)"}},
        {{x31 + "yz"}, {x31}},
        // Lengths count characters, never bytes.
        {{umlauts, umlauts}, {"ÄÖÜäöüÄÖÜäöüÄÖÜäöüÄÖÜäöüÄÖÜäöüÄ", "ÄÖÜäöüÄÖÜäöüÄÖÜäöüÄÖÜäöüÄÖÜ (2)"}},
        // Repeats are found under full Unicode lower-casing, not ASCII only.
        {{"Été", "ÉTÉ", "été (2)"}, {"Été", "ÉTÉ (2)", "été (2) (2)"}},
        {{"ΣΟΦΙΑ", "σοφια"}, {"ΣΟΦΙΑ", "σοφια (2)"}},
        // A number suffix may meet a name already taken.
        {{"b (2)", "b", "B"}, {"b (2)", "b", "B (3)"}},
        // The file format refuses an apostrophe first or last.
        {{"'quoted'", "'", "it's"}, {"_quoted_", "_", "it's"}},
        {{std::string(30, 'q') + "'z"}, {std::string(30, 'q') + "_"}},
    };
    for (const Case& c : cases) {
        // A new namer is made for each case, so the names taken in one case never clash with those
        // of the next.
        XlsxSheetNamer namer;
        std::vector<std::string> written;
        for (const std::string_view name : c.sheets) {
            // Each call claims the name it returns, so the order of the input decides which sheet
            // gets a number suffix.
            written.push_back(namer.next(name));
        }
        EXPECT_EQ(written, c.written) << c.sheets.front();
    }
    // An apostrophe inside the name is kept here; the case table shows that only a first or last
    // apostrophe is replaced.
    EXPECT_EQ(strip_sheet_name_forbidden_chars("a[b]c:d*e?f/g\\h'i"), "a_b_c_d_e_f_g_h'i");
}

TEST(XlsxNumberFormats, CodesByFormat)
{
    struct Case {
        NumberFormat format;
        std::optional<std::string_view> code;
    };
    // General, boolean and text get no code at all, while Long dates and 12-hour times get the
    // same codes as ISO dates and 24-hour times.
    const Case cases[] = {
        {NumberFormat::general(), std::nullopt},
        {NumberFormat::boolean(), std::nullopt},
        {NumberFormat::text(), std::nullopt},
        {NumberFormat::number(), "#,##0.00"},
        {NumberFormat::currency(Currency::USD), "$#,##0.00"},
        {NumberFormat::currency(Currency::EUR), "#,##0.00 €"},
        {NumberFormat::currency(Currency::GBP), "£#,##0.00"},
        {NumberFormat::currency(Currency::JPY), "¥#,##0"},
        {NumberFormat::currency(Currency::CHF), "#,##0.00 \"CHF\""},
        {NumberFormat::currency(Currency::CAD), "$#,##0.00"},
        {NumberFormat::currency(Currency::AUD), "$#,##0.00"},
        {NumberFormat::currency(Currency::CNY), "¥#,##0.00"},
        {NumberFormat::currency(Currency::INR), "₹#,##0.00"},
        {NumberFormat::percent(), "0.00%"},
        {NumberFormat::date(DateFormat::ISO), "yyyy-mm-dd"},
        {NumberFormat::date(DateFormat::Long), "yyyy-mm-dd"},
        {NumberFormat::time(TimeFormat::H24), "hh:mm"},
        {NumberFormat::time(TimeFormat::H12), "hh:mm"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(xlsx_number_format(c.format), c.code) << number_format_name(c.format);
    }
    // The CHF code is 8 characters for #,##0.00, one space and 5 for the quoted CHF, making 14
    // bytes, so the quotes are real characters in the code.
    EXPECT_EQ(xlsx_number_format(NumberFormat::currency(Currency::CHF))->size(), 14u);
}

// Returns the bytes of the first zip entry with exactly this name. A missing entry records a test
// failure and gives an empty string, so the caller's find checks also fail instead of the test
// stopping.
std::string entry_bytes(const std::filesystem::path& path, std::string_view name)
{
    for (auto& entry : read_zip(path)) {
        if (entry.name == name) {
            return entry.bytes;
        }
    }
    ADD_FAILURE() << "no entry " << name;
    return {};
}

TEST(XlsxExport, FormulasCarryTheirComputedResults)
{
    SheetTable table("Calc", 1, 4);
    table.put_cell(0, 0, text_cell("5"));
    // put_cell takes the column first, so this formula sits in B1, and its stored result 10 is the
    // text "5" in A1 doubled.
    table.put_cell(1, 0, formula_cell("10", "=A1*2"));
    table.put_cell(2, 0, formula_cell("ab", "=\"a\"&\"b\""));
    table.put_cell(3, 0, formula_cell("", "=Z9"));
    ScratchFolder folder;
    const auto path = folder / "calc.xlsx";
    ASSERT_EQ(export_xlsx(path, std::vector<SheetTable>{table}), std::nullopt);
    const std::string sheet = entry_bytes(path, "xl/worksheets/sheet1.xml");
    // The leading = is dropped from the formula, and the stored result follows it in <v>.
    EXPECT_NE(sheet.find("<f>A1*2</f><v>10</v>"), std::string::npos) << sheet;
    // A text result is typed t="str", and the & in the formula is escaped as &amp;.
    EXPECT_NE(sheet.find("t=\"str\"><f>\"a\"&amp;\"b\"</f><v>ab</v>"), std::string::npos) << sheet;
    EXPECT_NE(sheet.find("<f>Z9</f><v></v>"), std::string::npos) << sheet;
    // An empty result is written as an empty <v>, and no cell in the sheet gets a zero in its
    // place.
    EXPECT_EQ(sheet.find("<v>0</v>"), std::string::npos) << sheet;
    // Only the package remains in the folder: no scratch or partial files are left beside it.
    EXPECT_EQ(folder.file_names(), std::vector<std::string>{"calc.xlsx"});
}

TEST(XlsxExport, ErrorResultsAreErrorValuesWhereTheFormatHasThem)
{
    const auto error_cell = test::error_formula_cell;
    // A second sheet, so that the marks go to the right worksheet.
    SheetTable first("First", 1, 1);
    first.put_cell(0, 0, formula_cell("#DIV/0!", "=\"#DIV/0!\"")); // a text that reads like an error
    SheetTable second("Second", 2, 4);
    // The cell type comes from the kind of result and not from its text: this cell and A1 of the
    // first sheet hold the same text "#DIV/0!".
    second.put_cell(0, 0, error_cell("#DIV/0!", "=1/0"));
    second.put_cell(1, 0, error_cell("#N/A", "=NA()"));
    // =C1 placed in C1 refers to itself.
    second.put_cell(2, 0, error_cell("#CYCLE!", "=C1"));
    second.put_cell(3, 0, error_cell("#ERROR!", "=1+"));
    second.put_cell(0, 1, text_cell("0.5208333333", NumberFormat::time(TimeFormat::H24)));
    ScratchFolder folder;
    const auto path = folder / "errors.xlsx";
    ASSERT_EQ(export_xlsx(path, std::vector<SheetTable>{first, second}), std::nullopt);
    EXPECT_EQ(folder.file_names(), std::vector<std::string>{"errors.xlsx"});

    const std::string one = entry_bytes(path, "xl/worksheets/sheet1.xml");
    EXPECT_NE(one.find(R"(<c r="A1" t="str"><f>"#DIV/0!"</f><v>#DIV/0!</v>)"), std::string::npos) << one;
    const std::string two = entry_bytes(path, "xl/worksheets/sheet2.xml");
    EXPECT_NE(two.find(R"(<c r="A1" t="e"><f>1/0</f><v>#DIV/0!</v>)"), std::string::npos) << two;
    EXPECT_NE(two.find(R"(<c r="B1" t="e"><f>NA()</f><v>#N/A</v>)"), std::string::npos) << two;
    // #CYCLE! and #ERROR! keep t="str" with their text as written, so C1 reads back as the plain
    // text #CYCLE!.
    EXPECT_NE(two.find(R"(<c r="C1" t="str"><f>C1</f><v>#CYCLE!</v>)"), std::string::npos) << two;
    EXPECT_NE(two.find(R"(<c r="D1" t="str"><f>1+</f><v>#ERROR!</v>)"), std::string::npos) << two;
    // 12:30 stored to ten decimals goes out as 12:30 to the millisecond.
    EXPECT_NE(two.find(R"(<v>0.5208333333333334</v>)"), std::string::npos) << two;

    // The rewritten package reads back: errors as errors, texts as texts.
    const auto tables = import_xlsx(path);
    ASSERT_TRUE(tables.has_value()) << tables.error();
    ASSERT_EQ(tables->size(), 2u);
    // The look-alike text on the first sheet comes back as text, while the real error values come
    // back in the program's own spellings, #Div0 and #NA.
    EXPECT_EQ((*tables)[0].cell(0, 0).text, "#DIV/0!");
    EXPECT_EQ((*tables)[1].cell(0, 0).text, "#Div0");
    EXPECT_EQ((*tables)[1].cell(1, 0).text, "#NA");
    EXPECT_EQ((*tables)[1].cell(2, 0).text, "#CYCLE!");
}

TEST(XlsxExport, ErrorMarksSurviveAnyCutOfTheStream)
{
    // Only these references are marked. B22 begins with B2 but must be left alone, so the match is
    // on the whole reference.
    const std::unordered_set<std::string> cells{"B2", "AA10"};
    const std::string xml = R"(<row r="2"><c r="B2" t="str"><f>1/0</f><v>#DIV/0!</v></c>)"
                            R"(<c r="B22" t="str"><f>x</f><v>#N/A</v></c><c r="AA10" s="3" t="str"><v/></c></row>)";
    const std::string expected = R"(<row r="2"><c r="B2" t="e"><f>1/0</f><v>#DIV/0!</v></c>)"
                                 R"(<c r="B22" t="str"><f>x</f><v>#N/A</v></c><c r="AA10" s="3" t="e"><v/></c></row>)";
    // Every first cut from 0 to the full length is tried, with second cuts in steps of 7 to keep
    // the run short. Empty pieces are fed too, and finish must return whatever was held back
    // across a cut.
    for (std::size_t cut = 0; cut <= xml.size(); ++cut) {
        for (std::size_t second_cut = cut; second_cut <= xml.size(); second_cut += 7) {
            ErrorResultMarker marker(cells);
            std::string out = marker.feed(std::string_view(xml).substr(0, cut));
            out += marker.feed(std::string_view(xml).substr(cut, second_cut - cut));
            out += marker.feed(std::string_view(xml).substr(second_cut));
            out += marker.finish();
            EXPECT_EQ(out, expected) << cut << " " << second_cut;
        }
    }
}

TEST(XlsxAndOdsExport, TextsXmlCannotHoldNeverMakeAnUnreadableFile)
{
    SheetTable table(std::string("tab\x01name\xff", 9), 1, 4);
    // The literal is split in two because \x01b would read b as one more hex digit of the escape.
    table.put_cell(0, 0, text_cell(std::string("a\x01" "b\x1f", 4)));
    table.put_cell(1, 0, formula_cell(std::string("x\x02y", 3), std::string("=\"x\x02y\"", 6)));
    table.put_cell(2, 0, text_cell("bad \xff\xfe utf-8", NumberFormat::text()));
    // \xc3 is a UTF-8 lead byte with no continuation byte after it.
    table.put_cell(3, 0, formula_cell("\xc3", "=\"\xc3\""));
    ScratchFolder folder;
    ASSERT_EQ(export_xlsx(folder / "c.xlsx", std::vector<SheetTable>{table}), std::nullopt);
    ASSERT_EQ(export_ods(folder / "c.ods", std::vector<SheetTable>{table}), std::nullopt);
    for (const char* name : {"c.xlsx", "c.ods"}) {
        for (const auto& entry : read_zip(folder / name)) {
            // Only .xml entries are parsed, and each one must be well-formed in both packages.
            if (entry.name.ends_with(".xml")) {
                EXPECT_TRUE(test::is_well_formed_xml(entry.bytes)) << name << " " << entry.name;
            }
        }
    }
    // In XLSX the control characters survive as _xHHHH_ escapes with upper-case hex, so 0x1F is
    // written _x001F_.
    EXPECT_NE(entry_bytes(folder / "c.xlsx", "xl/worksheets/sheet1.xml").find("<t>a_x0001_b_x001F_</t>"),
              std::string::npos);
}

TEST(XlsxExport, RefusalsNameTheCellAndNothingReachesStandardError)
{
    ScratchFolder folder;
    SheetTable table("Big", 2, 2);
    // 32767 characters is exactly the limit, and it is accepted.
    table.put_cell(1, 1, text_cell(std::string(32767, 'a')));
    testing::internal::CaptureStderr();
    EXPECT_EQ(export_xlsx(folder / "ok.xlsx", std::vector<SheetTable>{table}), std::nullopt);

    // One two-byte character more makes 32768 characters, so the limit counts characters. The
    // message names B2 because the cell is at column 1, row 1.
    table.put_cell(1, 1, text_cell(std::string(32767, 'a') + "é"));
    EXPECT_EQ(export_xlsx(folder / "long.xlsx", std::vector<SheetTable>{table}),
              "cell B2 of sheet 'Big' holds more than 32767 characters, the most an XLSX cell can hold");
    // A formula is also refused by the length of its result text.
    table.put_cell(1, 1, formula_cell(std::string(40000, 'a'), "=REPT(\"a\",40000)"));
    EXPECT_EQ(export_xlsx(folder / "long.xlsx", std::vector<SheetTable>{table}),
              "cell B2 of sheet 'Big' holds more than 32767 characters, the most an XLSX cell can hold");

    // A missing folder is reported with the system's error text after a fixed prefix.
    EXPECT_EQ(export_xlsx(folder / "missing" / "a.xlsx", std::vector<SheetTable>{table}),
              "cannot create the file: No such file or directory");
    // A device that takes no bytes fails only when the package is saved: the
    // writer's own complaint becomes the failure's text.
    const auto full = export_xlsx("/dev/full", std::vector<SheetTable>{SheetTable("S", 1, 1)});
    EXPECT_EQ(full, "Zip ZIP_ERRNO error while creating xlsx file '/dev/full'. System error = No space left on device");
    // stderr was captured before the first export, so none of the exports in between may print
    // anything.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

} // namespace
} // namespace zellix
