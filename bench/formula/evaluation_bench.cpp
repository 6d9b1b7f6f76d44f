// Whole-sheet evaluation on the shared anchor workloads (chain, SUM windows,
// VLOOKUP into a 1,000-row table, mixed), the same sheets the anchor runs
// give another engine. Generate them with the anchors' gen.mjs and point
// ZELLIX_ANCHOR_WORKLOADS at the folder holding hf-<name>-<N>.tsv.
//
// Each benchmark times evaluate_sheet_values over the sheet's cells (already
// in a SheetCells), reports how far one evaluation raises the peak resident
// memory (measured in a forked child, so nothing else is counted), and checks
// the values against the sums the anchors publish (values_match = 1).

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "base/unicode_text.hpp"
#include "formula/evaluator.hpp"

namespace zellix {
namespace {

struct Workload {
    const char* name;
    // The value summary the anchors publish for the sheet.
    double numbers;
    double sum;
    double texts;
    double text_chars;
};

const Workload workloads[] = {
    {"chain-100000", 100000, 5000050000.0, 0, 0},
    {"windows-100000", 200000, 55000549835.0, 0, 0},
    {"lookup-100000", 1000, 499500.0, 101000, 392890},
    {"mixed-100000", 175000, 84951787.81, 25000, 239571},
    {"chain-1000000", 1000000, 500000500000.0, 0, 0},
};

bool read_workload(const std::string& path, SheetCells& cells)
{
    std::ifstream in(path);
    if (!in) {
        return false;
    }
    std::vector<SheetCells::Entry> entries;
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t tab1 = line.find('\t');
        const std::size_t tab2 = line.find('\t', tab1 + 1);
        CellAddress at;
        std::from_chars(line.data(), line.data() + tab1, at.col);
        std::from_chars(line.data() + tab1 + 1, line.data() + tab2, at.row);
        entries.push_back({at, line.substr(tab2 + 1)});
    }
    cells = SheetCells::from_entries(std::move(entries));
    return true;
}

// Kibibytes from a /proc/self/status line such as "VmHWM:    1234 kB".
long status_kib(const char* field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(in, line)) {
        if (line.starts_with(prefix)) {
            return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
        }
    }
    return 0;
}

// How far one evaluation raises the peak resident memory, in MiB.
double peak_growth_mib(const SheetCells& cells)
{
    int fds[2];
    if (pipe(fds) != 0) {
        return -1;
    }
    const pid_t child = fork();
    if (child == 0) {
        // Hand the heap's free pages back first, or the evaluation would
        // reuse pages that earlier runs left resident.
        malloc_trim(0);
        const long before = status_kib("VmRSS");
        const SheetValues values = evaluate_sheet_values(cells);
        benchmark::DoNotOptimize(values);
        const double growth = static_cast<double>(status_kib("VmHWM") - before) / 1024.0;
        const ssize_t written = write(fds[1], &growth, sizeof growth);
        _exit(written == sizeof growth ? 0 : 1);
    }
    double growth = -1;
    if (child > 0 && read(fds[0], &growth, sizeof growth) != sizeof growth) {
        growth = -1;
    }
    close(fds[0]);
    close(fds[1]);
    if (child > 0) {
        waitpid(child, nullptr, 0);
    }
    return growth;
}

// The workload's cells, read once; null when the folder or file is missing.
const SheetCells* load(const Workload& w)
{
    static std::map<std::string, SheetCells> loaded;
    const char* folder = std::getenv("ZELLIX_ANCHOR_WORKLOADS");
    if (folder == nullptr) {
        return nullptr;
    }
    const auto it = loaded.find(w.name);
    if (it != loaded.end()) {
        return &it->second;
    }
    SheetCells cells;
    if (!read_workload(std::string(folder) + "/hf-" + w.name + ".tsv", cells)) {
        return nullptr;
    }
    return &loaded.emplace(w.name, std::move(cells)).first->second;
}

void bench_evaluation(benchmark::State& state, const Workload& w)
{
    const SheetCells* cells = load(w);
    if (cells == nullptr) {
        state.SkipWithError("the anchor workloads are missing: generate them (node gen.mjs in a writable copy of "
                            "shared/anchors) and set ZELLIX_ANCHOR_WORKLOADS to their folder");
        for (auto _ : state) {
        }
        return;
    }
    SheetValues values;
    for (auto _ : state) {
        values = evaluate_sheet_values(*cells);
        benchmark::DoNotOptimize(values);
    }
    double numbers = 0;
    double sum = 0;
    double texts = 0;
    double chars = 0;
    double others = 0;
    for (const CellValue& v : values.values()) {
        if (v.is_number()) {
            numbers += 1;
            sum += v.as_number();
        } else if (v.is_text()) {
            texts += 1;
            chars += static_cast<double>(text::scalar_count(v.as_text()));
        } else {
            others += 1;
        }
    }
    const bool matches = numbers == w.numbers && std::fabs(sum - w.sum) <= 1e-9 * std::fabs(w.sum)
        && texts == w.texts && chars == w.text_chars;
    state.counters["cells"] = static_cast<double>(cells->size());
    state.counters["peak_MiB"] = peak_growth_mib(*cells);
    state.counters["values_match"] = matches ? 1 : 0;
    if (!matches) {
        std::fprintf(stderr, "%s: %.0f numbers summing to %.2f, %.0f texts of %.0f characters, %.0f others\n",
            w.name, numbers, sum, texts, chars, others);
    }
}

} // namespace
} // namespace zellix

using zellix::bench_evaluation;

BENCHMARK_CAPTURE(bench_evaluation, chain_100000, zellix::workloads[0])
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(bench_evaluation, windows_100000, zellix::workloads[1])
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(bench_evaluation, lookup_100000, zellix::workloads[2])
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(bench_evaluation, mixed_100000, zellix::workloads[3])
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(bench_evaluation, chain_1000000, zellix::workloads[4])
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
