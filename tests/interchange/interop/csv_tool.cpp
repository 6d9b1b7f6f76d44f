// The program's CSV export and reader on the command line, for the
// cross-check with LibreOffice (csv_libreoffice_interop.py).
//
//   csv_tool export OUT.csv   writes the export of a sample sheet into OUT.csv
//                             (created) and prints the fields it wrote
//   csv_tool fields IN.csv    prints the fields the reader finds in IN.csv
//
// Fields are printed as JSON: a list of [column, row, text].

#include "interchange/csv_reader.hpp"
#include "interchange/csv_writer.hpp"
#include "interchange/export_table.hpp"

#include <nlohmann/json.hpp>

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

namespace {

using namespace zellix;

SheetContents sample_sheet()
{
    const std::vector<SheetCells::Entry> raws = {
        {{0, 0}, "plain"},
        {{1, 0}, "with,comma"},
        {{2, 0}, "with \"quotes\""},
        {{3, 0}, "=1/0"},
        {{4, 0}, "1234.5"},
        {{5, 0}, "=E1*2"},
        {{0, 1}, "line\nfeed"},
        {{1, 1}, "crlf\r\ninside"},
        {{3, 1}, " lead"},
        {{4, 1}, "trail "},
        {{5, 1}, "=1>0"},
        {{0, 3}, "日本語"},
        {{1, 3}, "€,£"},
        {{2, 3}, "😀\n😀"},
        {{3, 3}, "ü\"ö"},
        {{4, 3}, "=1/3"},
        {{0, 4}, "a,\"b\",\r\nc"},
        {{1, 4}, "   "},
        {{2, 4}, "-0.25"},
        {{7, 4}, "far"},
        {{0, 6}, "x"},
    };
    return SheetContents{"Sample", SheetCells::from_entries(raws),
                         SheetFormats::from_entries({{{4, 0}, NumberFormat::currency(Currency::EUR)}})};
}

nlohmann::json field_json(const CsvFields& fields)
{
    nlohmann::json out = nlohmann::json::array();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        out.push_back({fields.key_at(i).col, fields.key_at(i).row, fields.value_at(i)});
    }
    return out;
}

int usage()
{
    std::cerr << "usage: csv_tool export OUT.csv | csv_tool fields IN.csv\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        return usage();
    }
    const std::string_view command = argv[1];
    const std::string path = argv[2];
    if (command == "export") {
        const SheetTable table = snapshot_sheet_for_export(sample_sheet());
        std::ofstream(path, std::ios::binary).flush();
        const auto written = write_csv_file(table, path);
        if (!written) {
            std::cerr << written.error() << "\n";
            return 1;
        }
        std::cout << field_json(parse_csv(export_csv_text(table))).dump() << "\n";
        return 0;
    }
    if (command == "fields") {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            std::cerr << "cannot read " << path << "\n";
            return 1;
        }
        std::stringstream text;
        text << in.rdbuf();
        std::cout << field_json(parse_csv(text.str())).dump() << "\n";
        return 0;
    }
    return usage();
}
