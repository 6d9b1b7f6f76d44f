#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

#include "doc/persistence_state.hpp"
#include "doc/persistence_workers.hpp"
#include "doc/workbook_file.hpp"

// A save of a 100,000-cell workbook. The platform's thread is held only by
// start_workbook_save (a fork, a channel and a thread start); the worker
// serialises the fork, writes and flushes it and renames it into place.
// The first edit of the live document while the worker holds the fork pays
// for the copy-on-write split of the shared state, also on the platform's
// thread, and is measured too.
namespace zellix {
namespace {

namespace fs = std::filesystem;

// A fresh data folder that XDG_DATA_HOME points at for the process.
const fs::path& data_folder()
{
    static const fs::path folder = [] {
        std::string pattern = (fs::temp_directory_path() / "zellix_persistence_bench.XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        ::setenv("XDG_DATA_HOME", pattern.c_str(), 1);
        return fs::path(pattern);
    }();
    return folder;
}

using automerge::ObjId;
using automerge::ObjType;

constexpr int cell_count = 100'000;
constexpr int cells_per_change = 1'000;

// One sheet of 100,000 cells laid out as the workbook schema stores them,
// written in changes of 1,000 cells: 200 columns by 500 rows of numbers,
// texts and formulas.
automerge::Document workbook_of_cells()
{
    automerge::Document doc;
    ObjId cells;
    {
        auto tx = doc.transaction();
        const ObjId wb = tx->put_object(ObjId::root(), "wb", ObjType::map).value();
        const ObjId sheets = tx->put_object(wb, "sheets", ObjType::list).value();
        const ObjId sheet = tx->insert_object(sheets, 0, ObjType::map).value();
        (void)tx->put(sheet, "name", std::string("Sheet1"));
        cells = tx->put_object(sheet, "cells", ObjType::map).value();
        (void)tx->commit();
    }
    for (int first = 0; first < cell_count; first += cells_per_change) {
        auto tx = doc.transaction();
        for (int i = first; i < first + cells_per_change; ++i) {
            const int col = i % 200;
            const int row = i / 200;
            const std::string key = std::to_string(col) + "," + std::to_string(row);
            const ObjId cell = tx->put_object(cells, key, ObjType::map).value();
            std::string raw;
            switch (i % 3) {
            case 0: raw = std::to_string(i * 7 % 10007); break;
            case 1: raw = "item " + std::to_string(i); break;
            default: raw = "=A" + std::to_string(row + 1) + "*2"; break;
            }
            (void)tx->put(cell, "raw", std::move(raw));
        }
        (void)tx->commit();
    }
    return doc;
}

const automerge::Document& shared_workbook()
{
    static const automerge::Document doc = workbook_of_cells();
    return doc;
}

void bm_start_workbook_save_on_platform_thread(benchmark::State& state)
{
    const automerge::Document& doc = shared_workbook();
    data_folder();
    for (auto _ : state) {
        PersistenceState app;
        app.workbook_open = true;
        start_workbook_save(app, doc);
        state.PauseTiming();
        auto reply = app.persistence_receiver->receive();
        if (!reply || !std::holds_alternative<WorkbookSaved>(std::get<WorkbookSaveReply>(*reply).outcome)) {
            state.SkipWithError("save failed");
        }
        state.ResumeTiming();
    }
}
// Few iterations: each one waits, untimed, for the whole save to finish.
BENCHMARK(bm_start_workbook_save_on_platform_thread)->Iterations(30)->Unit(benchmark::kMicrosecond);

void bm_fork_only(benchmark::State& state)
{
    const automerge::Document& doc = shared_workbook();
    for (auto _ : state) {
        automerge::Document fork = doc.fork();
        benchmark::DoNotOptimize(fork);
    }
}
BENCHMARK(bm_fork_only)->Unit(benchmark::kMicrosecond);

void bm_worker_whole_save(benchmark::State& state)
{
    const automerge::Document& doc = shared_workbook();
    const fs::path path = data_folder() / "varo" / "zellix" / workbook_file_name;
    std::uint64_t generation = 0;
    for (auto _ : state) {
        auto [sender, receiver] = platform_threads::channel<PersistenceResult>();
        run_workbook_save(std::move(sender), doc.fork(), doc.heads(), path, ++generation);
        auto reply = receiver.try_receive();
        if (!reply.value || !std::holds_alternative<WorkbookSaved>(std::get<WorkbookSaveReply>(*reply.value).outcome)) {
            state.SkipWithError("save failed");
        }
    }
    state.counters["file_bytes"] = static_cast<double>(fs::file_size(path));
}
BENCHMARK(bm_worker_whole_save)->Unit(benchmark::kMillisecond);

void bm_worker_serialise_only(benchmark::State& state)
{
    const automerge::Document& doc = shared_workbook();
    for (auto _ : state) {
        auto bytes = doc.save();
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(bm_worker_serialise_only)->Unit(benchmark::kMillisecond);

// One cell edit on the live document while a save's fork is alive (the
// first edit after a save started), and without one.
void bm_first_edit_while_fork_alive(benchmark::State& state)
{
    const bool fork_alive = state.range(0) != 0;
    automerge::Document live = shared_workbook().fork();
    const ObjId cells = [&] {
        const ObjId wb = live.get(ObjId::root(), "wb")->value.object_of(ObjType::map).value();
        const ObjId sheets = live.get(wb, "sheets")->value.object_of(ObjType::list).value();
        const ObjId sheet = live.get(sheets, std::uint64_t{0})->value.object_of(ObjType::map).value();
        return live.get(sheet, "cells")->value.object_of(ObjType::map).value();
    }();
    std::int64_t n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::optional<automerge::Document> fork;
        if (fork_alive) {
            fork.emplace(live.fork());
        }
        state.ResumeTiming();
        auto tx = live.transaction();
        (void)tx->put(cells, "0,0", ++n);
        (void)tx->commit();
        state.PauseTiming();
        fork.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(bm_first_edit_while_fork_alive)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace zellix

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(zellix::data_folder(), ignored);
    return 0;
}
