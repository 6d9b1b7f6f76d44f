// Rewriting every formula of a sheet, as inserting or deleting a row does.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "cell_text/reference_rewrite.hpp"

namespace {

// 100,000 formulas of the usual kinds: arithmetic on neighbours, ranges in
// functions, absolute references, string literals and a little non-ASCII.
std::vector<std::string> sheet_formulas()
{
    // Each pass adds four formulas, and 100,000 is a multiple of four, so the loop ends with
    // exactly 100,000 formulas after 25,000 rows.
    std::vector<std::string> formulas;
    formulas.reserve(100'000);
    for (int row = 1; formulas.size() < 100'000; ++row) {
        const std::string r = std::to_string(row);
        // Row 1 has no row above it, so it points at row 1 itself rather than at row 0.
        const std::string above = std::to_string(row > 1 ? row - 1 : 1);
        formulas.push_back("=A" + r + "*$B$1+C" + above);
        formulas.push_back("=SUM(A1:A" + r + ")/COUNT($D$2:D" + r + ")");
        // The literals carry non-ASCII UTF-8 text, so the rewriter must pass multi-byte characters
        // inside quotes through untouched.
        formulas.push_back("=IF(E" + r + ">0,\"Größe \"&F" + r + ",\"—\")");
        formulas.push_back("=ROUND(G" + r + "*1.5E2,2)+VLOOKUP(H" + r + ",$J$1:$K$500,2,FALSE)");
    }
    return formulas;
}

void BM_InsertRowRewritesEveryFormula(benchmark::State& state)
{
    // The formulas and their total byte size are computed before the timed loop, so only the
    // rewrites are measured.
    const std::vector<std::string> formulas = sheet_formulas();
    std::size_t bytes = 0;
    for (const auto& f : formulas) {
        bytes += f.size();
    }
    for (auto _ : state) {
        for (const auto& f : formulas) {
            // Row 12,000 lies inside the 25,000 rows the formulas name, so some references sit
            // before the insertion point and some after it, while the absolute ones such as $B$1
            // stay in the low rows.
            std::string rewritten = zellix::rewrite_formula_refs_insert_row(f, 12'000);
            // Keeps each rewritten string alive so the call cannot be optimised away.
            benchmark::DoNotOptimize(rewritten);
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * formulas.size()));
    // Bytes processed is iterations times the total formula length, which gives a throughput
    // figure next to the item count.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_InsertRowRewritesEveryFormula)->Unit(benchmark::kMillisecond);

void BM_DeleteColumnRewritesEveryFormula(benchmark::State& state)
{
    const std::vector<std::string> formulas = sheet_formulas();
    for (auto _ : state) {
        for (const auto& f : formulas) {
            std::string rewritten = zellix::rewrite_formula_refs_delete_column(f, 1);
            benchmark::DoNotOptimize(rewritten);
        }
    }
    // Only the item count is reported here; unlike the row insertion, no byte total is kept.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * formulas.size()));
}
BENCHMARK(BM_DeleteColumnRewritesEveryFormula)->Unit(benchmark::kMillisecond);

void BM_ShiftEveryFormula(benchmark::State& state)
{
    const std::vector<std::string> formulas = sheet_formulas();
    for (auto _ : state) {
        for (const auto& f : formulas) {
            // Every formula is moved by the offsets 1 and 3 over the same 100,000 inputs, so the
            // three benchmarks can be compared directly.
            std::string moved = zellix::shift_formula_references(f, 1, 3);
            benchmark::DoNotOptimize(moved);
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * formulas.size()));
}
BENCHMARK(BM_ShiftEveryFormula)->Unit(benchmark::kMillisecond);

} // namespace
