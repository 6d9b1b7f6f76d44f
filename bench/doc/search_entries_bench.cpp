// The search entries brought up to date after an edit: 64 sheets of 1,024
// cells (numbers and formulas shown in their display text), one cell
// changed between updates; and the same update when nothing changed.

#include "doc/workbook_search.hpp"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace zellix {
namespace {

std::vector<SheetSnapshot> workbook_snapshots()
{
    // 64 sheets of 128 rows by 8 columns give 1,024 cells each and 65,536 in all.
    std::vector<SheetSnapshot> sheets;
    for (int s = 0; s < 64; ++s) {
        SheetSnapshot sheet{"sheet-" + std::to_string(s), "Sheet" + std::to_string(s + 1), {}};
        for (std::uint32_t row = 0; row < 128; ++row) {
            for (std::uint32_t col = 0; col < 8; ++col) {
                const bool formula = col % 2 == 1;
                // Adding s makes each sheet's numbers differ, so the sheets do not hold identical
                // text.
                const std::string number = std::to_string(row * 8 + col + s);
                // Odd columns are formulas shown as their number with ".00" appended, and even
                // columns show their own number unchanged.
                sheet.cells.push_back({formula ? "=A" + std::to_string(row + 1) + "*2" : number,
                                       formula ? number + ".00" : number, col, row});
            }
        }
        sheets.push_back(std::move(sheet));
    }
    return sheets;
}

void BM_UpdateSearchEntriesOneCellChanged(benchmark::State& state)
{
    std::vector<SheetSnapshot> sheets = workbook_snapshots();
    // The catalog is created once before timing, and each update reuses these handles.
    const SearchCatalogHandles handles = create_search_catalog(sheets);
    std::uint64_t run = 0;
    for (auto _ : state) {
        // Using run for both indexes moves each edit to the next sheet and the next cell, and run
        // % 1024 stays in range because every sheet holds exactly 1,024 cells.
        CellDisplayEntry& cell = sheets[run % sheets.size()].cells[run % 1024];
        // The counter makes every new display text unique, so each update has one real change to
        // find.
        cell.display = "edited " + std::to_string(run++);
        update_search_entries(handles, sheets);
    }
}
BENCHMARK(BM_UpdateSearchEntriesOneCellChanged)->Unit(benchmark::kMillisecond);

void BM_UpdateSearchEntriesUnchanged(benchmark::State& state)
{
    const std::vector<SheetSnapshot> sheets = workbook_snapshots();
    const SearchCatalogHandles handles = create_search_catalog(sheets);
    for (auto _ : state) {
        // The sheets are never changed, so this measures an update that has nothing to change, to
        // set beside the one-cell update.
        update_search_entries(handles, sheets);
    }
}
BENCHMARK(BM_UpdateSearchEntriesUnchanged)->Unit(benchmark::kMillisecond);

void BM_CreateSearchCatalog(benchmark::State& state)
{
    const std::vector<SheetSnapshot> sheets = workbook_snapshots();
    for (auto _ : state) {
        // Building the whole catalog from scratch is timed here for comparison with the updates.
        benchmark::DoNotOptimize(create_search_catalog(sheets));
    }
}
BENCHMARK(BM_CreateSearchCatalog)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace zellix
