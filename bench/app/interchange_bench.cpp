// Imports and exports in the running application, end to end.
//
// Import: a file of 65,536 cells (the import limit: 256 rows of 256 cells,
// numbers with a text in every eighth column) from the chosen path to the
// sheet shown: the job started, the worker's reading and parsing, the
// result taken by the update, the cells typed and dispatched as one
// ImportSheets action, and the refresh that evaluates the new active sheet
// for the view. The XLSX and ODS files are this program's own exports of
// the same cells.
//
// Export: a sheet of 100,000 cells (1,000 rows: 50 columns of numbers and 50
// of formulas over them) from the start of the job (the snapshot read on the
// calling thread) to the file renamed onto its destination: evaluation,
// writing, the disk flush and the move.

#include "bench/app/import_at_the_limit.hpp"

#include "base/a1.hpp"

#include <benchmark/benchmark.h>

#include <time.h>

#include <filesystem>
#include <string>

namespace zellix {
namespace {

namespace fs = std::filesystem;

double thread_cpu_seconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void BM_ImportAtTheCellLimit(benchmark::State& state)
{
    const auto format = static_cast<SpreadsheetFormat>(state.range(0));
    const Folder folder;
    const fs::path path = import_file(folder, format);
    std::uint64_t imported = 0;
    // The worker's part alone (reading and parsing; CPU time), for the
    // counters.
    double worker_seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto open = open_workbook([](const auto&) {});
        const double worker_start = thread_cpu_seconds();
        (void)import_workbook(path, format);
        worker_seconds += thread_cpu_seconds() - worker_start;
        state.ResumeTiming();
        ZellixApp& app = *open->app;
        if (start_interchange_job(app.interchange, app.persistence.status_message, app.view, open->doc,
                                  InterchangeDirection::Import, format, path, std::nullopt)) {
            state.SkipWithError("the import did not start");
            break;
        }
        finish(*open);
        state.PauseTiming();
        if (!open->app->persistence.status_message.starts_with("Imported 65536 cells")) {
            state.SkipWithError(open->app->persistence.status_message.c_str());
            break;
        }
        imported = open->app->grid.raw_inputs->size();
        open.reset();
        state.ResumeTiming();
    }
    state.counters["cells"] = static_cast<double>(imported);
    state.counters["worker_ms"] = benchmark::Counter(worker_seconds * 1000, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ImportAtTheCellLimit)
    ->ArgName("format")
    ->Arg(static_cast<int>(SpreadsheetFormat::Csv))
    ->Arg(static_cast<int>(SpreadsheetFormat::Xlsx))
    ->Arg(static_cast<int>(SpreadsheetFormat::Ods))
    ->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_Export100000Cells(benchmark::State& state)
{
    const auto format = static_cast<SpreadsheetFormat>(state.range(0));
    const Folder folder;
    const auto open = open_workbook([](const auto& put) {
        for (std::uint32_t row = 0; row < 1000; ++row) {
            for (std::uint32_t col = 0; col < 50; ++col) {
                put(col, row, std::to_string(row * 50 + col));
                put(col + 50, row, "=" + format_a1(col, row) + "*2+1");
            }
        }
    });
    const fs::path destination = folder.path() / ("out." + std::string(spreadsheet_format_extension(format)));
    for (auto _ : state) {
        ZellixApp& app = *open->app;
        if (start_interchange_job(app.interchange, app.persistence.status_message, app.view, open->doc,
                                  InterchangeDirection::Export, format, destination, std::nullopt)) {
            state.SkipWithError("the export did not start");
            break;
        }
        finish(*open);
        if (!open->app->persistence.status_message.starts_with("Exported")) {
            state.SkipWithError(open->app->persistence.status_message.c_str());
            break;
        }
    }
    state.counters["bytes"] = static_cast<double>(fs::file_size(destination));
}
BENCHMARK(BM_Export100000Cells)
    ->ArgName("format")
    ->Arg(static_cast<int>(SpreadsheetFormat::Csv))
    ->Arg(static_cast<int>(SpreadsheetFormat::Xlsx))
    ->Arg(static_cast<int>(SpreadsheetFormat::Ods))
    ->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

} // namespace
} // namespace zellix
