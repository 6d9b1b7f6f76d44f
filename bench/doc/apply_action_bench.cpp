// Applying large actions as the platform does (one transaction, committed):
// SetCells of 16384 cells, ImportSheets of 65536 cells (four blocks of
// 16384, and the import at the cell limit's own one sheet), and InsertRow at the
// top of a 100,000-cell sheet holding 30,000 formulas, with the growth of the
// saved file that the row insertion causes; InsertRow among 2,000 charts and
// comment threads.

#include "document_writes.hpp"
#include "formula_block.hpp"

#include "actions/action_builders.hpp"
#include "actions/typed_write.hpp"
#include "base/a1.hpp"
#include "doc/apply_action.hpp"
#include "doc/charts.hpp"
#include "doc/comments.hpp"
#include "doc/sheet_cells.hpp"
#include "doc/sheet_list.hpp"
#include "doc/validate_action.hpp"
#include "doc/workbook_schema.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace zellix {
namespace {

using A = ZellixAction;
using bench::block_raw;
using bench::block_width;
using bench::written;

const std::string sheet_id = "6f1c2a3b-0d4e-4f50-8a61-000000000001";

std::string import_id(std::size_t n)
{
    const std::string digits = std::to_string(n);
    return "6f1c2a3b-0d4e-4f50-8a61-" + std::string(12 - digits.size(), '1') + digits;
}

std::vector<CellWrite> block(std::size_t count)
{
    std::vector<CellWrite> cells;
    cells.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const auto col = static_cast<std::uint32_t>(i % block_width);
        const auto row = static_cast<std::uint32_t>(i / block_width);
        cells.push_back({col, row, block_raw(i, col, row),
                         i % 7 == 0 ? std::optional<std::string>("number") : std::nullopt});
    }
    return cells;
}

void apply_or_abort(automerge::Document& doc, const ZellixAction& action)
{
    auto tx = doc.transaction();
    if (!tx || !apply_action(action, *tx).ok()) {
        std::abort();
    }
    (void)tx->commit();
}

automerge::Document one_sheet()
{
    automerge::Document doc;
    apply_or_abort(doc, A::AddSheet{"Data", sheet_id});
    return doc;
}

automerge::Document reload(const std::vector<std::uint8_t>& saved)
{
    auto loaded = automerge::Document::load(saved);
    if (!loaded) {
        std::abort();
    }
    return std::move(*loaded);
}

void BM_ValidateSetCells(benchmark::State& state)
{
    const automerge::Document doc = one_sheet();
    const ZellixAction action = A::SetCells{.sheet = 0, .sheet_id = sheet_id, .cells = block(16384)};
    for (auto _ : state) {
        benchmark::DoNotOptimize(validate_action(doc, action).ok());
    }
}
BENCHMARK(BM_ValidateSetCells)->Unit(benchmark::kMillisecond);

void BM_SetCells(benchmark::State& state)
{
    const std::vector<std::uint8_t> saved = one_sheet().save();
    const ZellixAction action = A::SetCells{.sheet = 0, .sheet_id = sheet_id, .cells = block(16384)};
    for (auto _ : state) {
        state.PauseTiming();
        automerge::Document doc = reload(saved);
        state.ResumeTiming();
        apply_or_abort(doc, action);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * 16384));
}
BENCHMARK(BM_SetCells)->Unit(benchmark::kMillisecond);

// Applies `action` (an import of 65,536 cells) to a workbook of one sheet,
// loaded afresh before each run. Freeing the document is not timed, as the
// application's import benchmark does not time closing its workbook either.
void time_import(benchmark::State& state, const ZellixAction& action)
{
    const std::vector<std::uint8_t> saved = one_sheet().save();
    for (auto _ : state) {
        state.PauseTiming();
        automerge::Document doc = reload(saved);
        state.ResumeTiming();
        apply_or_abort(doc, action);
        state.PauseTiming();
        {
            const automerge::Document gone = std::move(doc);
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * 65536));
}

