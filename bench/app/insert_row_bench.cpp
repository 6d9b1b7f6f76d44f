// InsertRow at the top of a 100,000-cell sheet (30,000 formulas, every 7th
// cell formatted), from the dispatch of the action to the refreshed caches
// of the active sheet, all threads' CPU counted. Each iteration starts from
// the same saved workbook, opened and refreshed outside the timing.

#include "app/zellix_app.hpp"
#include "bench/doc/formula_block.hpp"
#include "doc/sheet_list.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

namespace zellix {
namespace {

std::vector<std::uint8_t> saved_block(std::size_t count)
{
    automerge::Document doc;
    auto tx = *doc.transaction();
    const std::uint64_t index = bench::written(doc_append_sheet_named(tx, "Data"));
    bench::write_formula_block(tx, *doc_cells_map(tx, index), count);
    tx.commit();
    return doc.save();
}

void BM_InsertRowAtTopThenRefresh(benchmark::State& state)
{
    const std::vector<std::uint8_t> saved = saved_block(100000);
    double dispatch_seconds = 0;
    double refresh_seconds = 0;
    // The last run's workbook and application, freed outside the timing.
    std::unique_ptr<ZellixApp> app;
    automerge::Document doc;
    for (auto _ : state) {
        state.PauseTiming();
        app.reset();
        auto loaded = automerge::Document::load(saved);
        if (!loaded) {
            std::abort();
        }
        doc = std::move(*loaded);
        app = std::make_unique<ZellixApp>();
        app->persistence.workbook_open = true;
        refresh_after_change(*app, doc);
        const ZellixAction insert = ZellixAction::InsertRow{.sheet = 0, .sheet_id = sheet_id_at(app->view, 0), .at = 0};
        state.ResumeTiming();

        const auto t0 = std::chrono::steady_clock::now();
        if (!dispatch_action(app->dispatch_state, doc, insert).ok()) {
            std::abort();
        }
        const auto t1 = std::chrono::steady_clock::now();
        refresh_after_change(*app, doc);
        dispatch_seconds += std::chrono::duration<double>(t1 - t0).count();
        refresh_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t1).count();
        benchmark::DoNotOptimize(app->grid.values->size());
    }
    const auto runs = static_cast<double>(state.iterations());
    state.counters["dispatch_ms"] = 1000 * dispatch_seconds / runs;
    state.counters["refresh_ms"] = 1000 * refresh_seconds / runs;
}
BENCHMARK(BM_InsertRowAtTopThenRefresh)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Iterations(5);

} // namespace
} // namespace zellix
