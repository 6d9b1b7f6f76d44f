// Writes workbooks as XLSX and ODS for other programs to read back:
// export_sample_tool FOLDER writes FOLDER/sample-xlsx.xlsx and
// FOLDER/sample-ods.ods, a workbook evaluated by this program,
// FOLDER/stale-xlsx.xlsx and FOLDER/stale-ods.ods, whose formulas carry
// wrong results on purpose (the names differ so that a converter's output
// files named after them differ too), FOLDER/times-xlsx.xlsx and
// FOLDER/times-ods.ods, times typed into cells, and
// FOLDER/expected.json. Under "sample" and "stale" it lists every sheet (its
// name in the workbook and as written to XLSX) with every cell written: its
// address, the value text this program computes for it, its formula, and
// its format's stored name and XLSX code.

#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "base/a1.hpp"
#include "cell_text/typed_input.hpp"
#include "interchange/ods_export.hpp"
#include "interchange/xlsx_export.hpp"
#include "interchange/xlsx_number_format.hpp"
#include "interchange/xlsx_sheet_names.hpp"
#include "tests/interchange/evaluated_sheet.hpp"

namespace {

using namespace zellix;

std::vector<SheetTable> sample()
{
    return {
        test::evaluated_sheet("Calc & <Co>",
              {
                  {"A1", "10"},
                  {"B1", "=A1*2"},
                  {"C1", "=SUM(A1:B1)"},
                  {"D1", "=ROUND(C1/7,2)"},
                  {"E1", "=IF(A1>5,\"big, really\",\"small\")"},
                  {"F1", "=A1&\"x\""},
                  {"G1", "=MAX($A$1:C1,4)"},
                  {"A2", "1234.5", NumberFormat::currency(Currency::EUR)},
                  {"B2", "0.25", NumberFormat::percent()},
                  {"C2", "45306", NumberFormat::date(DateFormat::US)},
                  {"D2", "0.5", NumberFormat::time(TimeFormat::H24)},
                  {"E2", "TRUE", NumberFormat::boolean()},
                  {"F2", "42", NumberFormat::text()},
                  {"G2", "hello <b> & \"you\""},
                  {"H2", "3.14159", NumberFormat::number()},
                  {"A3", "=1/0"},
                  {"B3", "=A2*2"},
                  {"C3", "=B2+B2"},
                  {"D3", "-7.5", NumberFormat::currency(Currency::CHF)},
                  {"E3", "=A1>5"},
                  {"A5", "after a gap"},
              }),
        test::evaluated_sheet("Q1/Q2", {{"B2", "=2^10"}, {"C3", "Ünïcode ✓"}}),
        test::evaluated_sheet("data", {{"A1", "lower"}}),
        test::evaluated_sheet("DATA", {{"A1", "upper"}}),
    };
}

// A workbook whose formula cells carry results no reader may show: only a
// reader that computes the formulas again shows the right values.
std::vector<SheetTable> stale_tables()
{
    SheetTable table("Stale", 1, 4);
    table.put_cell(0, 0, TableCell{"10", std::nullopt, NumberFormat::general()});
    table.put_cell(1, 0, TableCell{"999", "=A1*2", NumberFormat::general()});
    table.put_cell(2, 0, TableCell{"0", "=ROUND(SUM(A1:B1)/7,2)", NumberFormat::general()});
    table.put_cell(3, 0, TableCell{"wrong", "=IF(A1>5,\"y,es\",\"no\")", NumberFormat::general()});
    return {table};
}

// Times as typed into cells: A1 "12:30", B1 "9:30 PM", C1 "23:59:59".
std::vector<SheetTable> typed_times()
{
    std::vector<ParsedInput> typed;
    for (const char* text : {"12:30", "9:30 PM", "23:59:59"}) {
        typed.push_back(parse_cell_input(text, Currency::USD));
    }
    return {test::evaluated_sheet("Times", {{"A1", typed[0].raw.c_str(), typed[0].format},
                                            {"B1", typed[1].raw.c_str(), typed[1].format},
                                            {"C1", typed[2].raw.c_str(), typed[2].format}})};
}

nlohmann::json describe(std::span<const SheetTable> tables)
{
    nlohmann::json sheets = nlohmann::json::array();
    XlsxSheetNamer names;
    for (const SheetTable& table : tables) {
        nlohmann::json cells = nlohmann::json::array();
        for (const TableEntry& entry : table.stored()) {
            const std::optional<std::string_view> code = xlsx_number_format(entry.cell.format);
            cells.push_back({
                {"ref", format_a1(entry.col, entry.row)},
                {"text", entry.cell.text.value_or("")},
                {"formula", entry.cell.formula ? nlohmann::json(*entry.cell.formula) : nlohmann::json()},
                {"format", number_format_name(entry.cell.format)},
                {"xlsx_code", code ? nlohmann::json(std::string(*code)) : nlohmann::json()},
            });
        }
        sheets.push_back({{"name", table.name}, {"xlsx_name", names.next(table.name)}, {"cells", cells}});
    }
    return sheets;
}

bool write_both(const std::filesystem::path& folder, const std::string& stem, std::span<const SheetTable> tables)
{
    if (const auto failure = export_xlsx(folder / (stem + "-xlsx.xlsx"), tables)) {
        std::fprintf(stderr, "%s-xlsx.xlsx: %s\n", stem.c_str(), failure->c_str());
        return false;
    }
    if (const auto failure = export_ods(folder / (stem + "-ods.ods"), tables)) {
        std::fprintf(stderr, "%s-ods.ods: %s\n", stem.c_str(), failure->c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: export_sample_tool FOLDER\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    const std::vector<SheetTable> tables = sample();
    const std::vector<SheetTable> stale = stale_tables();
    if (!write_both(folder, "sample", tables) || !write_both(folder, "stale", stale) ||
        !write_both(folder, "times", typed_times())) {
        return 1;
    }
    // The stale workbook's expected values are what its formulas compute.
    nlohmann::json stale_sheets = describe(stale);
    for (auto& cell : stale_sheets[0]["cells"]) {
        static const std::map<std::string, std::string> computed{{"B1", "20"}, {"C1", "4.29"}, {"D1", "y,es"}};
        if (const auto it = computed.find(cell["ref"]); it != computed.end()) {
            cell["text"] = it->second;
        }
    }
    const nlohmann::json sheets{{"sample", describe(tables)}, {"stale", stale_sheets}};
    std::ofstream(folder / "expected.json") << sheets.dump(1) << "\n";
    return 0;
}
