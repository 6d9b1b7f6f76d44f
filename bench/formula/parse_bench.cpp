// Tokenizing and parsing a sheet's worth of typical formulas: the whole
// sheet is parsed again on every evaluation, so this is on the hot path.
#include <cstddef>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "base/a1.hpp"
#include "formula/parser.hpp"
#include "formula/tokenizer.hpp"

namespace {

using zellix::column_letters;

// One million formulas (without their "="): references, ranges, calls,
// text literals, comparisons and arithmetic, varying row by row.
const std::vector<std::string>& typical_formulas()
{
    // Built once, on the first call, by the static's initializer, so both benchmarks share the
    // same million strings and neither times their making. Rows run 1 to 100,000 and repeat, r2 is
    // 20 rows below r, col cycles through 30 columns, and i % 10 picks one of ten shapes, so each
    // shape appears 100,000 times. For example, i = 123,456 gives r = 23457 and shape 6,
    // "(A23457-B23457)/B23457*100%".
    static const std::vector<std::string> formulas = [] {
        std::vector<std::string> out;
        const std::size_t count = 1'000'000;
        out.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            const std::string r = std::to_string(i % 100000 + 1);
            const std::string r2 = std::to_string(i % 100000 + 21);
            const std::string col = column_letters(static_cast<std::uint32_t>(i % 30));
            switch (i % 10) {
            case 0:
                out.push_back("A" + r + "+B" + r + "*2");
                break;
            case 1:
                out.push_back("SUM(" + col + r + ":" + col + r2 + ")");
                break;
            case 2:
                out.push_back("IF(D" + r + ">100,\"high\",\"low\")");
                break;
            case 3:
                out.push_back("VLOOKUP(E" + r + ",$H$1:$J$500,3,FALSE)");
                break;
            case 4:
                out.push_back("ROUND(AVERAGE(B" + r + ":B" + r2 + "),2)&\" units\"");
                break;
            case 5:
                out.push_back("CONCATENATE(\"Item \",A" + r + ",\" - \",TEXT(B" + r + ",\"0.00\"))");
                break;
            case 6:
                out.push_back("(A" + r + "-B" + r + ")/B" + r + "*100%");
                break;
            case 7:
                out.push_back("COUNTIF(C1:C1000,\">=\"&F" + r + ")");
                break;
            case 8:
                out.push_back(col + r + "*1.07-0.5");
                break;
            default:
                // Spaces inside the arguments, a unary minus and a power operator give the
                // tokenizer and parser cases that the other nine shapes lack.
                out.push_back("AND(A" + r + ">=0, A" + r + "<=1) * -MAX(B" + r + ":D" + r + ")^2");
                break;
            }
        }
        return out;
    }();
    return formulas;
}

void BM_TokenizeMillionFormulas(benchmark::State& state)
{
    const auto& formulas = typical_formulas();
    // Each timed iteration covers the whole million, and DoNotOptimize keeps every result alive so
    // the work cannot be dropped.
    for (auto _ : state) {
        for (const auto& f : formulas) {
            auto tokens = zellix::tokenize(f);
            benchmark::DoNotOptimize(tokens);
        }
    }
    // Items are counted per formula, so the reported rate is formulas per second rather than
    // sweeps of the million.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(formulas.size()));
}
BENCHMARK(BM_TokenizeMillionFormulas)->Unit(benchmark::kMillisecond);

void BM_ParseMillionFormulas(benchmark::State& state)
{
    const auto& formulas = typical_formulas();
    for (auto _ : state) {
        for (const auto& f : formulas) {
            auto expr = zellix::parse_formula(f);
            benchmark::DoNotOptimize(expr);
        }
    }
    // Same per-formula count as the tokenizer benchmark over the same strings, so the two rates
    // compare directly.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(formulas.size()));
}
BENCHMARK(BM_ParseMillionFormulas)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
