// CSV files that other programs wrote (tests/interchange/fixtures/csv, made
// by make_fixtures.py there) read to the fields those programs were given.

#include "interchange/csv_reader.hpp"

#include "csv_test_support.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zellix {
namespace {

// The path joins ZELLIX_SOURCE_DIR with the literal at compile time, so the fixtures are found
// under the source tree.
const std::string fixtures = ZELLIX_SOURCE_DIR "/tests/interchange/fixtures/csv/";

std::string read_file(const std::string& name)
{
    // Binary mode keeps carriage returns and byte order marks exactly as written, since the reader
    // has to handle them itself.
    std::ifstream in(fixtures + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    std::stringstream contents;
    contents << in.rdbuf();
    return contents.str();
}

std::vector<std::vector<std::string>> read_rows(const std::string& name)
{
    // Each JSON fixture holds an array of rows of strings; field_list brings them to the form
    // parse results are compared in.
    return nlohmann::json::parse(read_file(name)).get<std::vector<std::vector<std::string>>>();
}

TEST(CsvFixtures, PythonCsvModuleFilesReadToTheRowsItWrote)
{
    const auto expected = test::field_list(read_rows("rows.json"));
    ASSERT_EQ(expected.size(), 24u);
    // The same 24 rows, written with LF or CRLF line ends, with a byte order mark, and with every
    // field quoted, must read alike both unbounded and bounded.
    for (const char* name : {"python_lf.csv", "python_crlf.csv", "python_bom_crlf.csv", "python_bom_quote_all.csv"}) {
        const std::string text = read_file(name);
        EXPECT_EQ(test::field_list(parse_csv(text)), expected) << name;
        const auto bounded = parse_csv_bounded(text);
        ASSERT_TRUE(bounded) << name;
        EXPECT_EQ(test::field_list(*bounded), expected) << name;
    }
}

TEST(CsvFixtures, LibreOfficeFileReadsToTheRowsItHeld)
{
    const auto expected = test::field_list(read_rows("libreoffice_rows.json"));
    ASSERT_EQ(expected.size(), 24u);
    // The LibreOffice file is checked only with the unbounded parse.
    EXPECT_EQ(test::field_list(parse_csv(read_file("libreoffice.csv"))), expected);
}

} // namespace
} // namespace zellix
