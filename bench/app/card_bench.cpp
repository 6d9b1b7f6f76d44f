// The values a chart card plots, over a sheet of 200,000 stored cells
// (columns B to E, rows 1 to 50,000): a chart over the whole of column A,
// which stores only 10 cells, and one over the whole of columns B to E,
// which stops at the 48th number. Both cost what is stored near the range,
// never the range's million rows.

#include "app/card_plot.hpp"

#include <benchmark/benchmark.h>

#include <vector>

namespace zellix {
namespace {

const SheetValues& stored_sheet()
{
    static const SheetValues values = [] {
        std::vector<SheetValues::Entry> entries;
        for (std::uint32_t row = 0; row < 50'000; ++row) {
            if (row % 5'000 == 0) {
                entries.push_back({{0, row}, CellValue::number(row)});
            }
            for (std::uint32_t col = 1; col <= 4; ++col) {
                entries.push_back({{col, row}, CellValue::number(row * 4 + col)});
            }
        }
        return SheetValues::from_entries(std::move(entries));
    }();
    return values;
}

void BM_ChartValuesSparseWholeColumn(benchmark::State& state)
{
    const SheetValues& values = stored_sheet();
    const Chart chart{"c", "t", ChartKind::Column, 0, 0, 0, 1'048'575};
    for (auto _ : state) {
        benchmark::DoNotOptimize(chart_values(values, chart));
    }
}
BENCHMARK(BM_ChartValuesSparseWholeColumn);

void BM_ChartValuesDenseWholeColumns(benchmark::State& state)
{
    const SheetValues& values = stored_sheet();
    const Chart chart{"c", "t", ChartKind::Line, 1, 0, 4, 1'048'575};
    for (auto _ : state) {
        benchmark::DoNotOptimize(chart_values(values, chart));
    }
}
BENCHMARK(BM_ChartValuesDenseWholeColumns);

} // namespace
} // namespace zellix
