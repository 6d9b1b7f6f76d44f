/*
 * Times how a formula's result number format is inferred from the formats of the cells its ranges
 * cover. A map of 100,000 formatted cells is turned once into a FormatIndex, and each inference
 * then reads only that index. The cell sets and formula sets are built in static locals, so each
 * is made once per process however often the benchmark function is called. Whole-grid and
 * random-range formulas are crossed with one-format and four-format sheets, and one more benchmark
 * times building the index on its own.
 */
#include <benchmark/benchmark.h>

#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "base/a1.hpp"
#include "cell_text/format_index.hpp"
#include "cell_text/result_format.hpp"

namespace zellix {
namespace {

// These are the largest column and row counts of the grid, and XFD1048576 in the formulas below
// names its last cell.
constexpr std::uint32_t grid_cols = 16384;
constexpr std::uint32_t grid_rows = 1048576;

using CellMap = std::map<std::pair<std::uint32_t, std::uint32_t>, NumberFormat>;

// 100,000 formatted cells scattered over the grid. With one format a
// whole-grid merge must account for every one of them; with several it may
// stop early. Both are measured.
CellMap formatted_sheet(bool one_format)
{
    const NumberFormat formats[] = {
        NumberFormat::currency(Currency::USD), NumberFormat::percent(), NumberFormat::date(DateFormat::ISO),
        NumberFormat::number(),
    };
    // The fixed seed gives every run the same scattered cells.
    std::mt19937 random(7);
    CellMap cells;
    // Coordinates that come up twice overwrite the earlier cell instead of adding one, so the loop
    // runs until there are 100,000 distinct positions.
    while (cells.size() < 100'000) {
        cells[{random() % grid_cols, random() % grid_rows}] = one_format ? formats[0] : formats[random() % 4];
    }
    return cells;
}

// 10,000 formulas over whole-grid ranges.
std::vector<std::string> whole_grid_formulas()
{
    // The third shape gives its range corners in reverse order, and the fourth mixes a range with
    // single cells, so the inference has to handle both.
    const char* shapes[] = {
        "SUM(A1:XFD1048576)",
        "AVERAGE(A1:XFD1048576)*2",
        "MAX(XFD1048576:A1)-MIN(A1:XFD1048576)",
        "ROUND(SUM(A1:XFD1048576,B2),2)+C3",
    };
    std::vector<std::string> formulas;
    for (int i = 0; i < 10'000; ++i) {
        // Cycling with i % 4 gives 2,500 formulas of each shape.
        formulas.emplace_back(shapes[i % 4]);
    }
    return formulas;
}

// 10,000 formulas over random rectangles of every size.
std::vector<std::string> random_range_formulas()
{
    std::mt19937 random(11);
    std::vector<std::string> formulas;
    for (int i = 0; i < 10'000; ++i) {
        // The corners are drawn independently, so either corner may be the larger one, and ranges
        // range in size from one cell to nearly the whole grid.
        const std::uint32_t c0 = random() % grid_cols, r0 = random() % grid_rows;
        const std::uint32_t c1 = random() % grid_cols, r1 = random() % grid_rows;
        formulas.push_back("SUM(" + format_a1(c0, r0) + ":" + format_a1(c1, r1) + ")");
    }
    return formulas;
}

void infer_all(benchmark::State& state, const CellMap& cells, const std::vector<std::string>& formulas)
{
    // The index is built before timing starts, and its cost is measured separately by
    // BM_BuildIndex100kFormattedCells.
    const FormatIndex index = make_format_index(cells);
    for (auto _ : state) {
        for (const auto& formula : formulas) {
            benchmark::DoNotOptimize(infer_formula_result_format(formula, index));
        }
    }
    // One item is one formula, so the count is iterations times 10,000.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(formulas.size()));
}

void BM_Infer10kWholeGridFormulas_OneFormat(benchmark::State& state)
{
    // This static belongs to this function alone, so BM_Infer10kRandomRangeFormulas_OneFormat
    // builds an identical sheet of its own.
    static const CellMap cells = formatted_sheet(true);
    static const auto formulas = whole_grid_formulas();
    infer_all(state, cells, formulas);
}
BENCHMARK(BM_Infer10kWholeGridFormulas_OneFormat)->Unit(benchmark::kMillisecond);

void BM_Infer10kWholeGridFormulas_FourFormats(benchmark::State& state)
{
    static const CellMap cells = formatted_sheet(false);
    static const auto formulas = whole_grid_formulas();
    infer_all(state, cells, formulas);
}
BENCHMARK(BM_Infer10kWholeGridFormulas_FourFormats)->Unit(benchmark::kMillisecond);

void BM_Infer10kRandomRangeFormulas_OneFormat(benchmark::State& state)
{
    static const CellMap cells = formatted_sheet(true);
    static const auto formulas = random_range_formulas();
    infer_all(state, cells, formulas);
}
BENCHMARK(BM_Infer10kRandomRangeFormulas_OneFormat)->Unit(benchmark::kMillisecond);

void BM_Infer10kRandomRangeFormulas_FourFormats(benchmark::State& state)
{
    static const CellMap cells = formatted_sheet(false);
    static const auto formulas = random_range_formulas();
    infer_all(state, cells, formulas);
}
BENCHMARK(BM_Infer10kRandomRangeFormulas_FourFormats)->Unit(benchmark::kMillisecond);

// Building the index is paid once per sheet and refresh, not per formula.
void BM_BuildIndex100kFormattedCells(benchmark::State& state)
{
    // The four-format sheet is used here.
    static const CellMap cells = formatted_sheet(false);
    for (auto _ : state) {
        benchmark::DoNotOptimize(make_format_index(cells));
    }
}
BENCHMARK(BM_BuildIndex100kFormattedCells)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace zellix
// This supplies main for this benchmark program.
BENCHMARK_MAIN();
