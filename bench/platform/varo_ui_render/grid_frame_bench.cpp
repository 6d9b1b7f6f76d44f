// A full 1280x800 frame of a spreadsheet grid: 30 columns by 50 rows of
// cell texts (1,500 runs, each in its cell's clip), grid lines, header
// bands with their labels and the clips around them. Scene building (with
// text measuring) and rasterizing are timed apart; "changing" rasterizes
// texts never seen before in every frame, as when scrolling to new cells.
// Scenes are built the way the running application builds a frame's:
// into a scene with room for the last frame's commands.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "varo_ui/app_runtime.hpp"
#include "varo_ui/scene.hpp"
#include "varo_ui/text_render.hpp"
#include "varo_ui/theme.hpp"
#include "varo_ui_render/offscreen.hpp"
#include "varo_ui_render/pango_text.hpp"

namespace {

using namespace varo_ui;

// 30 columns by 50 rows gives the 1,500 cell texts per frame, and header_w and header_h are the
// pixel sizes of the row-number band on the left and the column-label band on the top.
constexpr int columns = 30;
constexpr int rows = 50;
constexpr double header_w = 56;
constexpr double header_h = 28;

// Builds the column letters in base 26 with no zero digit: column 0 gives c = 1 and "A"; column 25
// gives c = 26 and "Z"; column 26 gives c = 27, first 'A' with c becoming 26 / 26 = 1, then
// another 'A', so "AA".
std::string column_label(int column)
{
    std::string label;
    // Each pass takes the lowest letter, and (c - 1) / 26 drops it, so letters are inserted at the
    // front.
    for (int c = column + 1; c > 0; c = (c - 1) / 26) {
        label.insert(label.begin(), static_cast<char>('A' + (c - 1) % 26));
    }
    return label;
}

// The headers and the right strip are drawn after the cell-area clip is popped, so they lie
// outside it and on top of the cells.
void grid_scene(scene::Scene& s, const text_render::TextRenderer& text, const theme::Theme& theme, int seed)
{
    const theme::ThemeColors& c = theme.colors;
    // The 16-pixel strip on the right and at the bottom is left out of the cells, so cell_w =
    // (1280 - 56 - 16) / 30 ≈ 40.27 and cell_h = (800 - 28 - 16) / 50 = 15.12.
    const double cell_w = (1280 - header_w - 16) / columns;
    const double cell_h = (800 - header_h - 16) / rows;
    const double size = 10;
    const Transform t;
    s.fill(t, c.canvas, Rect{0, 0, 1280, 800});
    // Keeps every cell text and grid line out of the header bands and the strip; it is popped
    // after the selection outline.
    s.push_clip(t, Rect{header_w, header_h, 1280 - 16, 800 - 16});
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const double x0 = header_w + column * cell_w;
            const double y0 = header_h + row * cell_h;
            // Gives (row + 1) * 1000 + column * 37 + seed, so row 0, column 2, seed 0 gives
            // "1074"; another seed gives texts not drawn before.
            const std::string value = std::to_string((row + 1) * 1000 + column * 37 + seed);
            // Inset by one pixel left and right so texts stay off the grid lines; each push is
            // matched by the pop_layer after the draw, which keeps the layer stack balanced.
            s.push_clip(t, Rect{x0 + 1, y0, x0 + cell_w - 1, y0 + cell_h});
            const double w = text.measure(value, size);
            // Right-aligned with 4 pixels of padding and centred vertically by (cell_h - size) /
            // 2, so measuring is part of the timed scene build.
            text.draw_text(s, value, size, c.text, t, {x0 + cell_w - 4 - w, y0 + (cell_h - size) / 2});
            s.pop_layer();
        }
    }
    const scene::Stroke line = scene::Stroke::of_width(1);
    for (int column = 0; column <= columns; ++column) {
        // Rounding and then adding 0.5 centres the 1-pixel line on one pixel column: column 1
        // gives 56 + 40.27 → 96 → 96.5.
        const double x = std::round(header_w + column * cell_w) + 0.5;
        s.stroke(line, t, c.border.with_alpha_factor(0.5f), scene::Line{{x, header_h}, {x, 800 - 16}});
    }
    for (int row = 0; row <= rows; ++row) {
        const double y = std::round(header_h + row * cell_h) + 0.5;
        s.stroke(line, t, c.border.with_alpha_factor(0.5f), scene::Line{{header_w, y}, {1280 - 16, y}});
    }
    // A 2-pixel accent outline around the first cell.
    s.stroke(scene::Stroke::of_width(2), t, c.accent, Rect{header_w, header_h, header_w + cell_w, header_h + cell_h});
    // Pops the cell-area clip pushed before the cell loop.
    s.pop_layer();
    s.fill(t, c.header, Rect{0, 0, 1280, header_h});
    for (int column = 0; column < columns; ++column) {
        const std::string label = column_label(column);
        const double x0 = header_w + column * cell_w;
        const double w = text.measure(label, theme.text.small);
        // Each label is centred in its column and in the header band.
        text.draw_text(s, label, theme.text.small, c.muted_text, t, {x0 + (cell_w - w) / 2, (header_h - theme.text.small) / 2});
    }
    s.fill(t, c.header, Rect{0, header_h, header_w, 800});
    for (int row = 0; row < rows; ++row) {
        // Row labels also add the seed, so a changing frame gives new header texts too; they are
        // centred on x = 28, half of header_w.
        const std::string label = std::to_string(row + 1 + seed);
        const double w = text.measure(label, theme.text.small);
        text.draw_text(s, label, theme.text.small, c.muted_text, t,
                       {28 - w / 2, header_h + row * cell_h + (cell_h - theme.text.small) / 2});
    }
    s.fill(t, c.header, Rect{1280 - 16, header_h, 1280, 800});
    // A rounded bar 12 pixels wide with radius 4 in the right strip.
    s.fill(t, c.control, scene::RoundedRect{Rect{1280 - 14, header_h + 2, 1280 - 2, 300}, 4});
}

