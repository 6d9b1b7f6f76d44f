// Hostile and broken files: each is refused with a message, without
// inflating, expanding or allocating what it asks for.
#include "spreadsheet_reader/spreadsheet_reader.hpp"
#include "zip_builder.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace spreadsheet_reader {
namespace {

// Fixture files that live outside this test's own directory.
const std::string fixtures = std::string(ZELLIX_SOURCE_DIR) + "/tests/interchange/fixtures/import/";

// The message of the first failure opening the bytes and reading every sheet.
std::string failure(const std::vector<std::uint8_t>& bytes, WorkbookKind kind, Options options = {})
{
    // The options are moved in, so a caller's lowered limits reach the workbook.
    auto wb = Workbook::open_bytes(bytes, kind, std::move(options));
    if (!wb.ok()) {
        return wb.error().message;
    }
    for (std::size_t i = 0; i < wb->sheet_names().size(); ++i) {
        auto cells = wb->read_sheet(i);
        if (!cells.ok()) {
            return cells.error().message;
        }
    }
    // An empty message means opening and every sheet read succeeded.
    return "";
}

std::string xlsx_rows(std::string_view rows)
{
    return "<sheetData>" + std::string(rows) + "</sheetData>";
}

TEST(SpreadsheetReaderHostile, DeflateBombIsRefusedBeforeOrWhileInflating)
{
    // 300 MiB of blanks inside a valid sheet, in well under a megabyte. The
    // honest size is refused before anything inflates.
    const std::string bomb = zip_builder::blank_bomb("<worksheet><sheetData>", 300, "</sheetData></worksheet>");
    // The worksheet entry carries the bomb together with whatever declared size is passed in.
    const auto archive = [&](std::int64_t declared) {
        return zip_builder::build({
            {"xl/workbook.xml", "<workbook><sheets><sheet name=\"S\" id=\"rId1\"/></sheets></workbook>"},
            {"xl/_rels/workbook.xml.rels", "<Relationships><Relationship Id=\"rId1\" Type=\"x/worksheet\" "
                                           "Target=\"worksheets/sheet1.xml\"/></Relationships>"},
            {"xl/worksheets/sheet1.xml", "", true, declared, bomb},
        });
    };
    // 300 << 20 is the true 300 MiB, which is over the default 256 MiB limit for one part.
    const auto honest = archive(std::int64_t{300} << 20);
    EXPECT_LT(honest.size(), 1u << 20);
    EXPECT_EQ(failure(honest, WorkbookKind::Xlsx),
              "the part xl/worksheets/sheet1.xml inflates to more than 256 MiB, the limit for one part");
    // A size that lies is caught by counting what inflates (a lower limit
    // keeps the test quick; the count is the same at any limit).
    Options small;
    small.limits.max_entry_bytes = 16u << 20;
    // The archive declares only 100 bytes, so it is the running count of inflated bytes that trips
    // at 16 MiB.
    EXPECT_EQ(failure(archive(100), WorkbookKind::Xlsx, small),
              "the part xl/worksheets/sheet1.xml inflates to more than 16 MiB, the limit for one part");
    // With the part limit back at 256 MiB, the single part reaches the 8 MiB whole-workbook limit
    // first.
    small.limits.max_entry_bytes = 256u << 20;
    small.limits.max_total_bytes = 8u << 20;
    EXPECT_EQ(failure(archive(100), WorkbookKind::Xlsx, small),
              "the workbook inflates to more than 8 MiB, the limit for a whole workbook");
}

TEST(SpreadsheetReaderHostile, ArchiveShapes)
{
    std::vector<zip_builder::Entry> many;
    for (int i = 0; i < 100000; ++i) {
        // 100000 entries are written, yet the message reports 65535 as the count read.
        many.push_back({"e" + std::to_string(i), "", false});
    }
    EXPECT_EQ(failure(zip_builder::build(many), WorkbookKind::Xlsx),
              "the archive holds 65535 entries, more than the 16384 a workbook may have");
    // 20000 entries is still over 16384, and the ODS path applies the same limit.
    many.erase(many.begin() + 20000, many.end());
    EXPECT_EQ(failure(zip_builder::build(many), WorkbookKind::Ods),
              "the archive holds 20000 entries, more than the 16384 a workbook may have");

    auto truncated = zip_builder::xlsx(xlsx_rows("<row><c><v>1</v></c></row>"));
    truncated.resize(truncated.size() / 2);
    // rfind at position 0 checks only that the message starts with the prefix; the rest of the
    // message varies with the damage.
    EXPECT_EQ(failure(truncated, WorkbookKind::Xlsx).rfind("the file is not a valid XLSX archive: ", 0), 0u);
    EXPECT_EQ(failure({}, WorkbookKind::Ods), "the file is not an ODS workbook: it has no content.xml");
    const std::string text = "just text";
    EXPECT_EQ(failure({text.begin(), text.end()}, WorkbookKind::Xlsx).rfind("the file is not a valid XLSX archive", 0), 0u);
    // A well-formed archive without content.xml is not an ODS workbook.
    EXPECT_EQ(failure(zip_builder::build({{"a", "b"}}), WorkbookKind::Ods),
              "the file is not an ODS workbook: it has no content.xml");
}

TEST(SpreadsheetReaderHostile, XmlEntitiesAndDoctypesAreNeverExpanded)
{
    const std::string laughs = "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">"
                               "<!ENTITY lol2 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">"
                               "<!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">]>";
    const std::string external = "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY ext SYSTEM \"file:///etc/passwd\">]>";
    // The declaration alone is refused, so neither the nested entities nor the external file is
    // ever expanded or fetched.
    for (const std::string& prolog : {laughs, external}) {
        const auto bytes = zip_builder::build({
            {"mimetype", "application/vnd.oasis.opendocument.spreadsheet", false},
            {"content.xml", prolog + "<c>&lol3;&ext;</c>"},
        });
        EXPECT_EQ(failure(bytes, WorkbookKind::Ods),
                  "the part content.xml has a document type declaration, which workbooks never need");
    }
}

