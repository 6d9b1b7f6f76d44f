// Closing the window over an open, unchanged 100,000-cell workbook (the
// start-up benchmark's file): the close step, then the application and the
// live document destroyed. Argument 0 leaves out the close step (the
// teardown alone), 1 runs it, so both show side by side. Nothing is written:
// the workbook did not change since it was opened.

#include "app/zellix_app.hpp"
#include "bench/app/saved_workbook_file.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <thread>

namespace zellix {
namespace {

void bench_close(benchmark::State& state)
{
    static const bool prepared = prepare_saved_workbook_file("zellix-close");
    if (!prepared) {
        state.SkipWithError("the anchor workloads are missing: set ZELLIX_ANCHOR_WORKLOADS");
        for (auto _ : state) {
        }
        return;
    }
    const bool close_step = state.range(0) != 0;
    std::size_t cells = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto app = std::make_unique<ZellixApp>();
        auto live = std::make_unique<automerge::Document>();
        while (!app->persistence.workbook_open) {
            app->poll(*live);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        app->poll(*live);
        cells = app->grid.values ? app->grid.values->size() : 0;
        state.ResumeTiming();
        if (close_step) {
            app->before_exit(*live);
        }
        app.reset();
        live.reset();
    }
    state.counters["cells"] = static_cast<double>(cells);
}

} // namespace
} // namespace zellix

BENCHMARK(zellix::bench_close)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Iterations(5);