// Builds a fresh scene, for the benchmarks that build once or outside the timing.
scene::Scene grid_scene(const text_render::TextRenderer& text, const theme::Theme& theme, int seed)
{
    scene::Scene s;
    grid_scene(s, text, theme, seed);
    return s;
}

void pin_fonts()
{
    // Run from the build folder or anywhere: ZELLIX_SOURCE_DIR holds the tests' fontconfig file.
    ::setenv("FONTCONFIG_FILE", ZELLIX_SOURCE_DIR "/tests/platform/fonts/fonts.conf", 0);
}

void BM_BuildGridScene(benchmark::State& state)
{
    pin_fonts();
    const text_render::TextRenderer text = text_render::make_text_renderer();
    const theme::Theme theme = theme::Theme::dark();
    std::size_t last_commands = 0;
    for (auto _ : state) {
        scene::Scene s;
        // Reserves the last frame's count plus an eighth, so 4,000 commands would give room for
        // 4,500; the first iteration reserves nothing.
        s.reserve(last_commands + last_commands / 8);
        grid_scene(s, text, theme, 0);
        last_commands = s.size();
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_BuildGridScene)->Unit(benchmark::kMillisecond);

// The grid drawn by an application through the running application's frame.
class GridApp : public app::Application {
public:
    // Draws into the context's scene with its text renderer and theme, so the frame goes through
    // the application's own drawing path.
    void draw(app::DrawContext& context) override { grid_scene(context.scene, context.text, context.theme, 0); }
};

void BM_DrawGridFrame(benchmark::State& state)
{
    pin_fonts();
    // An empty document, so the installed GridApp is the only thing drawn.
    app::App app("org.example.grid", automerge::Document{});
    app.set_text_renderer(text_render::make_text_renderer());
    app.install(std::make_unique<GridApp>());
    for (auto _ : state) {
        benchmark::DoNotOptimize(app.draw_frame());
    }
}
BENCHMARK(BM_DrawGridFrame)->Unit(benchmark::kMillisecond);

// Texts never measured before: what a frame of newly scrolled-in cells
// pays for shaping.
void BM_MeasureNewTexts(benchmark::State& state)
{
    pin_fonts();
    const text_render::TextRenderer text = text_render::make_text_renderer();
    // Counts up across all iterations, so each measured text is one never measured before in the
    // run.
    int next = 1'000'000;
    for (auto _ : state) {
        double total = 0;
        for (int i = 0; i < columns * rows; ++i) {
            total += text.measure(std::to_string(next++), 10);
        }
        benchmark::DoNotOptimize(total);
    }
    // 1,500 texts per iteration, so the report gives a rate per text.
    state.SetItemsProcessed(state.iterations() * columns * rows);
}
BENCHMARK(BM_MeasureNewTexts)->Unit(benchmark::kMillisecond);

void BM_RasterizeGridScene(benchmark::State& state)
{
    pin_fonts();
    const text_render::TextRenderer text = text_render::make_text_renderer();
    // Built once outside the loop, so only rasterizing is timed.
    const scene::Scene s = grid_scene(text, theme::Theme::dark(), 0);
    offscreen::OffscreenRenderer renderer(1280, 800);
    for (auto _ : state) {
        benchmark::DoNotOptimize(renderer.render_resilient(s));
    }
    // Records 1,500 text runs per frame next to the timing.
    state.counters["runs"] = static_cast<double>(columns * rows);
}
BENCHMARK(BM_RasterizeGridScene)->Unit(benchmark::kMillisecond);

void BM_RasterizeChangingGridScene(benchmark::State& state)
{
    pin_fonts();
    const text_render::TextRenderer text = text_render::make_text_renderer();
    offscreen::OffscreenRenderer renderer(1280, 800);
    int seed = 1;
    for (auto _ : state) {
        state.PauseTiming();
        // Cell values span seed + 1,000 to seed + 51,073, so steps of 100,000 keep each frame's
        // texts apart from every earlier frame's; the build is paused out of the timing.
        const scene::Scene s = grid_scene(text, theme::Theme::dark(), seed * 100'000);
        ++seed;
        state.ResumeTiming();
        benchmark::DoNotOptimize(renderer.render_resilient(s));
    }
}
BENCHMARK(BM_RasterizeChangingGridScene)->Unit(benchmark::kMillisecond);

} // namespace
BENCHMARK_MAIN();
