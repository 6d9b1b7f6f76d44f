// Start-up to the first frame that shows the workbook: a new application
// over a new live document loads a saved 100,000-cell workbook file (the
// mixed workload's first 100,000 cells), opens it, refreshes, and draws one
// 1280x800 frame rasterized off screen.

#include "app/zellix_app.hpp"
#include "bench/doc/document_writes.hpp"
#include "doc/sheet_cells.hpp"
#include "doc/sheet_list.hpp"
#include "doc/workbook_file.hpp"
#include "varo_ui/frame.hpp"
#include "varo_ui/theme.hpp"
#include "varo_ui_render/offscreen.hpp"
#include "varo_ui_render/pango_text.hpp"

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <chrono>
#include <thread>

namespace zellix {
namespace {

namespace fs = std::filesystem;

// Writes the workbook file under a private XDG_DATA_HOME; false when the
// anchor workloads are missing.
bool prepare_workbook_file()
{
    const char* folder = std::getenv("ZELLIX_ANCHOR_WORKLOADS");
    if (folder == nullptr) {
        return false;
    }
    std::ifstream in(std::string(folder) + "/hf-mixed-100000.tsv");
    if (!in) {
        return false;
    }
    std::string base = (fs::temp_directory_path() / "zellix-startup-XXXXXX").string();
    if (::mkdtemp(base.data()) == nullptr) {
        return false;
    }
    ::setenv("XDG_DATA_HOME", base.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", base.c_str(), 1);
    automerge::Document doc;
    {
        auto tx = *doc.transaction();
        const std::uint64_t sheet = bench::written(doc_append_sheet_named(tx, "Sheet1"));
        const automerge::ObjId cells = *doc_cells_map(tx, sheet);
        std::string line;
        for (int n = 0; n < 100000 && std::getline(in, line); ++n) {
            const std::size_t tab1 = line.find('\t');
            const std::size_t tab2 = line.find('\t', tab1 + 1);
            bench::written(set_cell_raw_in(tx, cells, static_cast<std::uint32_t>(std::stoul(line.substr(0, tab1))),
                            static_cast<std::uint32_t>(std::stoul(line.substr(tab1 + 1, tab2 - tab1 - 1))),
                            line.substr(tab2 + 1)));
        }
        tx.commit();
    }
    // The structure the first refresh puts in place, so that opening the
    // file writes nothing.
    ZellixApp app;
    app.workbook_open = true;
    refresh_after_change(app, doc);
    const fs::path path = *workbook_store_path();
    fs::create_directories(path.parent_path());
    const std::vector<std::uint8_t> bytes = doc.save();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return true;
}

void bench_startup(benchmark::State& state)
{
    static const bool prepared = prepare_workbook_file();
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
        while (!app.workbook_open) {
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