void BM_ImportSheets(benchmark::State& state)
{
    A::ImportSheets import;
    for (std::size_t i = 0; i < 4; ++i) {
        import.sheets.push_back({"Imported " + std::to_string(i + 1), import_id(i), block(16384)});
    }
    time_import(state, ZellixAction{std::move(import)});
}
BENCHMARK(BM_ImportSheets)->Unit(benchmark::kMillisecond);

// The action an import at the cell limit dispatches (bench_app's
// ImportAtTheCellLimit): one sheet of 256 rows of 256 cells, numbers with a
// text in every eighth column, typed as an import types them.
void BM_ImportSheetsAtTheLimit(benchmark::State& state)
{
    std::vector<CellWrite> cells;
    cells.reserve(256 * 256);
    for (std::uint32_t row = 0; row < 256; ++row) {
        for (std::uint32_t col = 0; col < 256; ++col) {
            const std::string text =
                col % 8 == 7 ? "item " + std::to_string(row) : std::to_string(row * 256 + col) + ".5";
            cells.push_back(cell_to_cell_write(typed_cell_write(WriteOrigin::Import, text, col, row, Currency::USD)));
        }
    }
    A::ImportSheets import;
    import.sheets.push_back({"limit", import_id(0), std::move(cells)});
    time_import(state, ZellixAction{std::move(import)});
}
BENCHMARK(BM_ImportSheetsAtTheLimit)->Unit(benchmark::kMillisecond);

void BM_InsertRowAtTop(benchmark::State& state)
{
    automerge::Document built = one_sheet();
    auto tx = built.transaction();
    const std::size_t formulas = bench::write_formula_block(*tx, *doc_cells_map(*tx, 0), 100000);
    (void)tx->commit();
    const std::vector<std::uint8_t> saved = built.save();
    const ZellixAction action = A::InsertRow{.sheet = 0, .sheet_id = sheet_id, .at = 0};
    std::size_t saved_after = 0;
    for (auto _ : state) {
        state.PauseTiming();
        automerge::Document doc = reload(saved);
        state.ResumeTiming();
        apply_or_abort(doc, action);
        state.PauseTiming();
        saved_after = doc.save().size();
        state.ResumeTiming();
    }
    state.counters["formulas"] = static_cast<double>(formulas);
    state.counters["file_before_KiB"] = static_cast<double>(saved.size()) / 1024.0;
    state.counters["file_after_KiB"] = static_cast<double>(saved_after) / 1024.0;
}
BENCHMARK(BM_InsertRowAtTop)->Unit(benchmark::kMillisecond)->Iterations(5);

// InsertRow in the middle of a sheet holding 1,000 charts and 1,000 comment
// threads with two replies each, one anchor per row: half of them move.
void BM_InsertRowAmongAnchors(benchmark::State& state)
{
    automerge::Document built = one_sheet();
    auto tx = built.transaction();
    for (std::uint32_t i = 0; i < 1000; ++i) {
        written(doc_put_chart(*tx, 0, Chart{import_id(10000 + i), "Sales", ChartKind::Column, 0, i, 3, i + 5}));
        CommentThread thread{import_id(20000 + i), "Ann", "Check this", 1, i, 1, i, false, {}};
        thread.replies = {{import_id(30000 + 2 * i), "Bo", "Done"}, {import_id(30001 + 2 * i), "Cy", "Thanks"}};
        written(doc_put_comment(*tx, 0, thread));
    }
    (void)tx->commit();
    const std::vector<std::uint8_t> saved = built.save();
    const ZellixAction action = A::InsertRow{.sheet = 0, .sheet_id = sheet_id, .at = 500};
    for (auto _ : state) {
        state.PauseTiming();
        automerge::Document doc = reload(saved);
        state.ResumeTiming();
        apply_or_abort(doc, action);
    }
}
BENCHMARK(BM_InsertRowAmongAnchors)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace zellix
