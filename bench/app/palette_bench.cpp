// Opening the command palette on a workbook of 64 sheets with 1,000 charts
// and 1,000 comment threads: the command list, the resource tree, its
// flattening and one entry per action.

#include "annotated_workbook.hpp"
#include "app/palette_commands.hpp"

#include <benchmark/benchmark.h>

namespace zellix {
namespace {

void BM_OpenCommandPalette(benchmark::State& state)
{
    const auto open = annotated_workbook();
    for (auto _ : state) {
        open_command_palette(*open->app, open->doc);
        benchmark::DoNotOptimize(open->app->palette.entries().size());
    }
    state.counters["entries"] = static_cast<double>(open->app->palette.entries().size());
}
BENCHMARK(BM_OpenCommandPalette)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace zellix
