// The resource tree and the resolution of one id on a workbook of 64 sheets
// of 64 cells each, with 1,000 charts and 1,000 comment threads spread over
// the sheets.

#include "annotated_workbook.hpp"
#include "app/resource_listing.hpp"
#include "doc/charts.hpp"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace zellix {
namespace {

void BM_CollectResources(benchmark::State& state)
{
    // The workbook is built once, before the timed loop, so only the collection is measured.
    const auto open = annotated_workbook();
    for (auto _ : state) {
        benchmark::DoNotOptimize(collect_resources(open->app->view, open->app->grid, open->doc));
    }
}
BENCHMARK(BM_CollectResources)->Unit(benchmark::kMillisecond);

void BM_ResolveCellId(benchmark::State& state)
{
    const auto open = annotated_workbook();
    // Sheet 40 is one of the sheets holding 15 charts and 15 threads.
    const std::string id = "zellix.cell:" + sheet_id_at(open->app->view, 40) + ":5:7";
    for (auto _ : state) {
        benchmark::DoNotOptimize(resolve_resource_id(open->app->view, open->app->grid, open->doc, id));
    }
}
BENCHMARK(BM_ResolveCellId)->Unit(benchmark::kMicrosecond);

void BM_ResolveChartId(benchmark::State& state)
{
    const auto open = annotated_workbook();
    const std::string sheet_id = sheet_id_at(open->app->view, 40);
    const std::optional<std::uint64_t> index = 40;
    std::string chart_id;
    {
        // The charts are read inside a transaction that is rolled back, so the benchmark's
        // document is left as it was built.
        auto tx = *open->doc.transaction();
        // The id of the last chart that doc_read_charts lists for sheet 40.
        chart_id = doc_read_charts(tx, *index).back().id;
        tx.rollback();
    }
    // The chart id is combined with the sheet's id in the same colon-separated form as the cell id
    // above.
    const std::string id = "zellix.chart:" + sheet_id + ":" + chart_id;
    for (auto _ : state) {
        benchmark::DoNotOptimize(resolve_resource_id(open->app->view, open->app->grid, open->doc, id));
    }
}
BENCHMARK(BM_ResolveChartId)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace zellix