TEST(SpreadsheetReaderHostile, SheetsPastTheCellOrGridLimitsAreRefusedWhileRead)
{
    // A dimension that lies is never trusted: the range is what the cells make.
    auto lying = zip_builder::xlsx("<dimension ref=\"A1:XFD1048576\"/>" + xlsx_rows("<row r=\"2\"><c r=\"B2\"><v>1</v></c></row>"));
    auto wb = Workbook::open_bytes(lying, WorkbookKind::Xlsx);
    ASSERT_TRUE(wb.ok());
    auto cells = wb->read_sheet(0);
    ASSERT_TRUE(cells.ok());
    EXPECT_EQ(cells->values.start(), (CellPosition{1, 1}));
    EXPECT_EQ(cells->values.end(), (CellPosition{1, 1}));

    // XFE is the column after XFD, that is, column 16385.
    EXPECT_EQ(failure(zip_builder::xlsx(xlsx_rows("<row><c r=\"XFE1\"><v>1</v></c></row>")), WorkbookKind::Xlsx),
              "sheet 'S' has a cell beyond the 1048576 rows and 16384 columns of a sheet");
    EXPECT_EQ(failure(zip_builder::xlsx(xlsx_rows("<row r=\"1048577\"><c><v>1</v></c></row>")), WorkbookKind::Xlsx),
              "sheet 'S' has a cell beyond the 1048576 rows and 16384 columns of a sheet");

    std::string rows;
    // 65537 rows of one cell each is one over the 65536 limit.
    for (int r = 1; r <= 65537; ++r) {
        rows += "<row><c><v>1</v></c></row>";
    }
    EXPECT_EQ(failure(zip_builder::xlsx(xlsx_rows(rows)), WorkbookKind::Xlsx),
              "the workbook contains more than 65536 populated cells");

    // Repeat counts of 2^31: refused when they repeat content, skipped when empty.
    const std::string huge = "2147483648";
    EXPECT_EQ(failure(zip_builder::ods("<table:table table:name=\"R\"><table:table-row table:number-rows-repeated=\"" + huge +
                                       "\"><table:table-cell office:value-type=\"float\" office:value=\"1\"/>"
                                       "</table:table-row></table:table>"),
                      WorkbookKind::Ods),
              "sheet 'R' has a cell beyond the 1048576 rows and 16384 columns of a sheet");
    // 300 cells plus 300 rows of 300 cells is 90300 populated cells.
    EXPECT_EQ(failure(zip_builder::ods("<table:table table:name=\"R\"><table:table-row>"
                                       "<table:table-cell table:number-columns-repeated=\"300\" office:value-type=\"float\" "
                                       "office:value=\"1\"/></table:table-row><table:table-row table:number-rows-repeated=\"300\">"
                                       "<table:table-cell table:number-columns-repeated=\"300\" office:value-type=\"float\" "
                                       "office:value=\"1\"/></table:table-row></table:table>"),
                      WorkbookKind::Ods),
              "the workbook contains more than 65536 populated cells");
    // Empty cells repeated 2^31 by 2^31 times read without error.
    EXPECT_EQ(failure(zip_builder::ods("<table:table table:name=\"R\"><table:table-row table:number-rows-repeated=\"" + huge +
                                       "\"><table:table-cell table:number-columns-repeated=\"" + huge +
                                       "\"/></table:table-row></table:table>"),
                      WorkbookKind::Ods),
              "");
}

