// The workbook workload of the anchor benchmarks: one sheet of N cells in the
// program's layout, wb/sheets/0/cells/"col,row" -> {raw}.
// BM_LoadFixture loads the very files the npm package is timed on: write them
// with `node bench/platform/make_load_fixtures.mjs FOLDER` and point
// ZELLIX_LOAD_FIXTURES at FOLDER; `node --expose-gc
// bench/platform/package_load.mjs FOLDER/*.automerge` times the package on
// the same files. Loads count the processor time of every thread.
#include "automerge/document.hpp"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

using namespace automerge;

namespace {

// Cells are laid out 100 columns wide, so cell i sits at column i % 100 and row i / 100; for
// example, i = 12345 lands at column 45, row 123.
constexpr int width = 100;
const std::array<const char*, 16> words = {"alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf", "hotel",
                                           "india", "juliett", "kilo", "lima", "mike", "november", "oscar", "papa"};

// Turns a zero-based column into spreadsheet letters in bijective base 26: 0 gives "A", 25 gives
// "Z", 26 gives "AA" and 27 gives "AB". Letters are prepended, so the last digit found ends up on
// the right.
std::string col_letters(int col)
{
    std::string s;
    int n = col;
    for (;;) {
        s.insert(s.begin(), static_cast<char>('A' + n % 26));
        if (n <= 25) {
            break;
        }
        // The minus one is what makes the numbering bijective. For 26 the first pass writes 'A'
        // and leaves n = 26/26 - 1 = 0, which adds a second 'A' for "AA". Without it, n would
        // become 1 and the result would be "BA".
        n = n / 26 - 1;
    }
    return s;
}

struct Cell {
    std::string key;
    std::string raw;
};

// Builds the deterministic cell number i. The key is "col,row", and the raw text cycles by i % 3
// through a formula, a decimal number and a word, so every raw is non-empty. For example, i = 2
// gives key "2,0" and raw "charlie".
Cell am_cell(long i)
{
    const int col = static_cast<int>(i % width);
    const long row = i / width;
    Cell c;
    c.key = std::to_string(col) + "," + std::to_string(row);
    switch (i % 3) {
    case 0:
        // The formula points two rows below the cell's zero-based row. For i = 3, column 3 and row
        // 0 give "=D2+1".
        c.raw = col_letters(col).insert(0, 1, '=').append(std::to_string(row + 2)).append("+1");
        break;
    case 1: {
        // The fraction is i % 100, padded to two digits. For i = 4 that is (4*7919) % 100003 =
        // 31676 followed by ".04", giving "31676.04".
        const long frac = i % 100;
        c.raw = std::to_string((i * 7919) % 100003) + "." + (frac < 10 ? "0" : "") + std::to_string(frac);
        break;
    }
    default:
        c.raw = words[static_cast<std::size_t>(i % 16)];
    }
    return c;
}

// The 32 repeated hex characters make one 16-byte actor id. The result of from_hex is dereferenced
// directly, so c must be a hex digit.
ActorId actor_of(char c)
{
    return *ActorId::from_hex(std::string(32, c));
}

// Writes the whole workbook in one transaction and commits it once, so all n cells land in a
// single change. Each cell is its own map holding "raw", under root, then wb, then sheets[0], then
// cells.
Document build(long n)
{
    Document doc(actor_of('a'));
    auto tx = *doc.transaction();
    const auto wb = *tx.put_object(ObjId::root(), "wb", ObjType::map);
    const auto sheets = *tx.put_object(wb, "sheets", ObjType::list);
    (void)tx.put_object(wb, "settings", ObjType::map);
    const auto sheet = *tx.insert_object(sheets, 0, ObjType::map);
    (void)tx.put(sheet, "resource_id", sheet.to_string());
    (void)tx.put(sheet, "name", std::string("Sheet1"));
    const auto cells = *tx.put_object(sheet, "cells", ObjType::map);
    (void)tx.put_object(sheet, "charts", ObjType::map);
    (void)tx.put_object(sheet, "comments", ObjType::map);
    (void)tx.put_object(sheet, "comment_replies", ObjType::map);
    for (long i = 0; i < n; ++i) {
        const Cell c = am_cell(i);
        const auto cell = *tx.put_object(cells, c.key, ObjType::map);
        (void)tx.put(cell, "raw", c.raw);
    }
    // A fixed time of 0 gives the change the same timestamp on every run.
    tx.commit({.time = 0});
    return doc;
}

// Walks root, wb, sheets[0] and cells, dereferencing every step, so it expects exactly the layout
// that build writes.
ObjId cells_map(const Document& doc)
{
    const auto wb = *doc.get(ObjId::root(), "wb")->value.object_of(ObjType::map);
    const auto sheets = *doc.get(wb, "sheets")->value.object_of(ObjType::list);
    const auto sheet = *doc.get(sheets, 0)->value.object_of(ObjType::map);
    return *doc.get(sheet, "cells")->value.object_of(ObjType::map);
}

// doc_set_cell_raw for a non-empty text, then the commit.
void set_raw(Document& doc, const std::string& key, const std::string& raw)
{
    // Reuses the cell map already under key when there is one. Otherwise it creates the map in the
    // same transaction, which also replaces a non-map value under that key.
    const auto cells = cells_map(doc);
    auto tx = *doc.transaction();
    auto entry = doc.get(cells, key);
    ObjId cell;
    if (entry && entry->value.object_of(ObjType::map)) {
        cell = *entry->value.object_of(ObjType::map);
    } else {
        cell = *tx.put_object(cells, key, ObjType::map);
    }
    (void)tx.put(cell, "raw", raw);
    // Each call commits its own change, so the 1000 calls in BM_Commits1000 add 1000 changes.
    tx.commit({.time = 0});
}

// Caches the saved bytes for the last n, so benchmarks that share one n build and save only once;
// a different n rebuilds. Because built starts at 0, an n of 0 returns the empty vector without
// building.
const std::vector<std::uint8_t>& saved(long n)
{
    static std::vector<std::uint8_t> bytes;
    static long built = 0;
    if (built != n) {
        bytes = build(n).save();
        built = n;
    }
    return bytes;
}

void BM_Build(benchmark::State& state)
{
    for (auto _ : state) {
        Document doc = build(state.range(0));
        // Using the heads keeps the build from being optimized away.
        benchmark::DoNotOptimize(doc.heads());
        // The document is destroyed in a scope while timing is paused, so freeing it is not
        // counted as build time.
        state.PauseTiming();
        { Document gone = std::move(doc); }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Build)->Arg(100000)->Unit(benchmark::kMillisecond);

// Times one way of saving `doc`, reporting the file size.
template <typename Save>
void time_save(benchmark::State& state, const Document& doc, Save save)
{
    // Only the last iteration's size is kept; it becomes the "bytes" counter.
    std::size_t size = 0;
    for (auto _ : state) {
        auto bytes = save(doc);
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["bytes"] = static_cast<double>(size);
}

void BM_Save(benchmark::State& state)
{
    // The document is built once, outside the timed loop, so only the saves are timed.
    time_save(state, build(state.range(0)), [](const Document& doc) { return doc.save(); });
}
BENCHMARK(BM_Save)->Arg(100000)->Unit(benchmark::kMillisecond);

// The program saves documents it loaded (and then edited).
void BM_SaveLoaded(benchmark::State& state)
{
    // Loads the cached bytes once and then times saves of that loaded document.
    time_save(state, *Document::load(saved(state.range(0))), [](const Document& doc) { return doc.save(); });
}
BENCHMARK(BM_SaveLoaded)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_SaveNoCompress(benchmark::State& state)
{
    // Comparing its "bytes" counter with BM_Save's shows what compression saves in size and costs
    // in time.
    time_save(state, build(state.range(0)), [](const Document& doc) { return doc.save_nocompress(); });
}
BENCHMARK(BM_SaveNoCompress)->Arg(100000)->Unit(benchmark::kMillisecond);

// Loads of `bytes`, each document freed outside the timing.
void time_loads(benchmark::State& state, const std::vector<std::uint8_t>& bytes)
{
    for (auto _ : state) {
        auto doc = Document::load(bytes);
        // The first failed load ends the run and reports the loader's own error message.
        if (!doc) {
            state.SkipWithError(doc.error().message.c_str());
            break;
        }
        state.PauseTiming();
        { auto gone = std::move(doc); }
        state.ResumeTiming();
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}

void BM_Load(benchmark::State& state)
{
    time_loads(state, saved(state.range(0)));
}
BENCHMARK(BM_Load)->Arg(100000)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// One pass over every cell's "raw", as the program reads a sheet.
void BM_ReadSheet(benchmark::State& state)
{
    // The document is loaded once; each iteration still repeats the cells_map walk, so that walk
    // is part of the time.
    auto doc = *Document::load(saved(state.range(0)));
    for (auto _ : state) {
        std::size_t count = 0;
        const auto cells = cells_map(doc);
        doc.for_each_entry(cells, [&](std::string_view, const ValueEntry& entry) {
            const auto cell = entry.value.object_of(ObjType::map);
            // Entries that are not maps are skipped and never counted.
            if (!cell) {
                return;
            }
            const auto raw = doc.get(*cell, "raw");
            if (raw && raw->value.str() && !raw->value.str()->empty()) {
                ++count;
            }
        });
        // Every am_cell raw is non-empty, so a correct pass counts exactly n cells.
        if (count != static_cast<std::size_t>(state.range(0))) {
            state.SkipWithError("wrong cell count");
        }
    }
}
BENCHMARK(BM_ReadSheet)->Arg(100000)->Unit(benchmark::kMillisecond);

// The same pass with values read in place, each cell map visited through
// the value that holds it.
void BM_ReadSheetViews(benchmark::State& state)
{
    auto doc = *Document::load(saved(state.range(0)));
    for (auto _ : state) {
        std::size_t count = 0;
        const auto cells = cells_map(doc);
        // Here the callback gets a ValueView rather than an ObjId, and the nested visit_entries
        // scans every field of the cell instead of looking up "raw" by key.
        doc.visit_entries(cells, [&](std::string_view, const ValueView& entry) {
            if (entry.object_type() != ObjType::map) {
                return;
            }
            doc.visit_entries(entry, [&](std::string_view key, const ValueView& field) {
                if (key == "raw") {
                    const auto raw = field.str();
                    count += raw && !raw->empty() ? 1 : 0;
                }
            });
        });
        if (count != static_cast<std::size_t>(state.range(0))) {
            state.SkipWithError("wrong cell count");
        }
    }
}
BENCHMARK(BM_ReadSheetViews)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_Commits1000(benchmark::State& state)
{
    const long n = state.range(0);
    for (auto _ : state) {
        // The load and the actor change happen with timing paused, so only the 1000 commits are
        // measured.
        state.PauseTiming();
        auto doc = *Document::load(saved(n));
        doc.set_actor(actor_of('c'));
        state.ResumeTiming();
        for (long j = 0; j < 1000; ++j) {
            // Because 7919 shares no factor with 100000, (j*7919) % n is distinct for every j
            // below 100000, so each commit edits a different cell. For j = 1 that is cell 7919,
            // key "19,79", with raw "1.5".
            set_raw(doc, am_cell((j * 7919) % n).key, std::to_string(j) + ".5");
        }
        state.PauseTiming();
        { auto gone = std::move(doc); }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Commits1000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_Fork(benchmark::State& state)
{
    auto doc = *Document::load(saved(state.range(0)));
    for (auto _ : state) {
        // The fork is destroyed at the end of every iteration, so its destruction is inside the
        // timed span.
        Document fork = doc.fork(actor_of('d'));
        benchmark::DoNotOptimize(&fork);
    }
}
BENCHMARK(BM_Fork)->Arg(100000)->Unit(benchmark::kMicrosecond);

// A fork, then one commit on the original while the fork still lives (the
// copy-on-write cost lands here), as when the program edits during a save.
void BM_ForkThenCommit(benchmark::State& state)
{
    auto doc = *Document::load(saved(state.range(0)));
    doc.set_actor(actor_of('c'));
    // j carries across iterations, so successive commits edit different cells.
    long j = 0;
    for (auto _ : state) {
        Document fork = doc.fork(actor_of('d'));
        set_raw(doc, am_cell((j * 7919) % state.range(0)).key, std::to_string(j) + ".5");
        ++j;
        benchmark::DoNotOptimize(&fork);
    }
}
BENCHMARK(BM_ForkThenCommit)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ForkMerge(benchmark::State& state)
{
    const long n = state.range(0);
    for (auto _ : state) {
        state.PauseTiming();
        auto a = *Document::load(saved(n));
        a.set_actor(actor_of('c'));
        state.ResumeTiming();
        // The fork is inside the timing, along with the 200 edits and the merge.
        Document b = a.fork(actor_of('d'));
        for (long j = 0; j < 100; ++j) {
            set_raw(a, am_cell((j * 7919 + 13) % n).key, std::to_string(j).insert(0, 1, 'a'));
        }
        for (long j = 0; j < 100; ++j) {
            // Adding j & 1 makes even j edit the same cell as a, which gives 50 concurrent edits
            // of one "raw", while odd j edit the next cell. For j = 0 both edit cell 13; for j =
            // 1, a edits cell 7932 and b edits cell 7933.
            set_raw(b, am_cell((j * 7919 + 13 + (j & 1)) % n).key, std::to_string(j).insert(0, 1, 'b'));
        }
        (void)a.merge(b);
        state.PauseTiming();
        { auto gone_a = std::move(a); auto gone_b = std::move(b); }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ForkMerge)->Arg(100000)->Unit(benchmark::kMillisecond);

// Kibibytes from a /proc/self/status line such as "VmHWM:    1234 kB".
long status_kib(const char* field)
{
    // strtol skips the spaces after the prefix, so "VmHWM:    1234 kB" gives 1234. The result is 0
    // when the file cannot be read or the field is absent.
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

// One load in a forked child whose heap was handed back first: the
// milliseconds it takes there, on fresh memory, and how far it raises the
// peak resident memory (MiB).
std::array<double, 2> fresh_load(const std::vector<std::uint8_t>& bytes)
{
    // A value of -1 in both slots means no measurement: the pipe, fork, load, write or read
    // failed.
    std::array<double, 2> result{-1, -1};
    int fds[2];
    if (pipe(fds) != 0) {
        return result;
    }
    const pid_t child = fork();
    if (child == 0) {
        malloc_trim(0);
        // Subtracting the resident size before the load from the high-water mark after it gives
        // how far the load raised the peak; dividing by 1024 turns KiB into MiB, so 51200 KiB
        // becomes 50.
        const long before = status_kib("VmRSS");
        const auto start = std::chrono::steady_clock::now();
        auto doc = Document::load(bytes);
        const std::array<double, 2> measured{
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count(),
            static_cast<double>(status_kib("VmHWM") - before) / 1024.0};
        // Results are written only when the load succeeded. _exit leaves without running atexit
        // handlers or destructors in the copied process.
        const ssize_t written = doc ? write(fds[1], measured.data(), sizeof measured) : 0;
        _exit(written == sizeof measured ? 0 : 1);
    }
    // When fork fails (child < 0), nothing is read and result stays at -1.
    if (child > 0 && read(fds[0], result.data(), sizeof result) != sizeof result) {
        result = {-1, -1};
    }
    close(fds[0]);
    close(fds[1]);
    if (child > 0) {
        // Reaps the child so it does not linger as a zombie.
        waitpid(child, nullptr, 0);
    }
    return result;
}

void BM_LoadFixture(benchmark::State& state, const char* file)
{
    const char* folder = std::getenv("ZELLIX_LOAD_FIXTURES");
    std::vector<std::uint8_t> bytes;
    if (folder != nullptr) {
        std::ifstream in(std::string(folder) + "/" + file, std::ios::binary);
        // Reads the whole file as binary. A missing environment variable or a missing file leaves
        // bytes empty, which the next check turns into a skip.
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    if (bytes.empty()) {
        state.SkipWithError((std::string(file) + " is missing: set ZELLIX_LOAD_FIXTURES (see the top of "
                             "automerge_bench.cpp)").c_str());
        for (auto _ : state) {
        }
        return;
    }
    // The fresh load runs before the timed loads, in its own process, so the parent's heap from
    // those loads does not affect its time or peak.
    const auto fresh = fresh_load(bytes);
    time_loads(state, bytes);
    state.counters["fresh_ms"] = fresh[0];
    state.counters["peak_mib"] = fresh[1];
}
BENCHMARK_CAPTURE(BM_LoadFixture, cells_100000, "cells-100000.automerge")
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadFixture, cells_1000000, "cells-1000000.automerge")
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadFixture, long_text, "long-text.automerge")
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

double thread_cpu_ms()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    // For example, 1 s and 500000000 ns give 1500 ms.
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// Single-cell commits after a build of N cells in one change, each with a
// fork alive as during a save: the slowest and the 99th percentile, in
// milliseconds of this thread's processor time (wall time on a shared
// machine also counts the time other processes hold the processor).
void BM_CommitLatency(benchmark::State& state)
{
    const long n = state.range(0);
    // Uses a freshly built document, not a loaded one, with one change holding all n cells.
    Document doc = build(n);
    doc.set_actor(actor_of('c'));
    std::vector<double> cpu;
    long j = 0;
    for (auto _ : state) {
        for (int k = 0; k < 2000; ++k, ++j) {
            std::optional<Document> fork;
            // Only odd k keep a fork alive during the commit, so half the samples include the cost
            // of sharing with a fork. The fork is destroyed after the sample is taken, outside the
            // timed span.
            if (k % 2 == 1) {
                fork.emplace(doc.fork(actor_of('d')));
            }
            const double start = thread_cpu_ms();
            set_raw(doc, am_cell((j * 7919) % n).key, std::to_string(j) + ".5");
            cpu.push_back(thread_cpu_ms() - start);
        }
    }
    std::sort(cpu.begin(), cpu.end());
    state.counters["max_ms"] = cpu.back();
    // With Iterations(1) there are 2000 samples, so p99 is the sample at index 1980 and the median
    // is the one at index 1000.
    state.counters["p99_ms"] = cpu[cpu.size() * 99 / 100];
    state.counters["median_ms"] = cpu[cpu.size() / 2];
}
BENCHMARK(BM_CommitLatency)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
