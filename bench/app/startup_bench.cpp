// Start-up to the first frame that shows the workbook: a new application
// over a new live document loads a saved 100,000-cell workbook file (the
// mixed workload's first 100,000 cells), opens it, refreshes, and draws one
// 1280x800 frame rasterized off screen.

#include "app/zellix_app.hpp"
#include "bench/app/saved_workbook_file.hpp"
#include "varo_ui/frame.hpp"
#include "varo_ui/theme.hpp"
#include "varo_ui_render/offscreen.hpp"
#include "varo_ui_render/pango_text.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

namespace zellix {
namespace {

void bench_startup(benchmark::State& state)
{
    static const bool prepared = prepare_saved_workbook_file("zellix-startup");
    if (!prepared) {
        state.SkipWithError("the anchor workloads are missing: set ZELLIX_ANCHOR_WORKLOADS");
        for (auto _ : state) {
        }
        return;
    }
    const varo_ui::theme::Theme theme = varo_ui::theme::Theme::dark();
    const varo_ui::text_render::TextRenderer text = varo_ui::text_render::make_text_renderer();
    const varo_ui::presence::PresenceCtx presence;
    std::size_t values = 0;
    for (auto _ : state) {
        ZellixApp app;
        automerge::Document live;
        while (!app.persistence.workbook_open) {
            app.poll(live);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        varo_ui::scene::Scene scene;
        varo_ui::frame::compose(app, {{1280, 800}, 1.0f, theme, text, presence, {}}, scene);
        varo_ui::offscreen::OffscreenRenderer renderer(1280, 800);
        renderer.render_resilient(scene, theme.colors.canvas);
        values = app.grid.values->size();
        benchmark::DoNotOptimize(values);
    }
    state.counters["cells"] = static_cast<double>(values);
}

} // namespace
} // namespace zellix

BENCHMARK(zellix::bench_startup)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(5);
