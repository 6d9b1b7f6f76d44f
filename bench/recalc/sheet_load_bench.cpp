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

#include <memory>

namespace zellix {
namespace {

void bench_sheet_load(benchmark::State& state, const SheetCells& cells, const bench::Workload& w)
{
    const auto contents = [&] { return SheetContents{"Sheet1", cells, {}}; };
    bool matches = true;
    long faults = 0;
    for (auto _ : state) {
        state.PauseTiming();
        SheetContents handed = contents();
        auto recalc = std::make_unique<SheetRecalc>();
        state.ResumeTiming();
        const long faults_before = bench::page_faults();
        recalc->load(std::move(handed));
        faults += bench::page_faults() - faults_before;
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
    bench::report_workload(state, cells, fresh, matches, faults);
}

const bool registered = (bench::register_workload_benchmarks("bench_sheet_load", bench_sheet_load), true);

} // namespace
} // namespace zellix

BENCHMARK_MAIN();
