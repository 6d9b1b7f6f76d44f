/*
 * Tests the CSV writer against the CSV reader. It checks how single fields are quoted, that every
 * row ends in a line feed, and that a table is written as a rectangle of value texts. It also
 * covers round trips through parse_csv and csv_import_table, streaming to a sink in bounded
 * pieces, and writing to a path. Round trips compare lists from test::field_list, which keeps only
 * non-empty fields, so empty cells and absent trailing fields compare alike.
 */
#include "interchange/csv_reader.hpp"
#include "interchange/csv_writer.hpp"

#include "csv_test_support.hpp"
#include "sheet_table_test_support.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zellix {
namespace {

using Rows = std::vector<std::vector<std::string>>;
using test::formula_cell;
using test::text_cell;

TEST(CsvWriter, QuotesOnlyFieldsThatNeedIt)
{
    // Each pair is a field and its written form. A comma, a double quote, a line feed or a
    // carriage return makes a field quoted, and each inner quote is doubled: the four characters
    // "hi" become an opening quote, two doubled quotes around hi, and a closing quote. Leading
    // blanks, the empty field and non-ASCII text stay bare.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"plain", "plain"},
        {" x", " x"}, // blanks do not quote
        {"", ""},
        {"b,c", "\"b,c\""},
        {"\"hi\"", "\"\"\"hi\"\"\""},
        {"a\nb", "\"a\nb\""},
        {"a\rb", "\"a\rb\""},
        {"€ 5", "€ 5"},
    };
    for (const auto& [field, written] : cases) {
        EXPECT_EQ(quote_csv_field(field), written) << field;
    }
}

TEST(CsvWriter, RowsEndInLineFeeds)
{
    // Fields are joined by commas, and the last row also ends in a line feed. The second row
    // writes its quoted field, a comma, and nothing for its empty field.
    EXPECT_EQ(export_csv_text(Rows{{"a", "b,c"}, {"\"hi\"", ""}}), "a,\"b,c\"\n\"\"\"hi\"\"\",\n");
    EXPECT_EQ(export_csv_text(Rows{}), "");
    // No rows give the empty text, while an empty row and a row of one empty field each give a
    // bare line feed.
    EXPECT_EQ(export_csv_text(Rows{{}, {""}}), "\n\n");
}

TEST(CsvWriter, AFirstFieldStartingWithAByteOrderMarkKeepsIt)
{
    const std::string bom = "\xEF\xBB\xBF";
    const Rows rows = {{bom + "x", bom}, {bom}};
    const std::string text = export_csv_text(rows);
    // Only the first field of the whole text is quoted when it begins with the mark. The same mark
    // as a second field, or as the first field of a later row, stays bare.
    EXPECT_EQ(text, "\"" + bom + "x\"," + bom + "\n" + bom + "\n");
    // The reader gives back every field with the mark kept as part of its text.
    EXPECT_EQ(test::field_list(parse_csv(text)), test::field_list(rows));
    SheetTable table("S", 1, 1);
    table.put_cell(0, 0, text_cell(bom));
    // A table's one cell holding only the mark is the first field of the text, so it is quoted
    // too.
    EXPECT_EQ(export_csv_text(table), "\"" + bom + "\"\n");
}

TEST(CsvWriter, ATableIsWrittenAsItsRectangleOfValueTexts)
{
    const TableCell empty;
    const SheetTable table = test::table_from_rows(
        "S", {
                 {text_cell("1234.5", NumberFormat::currency(Currency::EUR)), empty, formula_cell("#DIV/0!", "=1/0")},
                 {empty, empty, empty},
                 {formula_cell("TRUE", "=1>0"), formula_cell("", "=Z9"), text_cell("a,b")},
                 // A format alone writes an empty field.
                 {TableCell{std::nullopt, std::nullopt, NumberFormat::percent()}, empty, empty},
             });
    // Each cell writes its value text, never its formula or format. Currency 1234.5 is written as
    // stored, and the formula cells write their cached texts, with the empty text for =Z9. The
    // all-empty row and the format-only row still write two commas, because the table is three
    // columns wide.
    EXPECT_EQ(export_csv_text(table), "1234.5,,#DIV/0!\n,,\nTRUE,,\"a,b\"\n,,\n");
    // One empty cell is one empty row, a single line feed, and a default table has no rows, so it
    // writes nothing.
    EXPECT_EQ(export_csv_text(SheetTable("one empty cell", 1, 1)), "\n");
    EXPECT_EQ(export_csv_text(SheetTable()), "");
}

// Rows of fields that need every kind of quoting, and their round trip.
Rows awkward_rows()
{
    // The rows are 5, 6, 3, 4 and 5 fields wide. Some fields are only a separator, a quote or a
    // line break, and some have leading or trailing blanks or a leading "=", which stay plain
    // text.
    return {
        {"plain", "with,comma", "with \"quotes\"", "\"", "\"\""},
        {"line\nfeed", "carriage\rreturn", "crlf\r\ninside", "", " lead", "trail "},
        {"", "", ""},
        {"日本語", "€,£", "\xF0\x9F\x98\x80\n\xF0\x9F\x98\x80", "ü\"ö"},
        {"=not a formula", ",", "\n", "\r", "x"},
    };
}

