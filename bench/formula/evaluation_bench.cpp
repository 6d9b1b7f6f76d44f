// Whole-sheet evaluation on the shared anchor workloads (see
// anchor_workloads.hpp) at 100,000 and 1,000,000 rows.
//
// Each benchmark times evaluate_sheet_values over the sheet's cells (already
// in a SheetCells), counting the CPU of every thread; reports the CPU of one
// evaluation on fresh memory and how far it raises the peak resident memory
// (fresh_ms, peak_MiB: measured in a forked child, so nothing else is
// counted); and checks the values against the workload's sums
// (values_match = 1).

#include "bench/formula/anchor_workloads.hpp"

#include "formula/evaluator.hpp"

#include <algorithm>

namespace zellix {
namespace {

void bench_evaluation(benchmark::State& state, const bench::Workload& w)
{
    const SheetCells* cells = bench::workload_cells(w);
    if (cells == nullptr) {
        state.SkipWithError(bench::missing_workloads);
        for (auto _ : state) {
        }
        return;
    }
    SheetValues values;
    for (auto _ : state) {
        values = evaluate_sheet_values(*cells);
        benchmark::DoNotOptimize(values);
    }
    const bool matches = bench::values_match(w, values);
    const bench::FreshRun fresh = bench::fresh_run([] { return 0; },
        [&](int) {
            const SheetValues evaluated = evaluate_sheet_values(*cells);
            benchmark::DoNotOptimize(evaluated);
        });
    state.counters["cells"] = static_cast<double>(cells->size());
    state.counters["fresh_ms"] = fresh.cpu_ms;
    state.counters["peak_MiB"] = fresh.peak_growth_mib;
    state.counters["values_match"] = matches ? 1 : 0;
}

void register_benchmarks()
{
    for (const bench::Workload& w : bench::anchor_workloads) {
        std::string name = std::string("bench_evaluation/") + w.name;
        std::replace(name.begin(), name.end(), '-', '_');
        benchmark::RegisterBenchmark(name.c_str(), bench_evaluation, w)
            ->MeasureProcessCPUTime()
            ->Unit(benchmark::kMillisecond);
    }
}

const bool registered = (register_benchmarks(), true);

} // namespace
} // namespace zellix
