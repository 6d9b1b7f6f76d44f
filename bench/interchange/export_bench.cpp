// Exporting a workbook of 65,536 evaluated cells over 64 sheets (32 rows of
// 32 cells each): numbers, texts, formatted values and formulas with their
// computed results, as the export worker hands them to the writers.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "base/a1.hpp"
#include "interchange/export_table.hpp"
#include "interchange/ods_export.hpp"
#include "interchange/xlsx_export.hpp"

namespace zellix {
namespace {

// 64 sheets of 32 by 32 give the 65,536 cells counted as items per export.
constexpr std::uint32_t sheet_count = 64;
constexpr std::uint32_t side = 32;

SheetContents bench_sheet(std::uint32_t index)
{
    std::vector<SheetCells::Entry> raws;
    std::vector<SheetFormats::Entry> formats;
    for (std::uint32_t row = 0; row < side; ++row) {
        for (std::uint32_t col = 0; col < side; ++col) {
            const CellAddress at{col, row};
            std::string raw;
            // The column's place in each block of eight picks the kind: 0 for plain numbers, 1 for
            // texts with an ampersand, 2 to 4 for numbers carrying currency, percent and date
            // formats, and 5 to 7 for formulas reading the block's own columns. For col 13 (13 % 8
            // = 5) the formula reads columns 8 and 10, that block's plain and currency columns.
            switch (col % 8) {
            case 0:
                // Adding the sheet index makes each sheet's numbers differ: row 2, col 0 is 74 on
                // the first sheet and 75 on the second.
                raw = std::to_string(row * 37 + col + index);
                break;
            case 1:
                raw = "item " + std::to_string(row) + " & more";
                break;
            case 2:
                raw = std::to_string(row) + ".25";
                formats.push_back({at, NumberFormat::currency(Currency::EUR)});
                break;
            case 3:
                raw = "0." + std::to_string(row % 10);
                formats.push_back({at, NumberFormat::percent()});
                break;
            case 4:
                raw = std::to_string(45000 + row);
                formats.push_back({at, NumberFormat::date(DateFormat::ISO)});
                break;
            case 5:
                raw = "=" + format_a1(col - 5, row) + "*2+" + format_a1(col - 3, row);
                break;
            case 6:
                // A running SUM from row 0 down to this row of the block's number column, so lower
                // rows read longer ranges.
                raw = "=SUM(" + format_a1(col - 6, 0) + ":" + format_a1(col - 6, row) + ")";
                break;
            default:
                raw = "=IF(" + format_a1(col - 7, row) + ">100,\"big\",\"small\")";
                break;
            }
            raws.push_back({at, std::move(raw)});
        }
    }
    return SheetContents{"Sheet " + std::to_string(index + 1), SheetCells::from_entries(std::move(raws)),
                         SheetFormats::from_entries(std::move(formats))};
}

const std::vector<SheetTable>& bench_tables()
{
    // Snapshots are taken once, before any timing, so each benchmark measures only the writer.
    static const std::vector<SheetTable> tables = [] {
        std::vector<SheetTable> out;
        for (std::uint32_t i = 0; i < sheet_count; ++i) {
            out.push_back(snapshot_sheet_for_export(bench_sheet(i)));
        }
        return out;
    }();
    return tables;
}

template <typename Export>
void run_export(benchmark::State& state, Export export_file, const char* extension)
{
    const auto& tables = bench_tables();
    // The process id keeps parallel runs from sharing a file, and every iteration overwrites the
    // same path.
    const auto path = std::filesystem::temp_directory_path()
                      / ("zellix-export-bench-" + std::to_string(getpid()) + extension);
    for (auto _ : state) {
        const auto failure = export_file(path, tables);
        if (failure) {
            state.SkipWithError(failure->c_str());
            break;
        }
    }
    // This is the size of the file the last iteration wrote, read before the file is removed.
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
    state.SetItemsProcessed(state.iterations() * sheet_count * side * side);
    std::filesystem::remove(path);
}

void BM_ExportXlsx64Sheets(benchmark::State& state) { run_export(state, export_xlsx, ".xlsx"); }
void BM_ExportOds64Sheets(benchmark::State& state) { run_export(state, export_ods, ".ods"); }

BENCHMARK(BM_ExportXlsx64Sheets)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportOds64Sheets)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace zellix
