/*
 * Tests the CSV reader. parse_csv turns text into fields, each with a column and a row; empty
 * fields are left out but still advance the position. parse_csv_bounded reads the same fields or
 * returns an error naming the first limit broken, in a fixed order of checks. csv_import_table
 * turns fields into a dense rectangle that starts at A1. The cases cover separators, quotes, line
 * ends, a leading byte order mark, the default limits and limits set by the caller.
 */
#include "interchange/csv_reader.hpp"

#include "csv_test_support.hpp"
#include "sheet_table_test_support.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zellix {
namespace {

using test::field_list;
using test::FieldList;

struct ReadCase {
    std::string text;
    FieldList fields;
};

// Every case runs both ways. These texts are within the limits, so the bounded read must succeed
// and give the same fields as the unbounded one.
void expect_fields(const std::vector<ReadCase>& cases)
{
    for (const ReadCase& c : cases) {
        EXPECT_EQ(field_list(parse_csv(c.text)), c.fields) << c.text;
        // Within the limits, the bounded form reads the same fields.
        const auto bounded = parse_csv_bounded(c.text);
        ASSERT_TRUE(bounded) << c.text << ": " << bounded.error();
        EXPECT_EQ(field_list(*bounded), c.fields) << c.text;
    }
}

TEST(CsvReader, FieldsByColumnAndRow)
{
    // Empty lines still advance the row, so in "x\n\n\ny" the y lands on row 3; a trailing line
    // feed adds no row.
    expect_fields({
        {"a,b\nc", {{0, 0, "a"}, {1, 0, "b"}, {0, 1, "c"}}},
        {"a,,c", {{0, 0, "a"}, {2, 0, "c"}}},
        {"x\n\n\ny", {{0, 0, "x"}, {0, 3, "y"}}},
        {"a\n", {{0, 0, "a"}}},
        {"", {}},
        {"\n\n,,\n", {}},
        {R"("",x,"")", {{1, 0, "x"}}},
        {" a , b ", {{0, 0, " a "}, {1, 0, " b "}}}, // no trimming
        {"€,日本語,\xF0\x9F\x98\x80", {{0, 0, "€"}, {1, 0, "日本語"}, {2, 0, "\xF0\x9F\x98\x80"}}},
    });
}

TEST(CsvReader, Quotes)
{
    // In "a,b"c"d,e" the second quote ends the quoted part, and c"d joins the field as plain text.
    expect_fields({
        // A quoted field with a blank, doubled quotes, a comma and another blank.
        {R"("x ""y"", z")", {{0, 0, R"(x "y", z)"}}},
        // Only a field's first character opens quotes; elsewhere a double
        // quote is field text and a comma still separates.
        {R"(ab"c,d"e)", {{0, 0, R"(ab"c)"}, {1, 0, R"(d"e)"}}},
        {R"(Text "quoted",x)", {{0, 0, R"(Text "quoted")"}, {1, 0, "x"}}},
        {"12\" ruler,3\n4,5", {{0, 0, "12\" ruler"}, {1, 0, "3"}, {0, 1, "4"}, {1, 1, "5"}}},
        {" \"a,b\"", {{0, 0, " \"a"}, {1, 0, "b\""}}},
        {R"("a,b"c"d,e)", {{0, 0, R"(a,bc"d)"}, {1, 0, "e"}}},
        {"\"a\nb\",c", {{0, 0, "a\nb"}, {1, 0, "c"}}},
        {"\"a\r\nb\"", {{0, 0, "a\r\nb"}}},
        {R"("""")", {{0, 0, "\""}}},
        // An unterminated quote runs to the end of the text.
        {"\"abc\nd,e", {{0, 0, "abc\nd,e"}}},
        {"a,\"", {{0, 0, "a"}}},
        {"a,\"b\"\"", {{0, 0, "a"}, {1, 0, "b\""}}},
    });
}

TEST(CsvReader, LineEnds)
{
    expect_fields({
        {"a\r\nb", {{0, 0, "a"}, {0, 1, "b"}}},
        {"a,b\r\nc,d\r\n", {{0, 0, "a"}, {1, 0, "b"}, {0, 1, "c"}, {1, 1, "d"}}},
        // A carriage return outside quotes is dropped, alone or not.
        {"a\rb", {{0, 0, "ab"}}},
        {"a\r\r\n\rb\r", {{0, 0, "a"}, {0, 1, "b"}}},
    });
}

TEST(CsvReader, OneLeadingByteOrderMarkIsSkipped)
{
    // Only the text's first three bytes count as a mark; a second mark, or one later in the text,
    // stays field text.
    expect_fields({
        {"\xEF\xBB\xBF" "a,b", {{0, 0, "a"}, {1, 0, "b"}}},
        {"\xEF\xBB\xBF", {}},
        {"\xEF\xBB\xBF\xEF\xBB\xBF" "a", {{0, 0, "\xEF\xBB\xBF" "a"}}},
        {"a,\xEF\xBB\xBF", {{0, 0, "a"}, {1, 0, "\xEF\xBB\xBF"}}},
    });
}

TEST(CsvReader, ImportTableIsTheRectangleFromA1)
{
    const TableCell empty;
    using test::text_cell;
    // The x at C2 makes the rectangle 3 columns by 2 rows. Empty text still gives one empty cell
    // and keeps the sheet's name.
    EXPECT_EQ(test::dense_rows(csv_import_table("budget", parse_csv("\n,,x\n"))),
              (test::DenseRows{{empty, empty, empty}, {empty, empty, text_cell("x")}}));
    const SheetTable none = csv_import_table("empty", parse_csv(""));
    EXPECT_EQ(none.name, "empty");
    EXPECT_EQ(test::dense_rows(none), (test::DenseRows{{empty}}));
}

std::string repeated(std::string_view piece, std::size_t times)
{
    std::string out;
    // Reserving up front keeps the multi-megabyte inputs from growing in steps.
    out.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) {
        out.append(piece);
    }
    return out;
}

TEST(CsvReader, BoundedReadNamesTheLimitTheImportChecksFirst)
{
    const std::string too_many = "more than 65536 populated cells";
    const std::string outside = "a cell is outside the supported workbook grid";
    const std::string too_long = "imported cell A1 holds more than 32768 bytes, the most a cell can hold";
    const std::string too_long_b1 = "imported cell B1 holds more than 32768 bytes, the most a cell can hold";
    // A field in the last column of the first row and one in the first column of the last row.
    const auto corners = [](std::size_t rows) { return std::string(999, ',') + "a" + std::string(rows - 1, '\n') + "a"; };
    const std::string long_field(32768, 'x');
    struct Case {
        std::string name;
        std::string text;
        std::string error; // empty: accepted
    };
    // The defaults: 65536 populated cells, columns below 16384, rows below 1048576, 32768 bytes a
    // field and 1000000 cells in the rectangle. Empty fields populate nothing, so commas and line
    // feeds past the grid pass. In the quoted case, B1 holds the long field plus one undoubled
    // quote, which is 32769 bytes.
    const std::vector<Case> cases = {
        {"65536 fields", repeated("a\n", 65536), ""},
        {"65537 fields", repeated("a\n", 65537), too_many},
        {"column 16383", std::string(16383, ',') + "a", ""},
        {"column 16384", std::string(16384, ',') + "a", outside},
        {"empty fields past the grid", std::string(20000, ',') + "\n" + std::string(1100000, '\n'), ""},
        {"row 1048576", "a" + std::string(1048576, '\n') + "a", outside},
        {"1000 rows of 1000", corners(1000), ""},
        {"1001 rows of 1000", corners(1001),
         "CSV dimensions require 1001000 cells, above the 1000000 import limit"},
        // The rectangle named is the whole text's, not where the reading first passed the limit.
        {"rectangle grows after the limit", "a" + std::string(1500, '\n') + std::string(999, ',') + "b",
         "CSV dimensions require 1501000 cells, above the 1000000 import limit"},
        {"field of 32768 bytes", long_field, ""},
        {"field of 32769 bytes", long_field + "x", too_long},
        {"quoted field of 32769 bytes", "a,\"" + long_field + "\"\"\"", too_long_b1},
        // Earlier checks win over later ones, whatever comes first in the text.
        {"long field, then outside the grid", long_field + "x\n" + std::string(16384, ',') + "a", outside},
        {"outside the grid, then too many fields", std::string(16384, ',') + "a\n" + repeated("a\n", 65536),
         too_many},
    };
    for (const Case& c : cases) {
        const auto fields = parse_csv_bounded(c.text);
        if (c.error.empty()) {
            EXPECT_TRUE(fields) << c.name << ": " << fields.error();
            if (fields) {
                // An accepted text must read exactly as parse_csv reads it.
                EXPECT_EQ(field_list(*fields), field_list(parse_csv(c.text))) << c.name;
            }
        } else {
            ASSERT_FALSE(fields) << c.name;
            EXPECT_EQ(fields.error(), c.error) << c.name;
        }
    }
}

TEST(CsvReader, BoundedReadTakesOtherLimits)
{
    CsvImportLimits limits;
    limits.max_fields = 2;
    // The third field passes the limit of two.
    EXPECT_EQ(parse_csv_bounded("a,b,c", limits).error(), "more than 2 populated cells");
    limits = {};
    limits.max_dense_cells = 4;
    // b at C2 spans 3 by 2, which is 6 cells; "a,\n,b" spans 2 by 2, which is 4 and allowed.
    EXPECT_EQ(parse_csv_bounded("a,,\n,,b", limits).error(), "CSV dimensions require 6 cells, above the 4 import limit");
    EXPECT_TRUE(parse_csv_bounded("a,\n,b", limits));

    // The running bytes are checked before a field's own size, field by field.
    limits = {};
    limits.max_text_bytes = 8;
    limits.max_field_bytes = 4;
    // abcd and ab"c are 4 bytes each once the doubled quote is undone, 8 in all, so both limits
    // are met exactly.
    EXPECT_TRUE(parse_csv_bounded("abcd,\"ab\"\"c\"", limits));
    // The running total reaches 9 at x, though no field passes 4 bytes.
    EXPECT_EQ(parse_csv_bounded("abcd,abcd,x", limits).error(), "imported cell input is too large");
    // abcde brings the total only to 5, so its own 5 bytes are the first limit passed.
    EXPECT_EQ(parse_csv_bounded("abcde,abcd,x", limits).error(),
              "imported cell A1 holds more than 4 bytes, the most a cell can hold");
    // 1 + 1 + 1 + 5 keeps the total at 8, so the error names C2's field size.
    EXPECT_EQ(parse_csv_bounded("a\nb,c,abcde", limits).error(),
              "imported cell C2 holds more than 4 bytes, the most a cell can hold");
    // abcdef is too long itself, but the total of 9 is checked first and wins.
    EXPECT_EQ(parse_csv_bounded("abc,abcdef", limits).error(), "imported cell input is too large");
}

} // namespace
} // namespace zellix
