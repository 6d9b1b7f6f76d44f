#pragma once
// The shared anchor workloads (chain, SUM windows, VLOOKUP into a 1,000-row
// table, mixed) at 100,000 and 1,000,000 rows, the same sheets the anchor
// runs give another engine: read from ZELLIX_ANCHOR_WORKLOADS (the folder
// holding hf-<name>-<N>.tsv that the anchors' gen.mjs writes; windows,
// lookup and mixed at 1,000,000 need HF_SIZES widened there), plus what
// the benchmarks over them share: checking the values against the sums the
// anchors publish, and timing one run on fresh memory in a forked child.

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "base/unicode_text.hpp"
#include "formula/cell_map.hpp"

namespace zellix::bench {

struct Workload {
    const char* name;
    // The value summary of the sheet. The anchors publish no sums for
    // windows, lookup and mixed at 1,000,000 rows: those of windows and
    // lookup follow from their definitions, and mixed's are the ones this
    // evaluator gave before its 1M figures were first taken.
    double numbers;
    double sum;
    double texts;
    double text_chars;
};

inline const Workload anchor_workloads[] = {
    {"chain-100000", 100000, 5000050000.0, 0, 0},
    {"windows-100000", 200000, 55000549835.0, 0, 0},
    {"lookup-100000", 1000, 499500.0, 101000, 392890},
    {"mixed-100000", 175000, 84951787.81, 25000, 239571},
    {"chain-1000000", 1000000, 500000500000.0, 0, 0},
    {"windows-1000000", 2000000, 5500005499835.0, 0, 0},
    {"lookup-1000000", 1000, 499500.0, 1001000, 3893890},
    {"mixed-1000000", 1750000, 849957283.39, 250000, 2395730},
};

inline const char* const missing_workloads =
    "the anchor workloads are missing: generate them (node gen.mjs in a writable copy of shared/anchors) and set "
    "ZELLIX_ANCHOR_WORKLOADS to their folder";

inline bool read_workload(const std::string& path, SheetCells& cells)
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

// The workload's cells, read once; null when the folder or file is missing.
inline const SheetCells* workload_cells(const Workload& w)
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

// Whether the values give the workload's summary; prints theirs when not.
inline bool values_match(const Workload& w, const SheetValues& values)
{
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
    if (!matches) {
        std::fprintf(stderr, "%s: %.0f numbers summing to %.2f, %.0f texts of %.0f characters, %.0f others\n",
            w.name, numbers, sum, texts, chars, others);
    }
    return matches;
}

// Kibibytes from a /proc/self/status line such as "VmHWM:    1234 kB".
inline long status_kib(const char* field)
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

inline double process_cpu_ms()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// Page faults the process has taken so far (minor and major): touching fresh
// memory costs one per page, in kernel time.
inline long page_faults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

struct FreshRun {
    double cpu_ms = -1;
    double peak_growth_mib = -1;
};

// One run of `work(setup())` in a forked child whose heap was handed back
// first, as the first run after opening a workbook meets it: the CPU of
// every thread the work takes there on fresh memory, and how far it raises
// the peak resident memory. The setup is not counted.
template <typename Setup, typename Work>
FreshRun fresh_run(Setup&& setup, Work&& work)
{
    FreshRun result;
    int fds[2];
    if (pipe(fds) != 0) {
        return result;
    }
    const pid_t child = fork();
    if (child == 0) {
        auto input = setup();
        // Hand the heap's free pages back first, or the work would reuse
        // pages that earlier runs left resident.
        malloc_trim(0);
        const long before = status_kib("VmRSS");
        const double start = process_cpu_ms();
        work(input);
        FreshRun measured;
        measured.cpu_ms = process_cpu_ms() - start;
        measured.peak_growth_mib = static_cast<double>(status_kib("VmHWM") - before) / 1024.0;
        const ssize_t written = write(fds[1], &measured, sizeof measured);
        _exit(written == sizeof measured ? 0 : 1);
    }
    if (child > 0 && read(fds[0], &result, sizeof result) != sizeof result) {
        result = FreshRun{};
    }
    close(fds[0]);
    close(fds[1]);
    if (child > 0) {
        waitpid(child, nullptr, 0);
    }
    return result;
}

// The counters every benchmark over a workload reports; `faults` are the
// page faults its timed loop took.
inline void report_workload(benchmark::State& state, const SheetCells& cells, const FreshRun& fresh, bool matches,
    long faults)
{
    state.counters["faults"] = benchmark::Counter(static_cast<double>(faults), benchmark::Counter::kAvgIterations);
    state.counters["cells"] = static_cast<double>(cells.size());
    state.counters["fresh_ms"] = fresh.cpu_ms;
    state.counters["peak_MiB"] = fresh.peak_growth_mib;
    state.counters["values_match"] = matches ? 1 : 0;
}

// Registers `run(state, cells, workload)` as "<family>/<workload>" for every
// workload, counting the CPU of every thread; a missing workload is skipped
// with the message saying how to make it.
template <typename Run>
void register_workload_benchmarks(const char* family, Run run)
{
    for (const Workload& w : anchor_workloads) {
        std::string name = std::string(family) + "/" + w.name;
        std::replace(name.begin(), name.end(), '-', '_');
        benchmark::RegisterBenchmark(name.c_str(),
            [run, &w](benchmark::State& state) {
                const SheetCells* cells = workload_cells(w);
                if (cells == nullptr) {
                    state.SkipWithError(missing_workloads);
                    for (auto _ : state) {
                    }
                    return;
                }
                run(state, *cells, w);
            })
            ->MeasureProcessCPUTime()
            ->Unit(benchmark::kMillisecond);
    }
}

} // namespace zellix::bench
