// Taking a sheet as read into the sheet recalculation, as opening a
// workbook or switching sheets does: the raw texts and formats are kept,
// display formats inferred, the sheet evaluated whole and its formulas'
// references indexed for later edits. On the shared anchor workloads (see
// bench/formula/anchor_workloads.hpp) at 100,000 and 1,000,000 rows.
//
// Counts the CPU of every thread; the copy of the contents handed in is not
// counted. fresh_ms and peak_MiB are one load on fresh memory in a forked
// child; values_match = 1 when the values give the workload's sums.

#include "bench/formula/anchor_workloads.hpp"

#include "recalc/sheet_recalc.hpp"

#include <algorithm>

namespace zellix {
namespace {

void bench_sheet_load(benchmark::State& state, const bench::Workload& w)
{
    const SheetCells* cells = bench::workload_cells(w);
    if (cells == nullptr) {
        state.SkipWithError(bench::missing_workloads);
        for (auto _ : state) {
        }
        return;
    }
    const auto contents = [&] { return SheetContents{"Sheet1", *cells, {}}; };
    bool matches = true;
    for (auto _ : state) {
        state.PauseTiming();
        SheetContents handed = contents();
        auto recalc = std::make_unique<SheetRecalc>();
        state.ResumeTiming();
        recalc->load(std::move(handed));
        state.PauseTiming();
        matches = bench::values_match(w, *recalc->values());
        recalc.reset();
        state.ResumeTiming();
    }
    const bench::FreshRun fresh = bench::fresh_run(contents, [](SheetContents& handed) {
        SheetRecalc recalc;
        recalc.load(std::move(handed));
        benchmark::DoNotOptimize(recalc);
    });
    state.counters["cells"] = static_cast<double>(cells->size());
    state.counters["fresh_ms"] = fresh.cpu_ms;
    state.counters["peak_MiB"] = fresh.peak_growth_mib;
    state.counters["values_match"] = matches ? 1 : 0;
}

void register_benchmarks()
{
    for (const bench::Workload& w : bench::anchor_workloads) {
        std::string name = std::string("bench_sheet_load/") + w.name;
        std::replace(name.begin(), name.end(), '-', '_');
        benchmark::RegisterBenchmark(name.c_str(), bench_sheet_load, w)
            ->MeasureProcessCPUTime()
            ->Unit(benchmark::kMillisecond);
    }
}

const bool registered = (register_benchmarks(), true);

} // namespace
} // namespace zellix

BENCHMARK_MAIN();
