// One cell edited, from the dispatch of its action to the refreshed values
// of the active sheet, on the shared anchor workloads (chain, SUM windows,
// VLOOKUP into a 1,000-row table, mixed; generate them with the anchors'
// gen.mjs and point ZELLIX_ANCHOR_WORKLOADS at their folder) and on a
// workbook of 8 sheets of 100,000 cells each (the mixed workload's first
// 100,000 cells: 50,000 numbers and the 50,000 formulas over them). Each iteration applies the
// anchors' next edit of that workload (hf-edits.tsv) or its own.

#include "actions/action_builders.hpp"
#include "app/zellix_app.hpp"
#include "bench/doc/document_writes.hpp"
#include "doc/sheet_cells.hpp"
#include "doc/sheet_list.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zellix {
namespace {

struct Cell {
    std::uint32_t col = 0;
    std::uint32_t row = 0;
    std::string raw;
};

std::optional<std::string> anchor_folder()
{
    const char* folder = std::getenv("ZELLIX_ANCHOR_WORKLOADS");
    return folder != nullptr ? std::optional<std::string>(folder) : std::nullopt;
}

// "col row raw" lines.
std::vector<Cell> read_cells(const std::string& path)
{
    std::vector<Cell> cells;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t tab1 = line.find('\t');
        const std::size_t tab2 = line.find('\t', tab1 + 1);
        Cell cell;
        std::from_chars(line.data(), line.data() + tab1, cell.col);
        std::from_chars(line.data() + tab1 + 1, line.data() + tab2, cell.row);
        cell.raw = line.substr(tab2 + 1);
        cells.push_back(std::move(cell));
    }
    return cells;
}

// The anchors' edit of a workload: "name N run col row raw" lines.
std::vector<Cell> read_edits(const std::string& folder, const std::string& name)
{
    std::vector<Cell> edits;
    std::ifstream in(folder + "/hf-edits.tsv");
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::size_t start = 0;
        for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1) {
            fields.push_back(line.substr(start, tab - start));
        }
        fields.push_back(line.substr(start));
        if (fields.size() == 6 && fields[0] == name && fields[1] == "100000") {
            edits.push_back({static_cast<std::uint32_t>(std::stoul(fields[3])),
                             static_cast<std::uint32_t>(std::stoul(fields[4])), fields[5]});
        }
    }
    return edits;
}

struct OpenWorkbook {
    automerge::Document doc;
    std::unique_ptr<ZellixApp> app = std::make_unique<ZellixApp>();
};

// A workbook of `sheets` copies of the cells, opened and refreshed once.
std::unique_ptr<OpenWorkbook> open_workbook(const std::vector<Cell>& cells, int sheets)
{
    auto open = std::make_unique<OpenWorkbook>();
    for (int s = 0; s < sheets; ++s) {
        auto tx = *open->doc.transaction();
        const std::uint64_t index = bench::written(doc_append_sheet_named(tx, "Sheet" + std::to_string(s + 1)));
        const automerge::ObjId map = *doc_cells_map(tx, index);
        for (const Cell& cell : cells) {
            bench::written(set_cell_raw_in(tx, map, cell.col, cell.row, cell.raw));
        }
        tx.commit();
    }
    open->app->persistence.workbook_open = true;
    refresh_after_change(*open->app, open->doc);
    return open;
}

void bench_edit(benchmark::State& state, const std::string& name, int sheets)
{
    const auto folder = anchor_folder();
    std::vector<Cell> cells = folder ? read_cells(*folder + "/hf-" + name + "-100000.tsv") : std::vector<Cell>{};
    if (sheets > 1 && cells.size() > 100000) {
        cells.resize(100000);
    }
    if (cells.empty()) {
        state.SkipWithError("the anchor workloads are missing: generate them (node gen.mjs in a writable copy of "
                            "shared/anchors) and set ZELLIX_ANCHOR_WORKLOADS to their folder");
        for (auto _ : state) {
        }
        return;
    }
    std::vector<Cell> edits = read_edits(*folder, name);
    if (sheets > 1) {
        for (Cell& edit : edits) {
            edit.row /= 2; // inside the first 100,000 cells
        }
    }
    const auto open = open_workbook(cells, sheets);
    ZellixApp& app = *open->app;
    const std::string sheet_id = sheet_id_at(app.view, 0);
    // A warm-up edit, so that the first timed one finds what a running
    // application has (the formulas' dependents, the parse shapes).
    Cell edit = edits.empty() ? Cell{0, 0, "1"} : edits.front();
    (void)dispatch_action(app.dispatch_state, open->doc, make_set_cell_action(0, sheet_id, edit.col, edit.row, "0", std::nullopt));
    refresh_after_change(app, open->doc);
    std::uint64_t run = 0;
    double dispatch_seconds = 0;
    double refresh_seconds = 0;
    for (auto _ : state) {
        if (!edits.empty()) {
            edit = edits[run % edits.size()];
            edit.raw = std::to_string(static_cast<long long>(run % 2 == 0 ? 7 + run : -1 - static_cast<long long>(run)));
            if (name == "lookup") {
                edit.raw = "w" + std::to_string(run);
            }
        }
        ++run;
        const auto t0 = std::chrono::steady_clock::now();
        (void)dispatch_action(app.dispatch_state, open->doc,
                                         make_set_cell_action(0, sheet_id, edit.col, edit.row, edit.raw, std::nullopt));
        const auto t1 = std::chrono::steady_clock::now();
        refresh_after_change(app, open->doc);
        dispatch_seconds += std::chrono::duration<double>(t1 - t0).count();
        refresh_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t1).count();
        benchmark::DoNotOptimize(app.grid.values->size());
    }
    state.counters["cells"] = static_cast<double>(cells.size()) * sheets;
    // The two halves of an edit: the action applied, then the caches refreshed.
    state.counters["dispatch_ms"] = 1000 * dispatch_seconds / static_cast<double>(std::max<std::uint64_t>(run, 1));
    state.counters["refresh_ms"] = 1000 * refresh_seconds / static_cast<double>(std::max<std::uint64_t>(run, 1));
    double sum = 0;
    for (const CellValue& value : app.grid.values->values()) {
        if (value.is_number()) {
            sum += value.as_number();
        }
    }
    state.counters["number_sum"] = sum;
}

} // namespace
} // namespace zellix

using zellix::bench_edit;

BENCHMARK_CAPTURE(bench_edit, chain_100000, std::string("chain"), 1)
    ->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK_CAPTURE(bench_edit, windows_100000, std::string("windows"), 1)
    ->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK_CAPTURE(bench_edit, lookup_100000, std::string("lookup"), 1)
    ->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK_CAPTURE(bench_edit, mixed_100000, std::string("mixed"), 1)
    ->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK_CAPTURE(bench_edit, mixed_8_sheets_x_100000, std::string("mixed"), 8)
    ->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK_MAIN();