TEST(SpreadsheetReaderHostile, DeepNestingHugeTokensAndTooMuchText)
{
    std::string deep;
    // 100000 unclosed elements go far past the 256-level limit.
    for (int i = 0; i < 100000; ++i) {
        deep += "<a>";
    }
    EXPECT_EQ(failure(zip_builder::xlsx(deep), WorkbookKind::Xlsx),
              "the part xl/worksheets/sheet1.xml nests elements deeper than 256 levels");
    // Limits lowered so the texts stay small; the rules are the same.
    Options small;
    small.limits.max_xml_token_bytes = 1u << 20;
    small.limits.max_text_bytes = 4u << 20;
    // A 2 MiB attribute is one token over the lowered 1 MiB limit.
    const std::string attribute(2u << 20, 'x');
    EXPECT_EQ(failure(zip_builder::xlsx("<sheetData a=\"" + attribute + "\"/>"), WorkbookKind::Xlsx, small),
              "the part xl/worksheets/sheet1.xml holds a single XML token larger than 1 MiB");
    // Long text content streams through; the text budget bounds what is kept.
    const std::string long_text(2u << 20, 'y');
    // 2 MiB of text is under the 4 MiB budget, even though it exceeds the token limit.
    EXPECT_EQ(failure(zip_builder::xlsx(xlsx_rows("<row><c t=\"inlineStr\"><is><t>" + long_text + "</t></is></c></row>")),
                      WorkbookKind::Xlsx, small),
              "");
    // Three copies make 6 MiB of text, over the 4 MiB budget.
    EXPECT_EQ(failure(zip_builder::xlsx(xlsx_rows("<row><c t=\"inlineStr\"><is><t>" + long_text + long_text + long_text +
                                                  "</t></is></c></row>")),
                      WorkbookKind::Xlsx, small),
              "the workbook holds more than 4 MiB of cell text");
    // One shared string referenced by many cells costs its length each time.
    std::string refs;
    for (int c = 0; c < 5; ++c) {
        refs += "<c t=\"s\"><v>0</v></c>";
    }
    // Five references to one 1 MiB string cost 5 MiB, although the string is stored only once.
    EXPECT_EQ(failure(zip_builder::xlsx(xlsx_rows("<row>" + refs + "</row>"), "<si><t>" + std::string(1u << 20, 'z') + "</t></si>"),
                      WorkbookKind::Xlsx, small),
              "the workbook holds more than 4 MiB of cell text");
}

TEST(SpreadsheetReaderHostile, PasswordProtectedWorkbooks)
{
    // The XLSX file opened as ODS is still reported as protected.
    for (const auto& [file, kind] : {std::pair{"encrypted.xlsx", WorkbookKind::Xlsx}, std::pair{"encrypted.ods", WorkbookKind::Ods},
                                     std::pair{"encrypted.xlsx", WorkbookKind::Ods}}) {
        auto wb = Workbook::open(fixtures + file, kind);
        ASSERT_FALSE(wb.ok()) << file;
        EXPECT_EQ(wb.error().message, "the workbook is password protected") << file;
    }
    // An encryption-data element in the manifest is enough to report the workbook as protected.
    auto ods = zip_builder::ods("", "<manifest:encryption-data/>");
    EXPECT_EQ(failure(ods, WorkbookKind::Ods), "the workbook is password protected");
}

TEST(SpreadsheetReaderHostile, PathsThatAreNotRegularFiles)
{
    // The process id keeps the folder apart from that of another run.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("reader-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path fifo = folder / "pipe.xlsx";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const auto& path : {folder, fifo}) {
        auto wb = Workbook::open(path, WorkbookKind::Xlsx); // never waits for a writer
        ASSERT_FALSE(wb.ok());
        EXPECT_EQ(wb.error().message, "the workbook is not a regular file");
    }
    auto missing = Workbook::open(folder / "missing.xlsx", WorkbookKind::Xlsx);
    ASSERT_FALSE(missing.ok());
    // The message ends with the system's text for the failed open.
    EXPECT_EQ(missing.error().message, "cannot open the workbook: No such file or directory");
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace spreadsheet_reader
