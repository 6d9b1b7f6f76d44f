// The sheet view's drawing and editing on a sheet of 100,000 cells (2,000
// rows of 25 numbers and 25 formulas over them) in a 1280x800 window:
// building the grid's scene alone, a whole frame of the window with its
// rasterizing, and a keystroke's round trip (typing into a cell read by
// formulas and pressing Enter: commit, dispatch, refresh, evaluation, then
// the frame drawn and rasterized).

#include "app/zellix_app.hpp"
#include "base/a1.hpp"
#include "bench/doc/document_writes.hpp"
#include "doc/sheet_cells.hpp"
#include "doc/sheet_list.hpp"
#include "grid/grid_paint.hpp"
#include "grid/grid_selection.hpp"
#include "varo_ui/frame.hpp"
#include "varo_ui/presence.hpp"
#include "varo_ui/theme.hpp"
#include "varo_ui_render/offscreen.hpp"
#include "varo_ui_render/pango_text.hpp"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace zellix {
namespace {

constexpr std::uint32_t rows = 2000;
constexpr std::uint32_t number_columns = 25;

struct Open {
    automerge::Document doc;
    std::unique_ptr<ZellixApp> app = std::make_unique<ZellixApp>();
    varo_ui::theme::Theme theme = varo_ui::theme::Theme::dark();
    varo_ui::text_render::TextRenderer text = varo_ui::text_render::make_text_renderer();
    varo_ui::presence::PresenceCtx presence = varo_ui::presence::PresenceCtx::empty();

    Open()
    {
        auto tx = *doc.transaction();
        const std::uint64_t index = bench::written(doc_append_sheet_named(tx, "Sheet1"));
        const automerge::ObjId map = *doc_cells_map(tx, index);
        for (std::uint32_t row = 0; row < rows; ++row) {
            const std::string r = std::to_string(row + 1);
            for (std::uint32_t col = 0; col < number_columns; ++col) {
                bench::written(set_cell_raw_in(tx, map, col, row, std::to_string(row * 31 + col * 7)));
                bench::written(set_cell_raw_in(tx, map, col + number_columns, row,
                                               "=" + column_letters(col) + r + "*2+" + column_letters(col) + "1"));
            }
        }
        tx.commit();
        app->persistence.workbook_open = true;
        refresh_after_change(*app, doc);
        frame(); // lays the window out and fits the columns once
    }

    varo_ui::scene::Scene frame()
    {
        varo_ui::scene::Scene scene;
        varo_ui::frame::compose(*app, varo_ui::frame::FrameInputs{{1280, 800}, 1, theme, text, presence, {}}, scene);
        return scene;
    }
};

Open& open_sheet()
{
    static Open open;
    return open;
}

void BM_PaintGrid(benchmark::State& state)
{
    Open& o = open_sheet();
    select_cell(o.app->grid, 3, 5);
    for (auto _ : state) {
        varo_ui::scene::Scene scene;
        paint_grid(o.app->grid, scene, {}, o.text, o.theme);
        benchmark::DoNotOptimize(scene.size());
    }
}
BENCHMARK(BM_PaintGrid)->Unit(benchmark::kMicrosecond);

void BM_FullFrame(benchmark::State& state)
{
    Open& o = open_sheet();
    varo_ui::offscreen::OffscreenRenderer renderer(1280, 800);
    for (auto _ : state) {
        renderer.render_resilient(o.frame(), o.theme.colors.canvas);
    }
}
BENCHMARK(BM_FullFrame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

varo_ui::events::KeyEvent key(varo_ui::events::Key which, std::string text = {})
{
    varo_ui::events::KeyEvent event;
    event.key = std::move(which);
    event.text = std::move(text);
    return event;
}

void BM_KeystrokeToFrame(benchmark::State& state)
{
    Open& o = open_sheet();
    varo_ui::offscreen::OffscreenRenderer renderer(1280, 800);
    std::uint64_t run = 0;
    for (auto _ : state) {
        select_cell(o.app->grid, 0, 0); // A1, read by 2,000 formulas
        const std::string digit = std::to_string(run++ % 10);
        o.app->handle_event(o.doc, key(varo_ui::events::Key::character(digit), digit), {}, 1);
        o.app->handle_event(o.doc, key(varo_ui::events::Key::named(varo_ui::events::NamedKey::enter)), {}, 1);
        renderer.render_resilient(o.frame(), o.theme.colors.canvas);
    }
}
BENCHMARK(BM_KeystrokeToFrame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

} // namespace
} // namespace zellix
BENCHMARK_MAIN();
