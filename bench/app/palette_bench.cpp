// Opening the command palette on a workbook of 64 sheets with 1,000 charts
// and 1,000 comment threads: the command list, the resource tree, its
// flattening and one entry per action; again, and for the first time.

#include "annotated_workbook.hpp"
#include "app/palette_commands.hpp"

#include <benchmark/benchmark.h>

namespace zellix {
namespace {

void BM_OpenCommandPalette(benchmark::State& state)
{
    const auto open = annotated_workbook();
    for (auto _ : state) {
        open_command_palette(open->app->chrome, open->app->palette_sheets, open->app->view, open->app->grid,
                             open->doc);
        benchmark::DoNotOptimize(open->app->chrome.palette.entries().size());
    }
    state.counters["entries"] = static_cast<double>(open->app->chrome.palette.entries().size());
}
BENCHMARK(BM_OpenCommandPalette)->Unit(benchmark::kMillisecond);

// The first opening: a palette that has listed nothing yet, so no entry's
// storage is there to reuse and no sheet's resources are kept.
void BM_OpenCommandPaletteFirstTime(benchmark::State& state)
{
    const auto open = annotated_workbook();
    for (auto _ : state) {
        state.PauseTiming();
        open->app->chrome.palette = varo_ui::widget::command_palette::CommandPalette::commands();
        open->app->palette_sheets = {};
        state.ResumeTiming();
        open_command_palette(open->app->chrome, open->app->palette_sheets, open->app->view, open->app->grid,
                             open->doc);
        benchmark::DoNotOptimize(open->app->chrome.palette.entries().size());
    }
    state.counters["entries"] = static_cast<double>(open->app->chrome.palette.entries().size());
}
BENCHMARK(BM_OpenCommandPaletteFirstTime)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace zellix
