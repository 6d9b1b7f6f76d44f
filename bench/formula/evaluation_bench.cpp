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

namespace zellix {
namespace {

void bench_evaluation(benchmark::State& state, const SheetCells& cells, const bench::Workload& w)
{
    SheetValues values;
    const long faults_before = bench::page_faults();
    for (auto _ : state) {
        values = evaluate_sheet_values(cells);
        benchmark::DoNotOptimize(values);
    }
    const long faults = bench::page_faults() - faults_before;
    const bool matches = bench::values_match(w, values);
    const bench::FreshRun fresh = bench::fresh_run([] { return 0; },
        [&](int) {
            const SheetValues evaluated = evaluate_sheet_values(cells);
            benchmark::DoNotOptimize(evaluated);
        });
    bench::report_workload(state, cells, fresh, matches, faults);
}

const bool registered = (bench::register_workload_benchmarks("bench_evaluation", bench_evaluation), true);

} // namespace
} // namespace zellix
