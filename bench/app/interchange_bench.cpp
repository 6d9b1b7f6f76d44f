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

#include "actions/action_builders.hpp"
#include "app/interchange_steps.hpp"
#include "app/zellix_app.hpp"
#include "base/a1.hpp"
#include "doc/sheet_cells.hpp"
#include "doc/sheet_list.hpp"
#include "interchange/csv_writer.hpp"
#include "interchange/ods_export.hpp"
#include "interchange/xlsx_export.hpp"

#include <benchmark/benchmark.h>

#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace zellix {
namespace {

namespace fs = std::filesystem;

struct OpenWorkbook {
    automerge::Document doc;
    std::unique_ptr<ZellixApp> app = std::make_unique<ZellixApp>();
};

// A workbook of one sheet holding `cells` (col, row, raw), opened and refreshed.
template <typename Cells>
std::unique_ptr<OpenWorkbook> open_workbook(const Cells& cells)
{
    auto open = std::make_unique<OpenWorkbook>();
    auto tx = *open->doc.transaction();
    const std::uint64_t index = doc_append_sheet_named(tx, "Sheet1").value();
    const automerge::ObjId map = *doc_cells_map(tx, index);
    cells([&](std::uint32_t col, std::uint32_t row, const std::string& raw) {
        (void)set_cell_raw_in(tx, map, col, row, raw);
    });
    tx.commit();
    open->app->persistence.workbook_open = true;
    refresh_after_change(*open->app, open->doc);
    return open;
}

// Runs the update once the worker has ended, as the window's loop does
// after its wait: the main thread sleeps while the worker reads, so the
// process's CPU counts the reading once.
void finish(OpenWorkbook& open)
{
    open.app->interchange.thread.join();
    while (open.app->interchange.receiver) {
        poll_interchange(*open.app, open.doc);
    }
}

double thread_cpu_seconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

class Folder {
public:
    Folder()
    {
        std::string pattern = (fs::temp_directory_path() / "zellix-interchange-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        }
    }
    ~Folder()
    {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// The file to import, written once.
fs::path import_file(const Folder& folder, SpreadsheetFormat format)
{
    const fs::path path = folder.path() / ("limit." + std::string(spreadsheet_format_extension(format)));
    if (fs::exists(path)) {
        return path;
    }
    SheetTable table("limit", 256, 256);
    for (std::uint32_t row = 0; row < 256; ++row) {
        for (std::uint32_t col = 0; col < 256; ++col) {
            std::string text = col % 8 == 7 ? "item " + std::to_string(row) : std::to_string(row * 256 + col) + ".5";
            table.put_cell(col, row, TableCell{std::move(text), std::nullopt, NumberFormat::general()});
        }
    }
    switch (format) {
    case SpreadsheetFormat::Csv:
        std::ofstream(path) << "";
        (void)write_csv_file(table, path);
        break;
    case SpreadsheetFormat::Xlsx:
        (void)export_xlsx(path, std::span(&table, 1));
        break;
    case SpreadsheetFormat::Ods:
        (void)export_ods(path, std::span(&table, 1));
        break;
    }
    return path;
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
        if (start_interchange_job(*open->app, open->doc, InterchangeDirection::Import, format, path, std::nullopt)) {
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
        if (start_interchange_job(*open->app, open->doc, InterchangeDirection::Export, format, destination,
                                  std::nullopt)) {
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
