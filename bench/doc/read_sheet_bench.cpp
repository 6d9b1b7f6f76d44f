// doc_read_sheet over the anchor workload's sheet: N cells in a block 100
// columns wide, a third formulas, a third numbers, a third words, each a
// cell map with a "raw" text, read back from a saved and loaded document.

#include "document_writes.hpp"

#include "base/a1.hpp"
#include "doc/sheet_cells.hpp"
#include "doc/sheet_list.hpp"
#include "doc/workbook_schema.hpp"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <string>
#include <utility>

namespace zellix {
namespace {

using bench::written;

constexpr std::uint32_t block_width = 100;
constexpr std::array<const char*, 16> words = {"alpha", "bravo", "charlie", "delta",  "echo",     "foxtrot",
                                               "golf",  "hotel", "india",   "juliett", "kilo",    "lima",
                                               "mike",  "november", "oscar", "papa"};

std::string anchor_raw(std::uint64_t i, std::uint32_t col, std::uint32_t row)
{
    switch (i % 3) {
    case 0:
        return "=" + column_letters(col) + std::to_string(row + 2) + "+1";
    case 1: {
        std::string cents = std::to_string(i % 100);
        if (cents.size() < 2) {
            cents.insert(0, "0");
        }
        return std::to_string((i * 7919) % 100003) + "." + cents;
    }
    default:
        return words[i % 16];
    }
}

automerge::Document anchor_document(std::uint64_t cells)
{
    automerge::Document built;
    auto tx = built.transaction();
    if (!tx) {
        std::abort();
    }
    const std::uint64_t sheet = written(doc_append_sheet_named(*tx, "Sheet1"));
    const automerge::ObjId cells_map = *doc_cells_map(*tx, sheet);
    for (std::uint64_t i = 0; i < cells; ++i) {
        const auto col = static_cast<std::uint32_t>(i % block_width);
        const auto row = static_cast<std::uint32_t>(i / block_width);
        written(set_cell_raw_in(*tx, cells_map, col, row, anchor_raw(i, col, row)));
    }
    (void)tx->commit();
    auto loaded = automerge::Document::load(built.save());
    if (!loaded) {
        std::abort();
    }
    return std::move(*loaded);
}

// The cells map of the document's first sheet.
automerge::ObjId first_cells_map(automerge::Document& doc)
{
    auto tx = doc.transaction();
    const automerge::ObjId cells = *doc_cells_map(*tx, 0);
    (void)tx->commit();
    return cells;
}

void BM_DocReadSheet(benchmark::State& state)
{
    const auto cells = static_cast<std::uint64_t>(state.range(0));
    automerge::Document doc = anchor_document(cells);
    for (auto _ : state) {
        auto tx = doc.transaction();
        SheetContents contents = doc_read_sheet(*tx, 0, 0);
        if (contents.raw.size() != cells) {
            state.SkipWithError("wrong cell count");
        }
        benchmark::DoNotOptimize(contents);
        (void)tx->commit();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * cells));
}
BENCHMARK(BM_DocReadSheet)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The floor the store sets: one visit of every cell map and its fields,
// with nothing kept.
void BM_StoreVisitCells(benchmark::State& state)
{
    automerge::Document doc = anchor_document(static_cast<std::uint64_t>(state.range(0)));
    const automerge::ObjId cells = first_cells_map(doc);
    for (auto _ : state) {
        std::size_t n = 0;
        doc.for_each_entry(cells, [&](std::string_view, const automerge::ValueEntry& v) {
            doc.for_each_entry(v.value.object()->id,
                               [&](std::string_view, const automerge::ValueEntry& w) { n += w.value.str() != nullptr; });
        });
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_StoreVisitCells)->Arg(100000)->Unit(benchmark::kMillisecond);

// The same visit with values read in place.
void BM_StoreVisitCellViews(benchmark::State& state)
{
    automerge::Document doc = anchor_document(static_cast<std::uint64_t>(state.range(0)));
    const automerge::ObjId cells = first_cells_map(doc);
    for (auto _ : state) {
        std::size_t n = 0;
        doc.visit_entries(cells, [&](std::string_view, const automerge::ValueView& v) {
            doc.visit_entries(v, [&](std::string_view, const automerge::ValueView& w) { n += w.str().has_value(); });
        });
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_StoreVisitCellViews)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace zellix

// BENCHMARK_MAIN is in persistence_bench.cpp, the folder's one benchmark program.
