// CSV import and export at the sizes the import limits allow:
// - a 64 MiB text of one-character fields, refused by the bounded reader
//   (it stops at the 65537th field);
// - a 64 MiB text that passes a limit other than the field count, read to
//   its end without keeping anything;
// - 65536 fields read and typed, as an import types each field;
// - 100,000 evaluated cells written as CSV text.

#include "cell_text/typed_input.hpp"
#include "interchange/csv_reader.hpp"
#include "interchange/csv_writer.hpp"
#include "interchange/export_table.hpp"

#include <benchmark/benchmark.h>

#include <string>

namespace zellix {
namespace {

constexpr std::size_t mib = 1024 * 1024;

const std::string& tiny_fields_64_mib()
{
    static const std::string text = [] {
        std::string out;
        out.reserve(64 * mib);
        while (out.size() + 2 <= 64 * mib) {
            out.append(out.size() % 200 == 198 ? "a\n" : "a,");
        }
        return out;
    }();
    return text;
}

// Reads a text that the limits refuse.
void refuse(benchmark::State& state, const std::string& text)
{
    for (auto _ : state) {
        auto fields = parse_csv_bounded(text);
        if (fields) {
            state.SkipWithError("accepted");
        }
        benchmark::DoNotOptimize(fields);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_RefuseTinyFields64MiB(benchmark::State& state) { refuse(state, tiny_fields_64_mib()); }
BENCHMARK(BM_RefuseTinyFields64MiB)->Unit(benchmark::kMillisecond);

void BM_RefuseOneLongField64MiB(benchmark::State& state)
{
    static const std::string text = [] {
        std::string out = "x,";
        out.append(64 * mib - 2, 'y');
        return out;
    }();
    refuse(state, text);
}
BENCHMARK(BM_RefuseOneLongField64MiB)->Unit(benchmark::kMillisecond);

// 65536 fields, 256 to a row, of the kinds an import meets: numbers,
// currency amounts, percentages, dates and words.
std::string import_text()
{
    static const char* const kinds[] = {"12.5", "\"$1,234.50\"", "15%", "2024-01-15", "word", "TRUE", "-7", "note"};
    std::string out;
    for (int row = 0; row < 256; ++row) {
        for (int col = 0; col < 256; ++col) {
            if (col > 0) {
                out.push_back(',');
            }
            out.append(kinds[(row + col) % 8]);
        }
        out.push_back('\n');
    }
    return out;
}

void BM_ParseAndType65536Fields(benchmark::State& state)
{
    const std::string text = import_text();
    for (auto _ : state) {
        auto fields = parse_csv_bounded(text);
        if (!fields) {
            state.SkipWithError(fields.error().c_str());
            break;
        }
        const SheetTable table = csv_import_table("Imported", *fields);
        std::size_t formatted = 0;
        for (const TableEntry& entry : table.stored()) {
            const ParsedInput typed = parse_cell_input(*entry.cell.text, Currency::USD);
            formatted += typed.format == NumberFormat::general() ? 0 : 1;
        }
        benchmark::DoNotOptimize(formatted);
    }
    state.SetItemsProcessed(state.iterations() * 65536);
}
BENCHMARK(BM_ParseAndType65536Fields)->Unit(benchmark::kMillisecond);

// 100,000 cells, 100 to a row: numbers, formulas over them and words.
SheetTable evaluated_table()
{
    std::vector<SheetCells::Entry> raws;
    for (std::uint32_t i = 0; i < 100000; ++i) {
        const std::uint32_t col = i % 100;
        const std::uint32_t row = i / 100;
        std::string raw;
        switch (i % 3) {
        case 0:
            raw = std::to_string(i) + ".25";
            break;
        case 1:
            raw = "=A" + std::to_string(row + 1) + "*2";
            break;
        default:
            raw = i % 6 == 2 ? "plain text" : "with, comma";
        }
        raws.push_back({{col, row}, std::move(raw)});
    }
    return snapshot_sheet_for_export(SheetContents{"S", SheetCells::from_entries(std::move(raws)), {}});
}

void BM_Export100000CellsAsText(benchmark::State& state)
{
    const SheetTable table = evaluated_table();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = export_csv_text(table);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetItemsProcessed(state.iterations() * 100000);
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_Export100000CellsAsText)->Unit(benchmark::kMillisecond);

void BM_SnapshotAndExport100000Cells(benchmark::State& state)
{
    std::vector<SheetCells::Entry> raws;
    const SheetTable table = evaluated_table();
    for (const TableEntry& entry : table.stored()) {
        raws.push_back({{entry.col, entry.row}, entry.cell.formula.value_or(*entry.cell.text)});
    }
    const SheetContents contents{"S", SheetCells::from_entries(std::move(raws)), {}};
    for (auto _ : state) {
        const std::string text = export_csv_text(snapshot_sheet_for_export(contents));
        benchmark::DoNotOptimize(text.data());
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_SnapshotAndExport100000Cells)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace zellix

BENCHMARK_MAIN();
