// What the window's accessibility tree costs per frame over a sheet of
// 100,000 cells (10 columns by 10,000 rows, every other one a formula) in
// the 1280x800 window: the application's tree built from its caches, laid
// out flat for the bus, and the events between two frames (the second
// with one cell changed, as after an edit). Only the grid's visible window
// is announced, so the sheet's size does not enter. Process CPU time
// counts every thread.

#include "actions/fresh_uuid.hpp"
#include "app/zellix_app.hpp"
#include "bench/doc/document_writes.hpp"
#include "doc/sheet_cells.hpp"
#include "doc/sheet_list.hpp"
#include "varo_a11y_bus/access_snapshot.hpp"
#include "varo_a11y_bus/tree_events.hpp"
#include "varo_ui/frame.hpp"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace zellix {
namespace {

struct OpenSheet {
    automerge::Document doc;
    std::unique_ptr<ZellixApp> app = std::make_unique<ZellixApp>();
};

std::unique_ptr<OpenSheet> hundred_thousand_cells()
{
    auto open = std::make_unique<OpenSheet>();
    auto tx = *open->doc.transaction();
    const std::uint64_t sheet = bench::written(doc_add_sheet(tx, "Sheet1", fresh_uuid()));
    for (std::uint32_t row = 0; row < 10'000; ++row) {
        for (std::uint32_t col = 0; col < 10; ++col) {
            const std::string raw = col % 2 == 0 ? std::to_string(row * 10 + col)
                                                 : "=" + std::string(1, static_cast<char>('A' + col - 1))
                                                       + std::to_string(row + 1) + "*2";
            bench::written(doc_set_cell_raw(tx, sheet, col, row, raw));
        }
    }
    tx.commit();
    open->app->persistence.workbook_open = true;
    refresh_after_change(*open->app, open->doc);
    const varo_ui::theme::Theme theme = varo_ui::theme::Theme::dark();
    const varo_ui::text_render::TextRenderer text = varo_ui::text_render::TextRenderer::fixed_width();
    const varo_ui::presence::PresenceCtx presence = varo_ui::presence::PresenceCtx::empty();
    varo_ui::scene::Scene scene;
    varo_ui::frame::compose(*open->app, varo_ui::frame::FrameInputs{{1280, 800}, 1, theme, text, presence, {}}, scene);
    return open;
}

OpenSheet& open_sheet()
{
    static const std::unique_ptr<OpenSheet> open = hundred_thousand_cells();
    return *open;
}

void BM_AccessTreeBuild(benchmark::State& state)
{
    const ZellixApp& app = *open_sheet().app;
    for (auto _ : state) {
        benchmark::DoNotOptimize(app.build_access_tree());
    }
}
BENCHMARK(BM_AccessTreeBuild)->MeasureProcessCPUTime()->UseRealTime();

// One published frame as the window makes it once registered: the tree
// built and flattened, and the events since the frame before.
void BM_AccessTreePublishFrame(benchmark::State& state)
{
    OpenSheet& open = open_sheet();
    const auto before = varo_ui::a11y::bus::flatten(open.app->build_access_tree());
    auto tx = *open.doc.transaction();
    bench::written(doc_set_cell_raw(tx, 0, 0, 3, "12345"));
    tx.commit();
    refresh_after_change(*open.app, open.doc);
    for (auto _ : state) {
        const auto after = varo_ui::a11y::bus::flatten(open.app->build_access_tree());
        benchmark::DoNotOptimize(varo_ui::a11y::bus::tree_events(before, after));
    }
}
BENCHMARK(BM_AccessTreePublishFrame)->MeasureProcessCPUTime()->UseRealTime();

} // namespace
} // namespace zellix
