// Opening the command palette on a workbook of 64 sheets with 1,000 charts
// and 1,000 comment threads: the command list, the resource tree, its
// flattening and one entry per action; again, for the first time, and
// after an edit of a cell. The CPU time is the whole process's.

#include "annotated_workbook.hpp"
#include "app/palette_commands.hpp"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

namespace zellix {
namespace {

// Opens the palette once per iteration; `prepare` (untimed) first sets the
// workbook up for the opening when one is given.
template <typename Prepare = std::nullptr_t>
void open_each_iteration(benchmark::State& state, Prepare prepare = nullptr)
{
    const auto open = annotated_workbook();
    for (auto _ : state) {
        if constexpr (!std::is_null_pointer_v<Prepare>) {
            state.PauseTiming();
            prepare(*open);
            state.ResumeTiming();
        }
        open_command_palette(open->app->chrome, open->app->view, open->app->grid, open->doc);
        benchmark::DoNotOptimize(open->app->chrome.palette.entries().size());
    }
    state.counters["entries"] = static_cast<double>(open->app->chrome.palette.entries().size());
}

void BM_OpenCommandPalette(benchmark::State& state)
{
    open_each_iteration(state);
}
BENCHMARK(BM_OpenCommandPalette)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// The first opening: a palette that has listed nothing yet, so no entry's
// storage is there to reuse.
void BM_OpenCommandPaletteFirstTime(benchmark::State& state)
{
    open_each_iteration(state, [](AnnotatedWorkbook& open) {
        open.app->chrome.palette = varo_ui::widget::command_palette::CommandPalette::commands();
    });
}
BENCHMARK(BM_OpenCommandPaletteFirstTime)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// Opening after an edit of one cell: the document's heads have moved since
// the last opening, while the sheets, charts and threads are as they were.
void BM_OpenCommandPaletteAfterACellEdit(benchmark::State& state)
{
    std::uint32_t edits = 0;
    open_each_iteration(state, [&](AnnotatedWorkbook& open) {
        auto tx = *open.doc.transaction();
        bench::written(doc_set_cell_raw(tx, 0, 9, 9, std::to_string(++edits)));
        tx.commit();
        refresh_after_change(*open.app, open.doc);
    });
}
BENCHMARK(BM_OpenCommandPaletteAfterACellEdit)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

} // namespace
} // namespace zellix