TEST(CsvWriter, ExportThenParseGivesTheSameFields)
{
    const Rows rows = awkward_rows();
    // The reader keeps only non-empty fields, and field_list drops the empty fields of the rows to
    // match, so the all-empty third row adds nothing on either side.
    EXPECT_EQ(test::field_list(parse_csv(export_csv_text(rows))), test::field_list(rows));

    // The same through a table, whose rows are all as wide as the widest.
    test::DenseRows cells;
    for (const auto& row : rows) {
        cells.emplace_back();
        for (const auto& field : row) {
            // An empty field becomes a default cell rather than a text cell with empty text.
            cells.back().push_back(field.empty() ? TableCell{} : text_cell(field));
        }
    }
    const SheetTable table = test::table_from_rows("S", cells);
    // Padded to six columns, short rows gain trailing commas. Those empty fields vanish from the
    // field list, and csv_import_table rebuilds a table equal to the one written.
    const std::string text = export_csv_text(table);
    EXPECT_EQ(test::field_list(parse_csv(text)), test::field_list(rows));
    EXPECT_EQ(csv_import_table("S", parse_csv(text)), table);
}

TEST(CsvWriter, LongRowsAndFieldsStreamInPieces)
{
    // Fields and rows larger than the writer's buffer arrive whole and in order.
    const std::string long_field(100000, 'q');
    // Only two cells are stored, and the cell at column 19999 of row 2 makes the rectangle three
    // rows of 20000 columns.
    SheetTable table("S", 3, 20000);
    table.put_cell(5, 0, text_cell(long_field + ",\""));
    table.put_cell(19999, 2, text_cell("end"));
    std::string streamed;
    std::size_t largest_piece = 0;
    ASSERT_TRUE(stream_csv(table, [&](std::string_view piece) {
        streamed.append(piece);
        largest_piece = std::max(largest_piece, piece.size());
        return true;
    }));
    // Row 0 has five commas, then the field quoted with its trailing quote doubled, then 19994
    // commas, making 5 + 1 + 19994 = 20000 fields. Rows 1 and 2 have 19999 commas each, and row 2
    // ends with end.
    const std::string expected = std::string(5, ',') + "\"" + long_field + ",\"\"\"" + std::string(19994, ',') + "\n" +
                                 std::string(19999, ',') + "\n" + std::string(19999, ',') + "end\n";
    EXPECT_EQ(streamed, expected);
    // The quoted long field is 1 + 100000 + 1 + 2 + 1 = 100005 bytes, so no piece is more than
    // three bytes longer than it. That is well below the 120005 bytes of the whole first row.
    EXPECT_LE(largest_piece, long_field.size() + 8);

    // A sink that stops ends the writing.
    int calls = 0;
    // The sink answers true on its first call and false on its second. stream_csv then returns
    // false and makes no third call.
    EXPECT_FALSE(stream_csv(table, [&](std::string_view) { return ++calls < 2; }));
    EXPECT_EQ(calls, 2);
}

// Each test gets its own folder under the temporary directory, named after the process id and the
// test. TearDown removes the folder with its contents.
class CsvFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = std::filesystem::temp_directory_path() /
                  ("zellix-csv-writer-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::filesystem::path folder_;
};

TEST_F(CsvFile, ReplacesTheContentsOfAnExistingFile)
{
    const auto path = folder_ / "out.csv";
    std::ofstream(path) << "old contents that are longer than the new ones\n";
    SheetTable table("S", 0, 0);
    // Putting a cell at (1,1) grows the empty table to two rows of two columns.
    table.put_cell(1, 1, text_cell("a\"b"));
    const auto written = write_csv_file(table, path);
    ASSERT_TRUE(written) << written.error();
    std::stringstream contents;
    contents << std::ifstream(path).rdbuf();
    // Row 0 is one comma between two empty fields. The count returned is the number of bytes
    // written, here 10, and the longer old contents are gone.
    EXPECT_EQ(contents.str(), ",\n,\"a\"\"b\"\n");
    EXPECT_EQ(*written, contents.str().size());

    // The file is never created.
    const auto missing = write_csv_file(table, folder_ / "missing.csv");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "No such file or directory");
    EXPECT_FALSE(std::filesystem::exists(folder_ / "missing.csv"));
}

TEST(CsvFileLastCell, OnlyCellXFD1048576StreamsSeventeenGigabytesFromOneStoredCell)
{
    // Every row of the rectangle is written: 16383 separators and a line feed
    // each, with "x" before the last line feed.
    SheetTable table("far", 0, 0);
    table.put_cell(16383, 1048575, text_cell("x"));
    const auto written = write_csv_file(table, "/dev/null");
    ASSERT_TRUE(written) << written.error();
    // The single stored cell makes a 1048576 by 16384 rectangle. Each row is 16383 commas and a
    // line feed, 16384 bytes, and the one byte of x brings the total to 17179869185 bytes.
    EXPECT_EQ(*written, std::uint64_t{1048576} * 16384 + 1);
}

} // namespace
} // namespace zellix
