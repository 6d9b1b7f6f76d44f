// The search catalog at the size of a large workbook: 64 sheets of 1,024
// stored cells, one entry per cell, entered the way the application enters
// them after every change.
#include "varo_search/search_catalog.hpp"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using varo_ui::search::provider::SearchCatalog;
using varo_ui::search::provider::SearchResult;

// One call's worth of SearchCatalog::upsert arguments: the key, the searchable text and the result
// shown for the entry.
struct Entry {
    std::string key;
    std::string text;
    SearchResult result;
};

constexpr int sheet_count = 64;
constexpr int rows_per_sheet = 256;
// 64 sheets × 256 rows × 4 columns makes 65,536 entries per pass.
constexpr int columns_per_sheet = 4; // 1,024 cells per sheet

const char* const words[] = {"Revenue", "Costs", "Margin", "Forecast", "Payroll", "Travel", "Rent", "Marketing"};

// Produces a single letter only, which is enough for columns 0 to 3 (A to D).
std::string column_name(int column) { return std::string(1, static_cast<char>('A' + column)); }

// Every cell entry of the workbook; `version` changes each cell's contents.
std::vector<Entry> workbook_entries(int version)
{
    std::vector<Entry> entries;
    entries.reserve(sheet_count * rows_per_sheet * columns_per_sheet);
    for (int sheet = 0; sheet < sheet_count; ++sheet) {
        const std::string sheet_id = "3f2b8c1e-0000-4000-8000-" + std::to_string(100000000000 + sheet);
        const std::string sheet_name = "Sheet" + std::to_string(sheet + 1);
        for (int row = 0; row < rows_per_sheet; ++row) {
            for (int column = 0; column < columns_per_sheet; ++column) {
                const std::string a1 = column_name(column) + std::to_string(row + 1);
                const std::string title = sheet_name + "!" + a1;
                std::string raw;
                std::string display;
                // Column 0 holds a word and a number, column 3 a SUM formula whose display is a
                // computed number, and the other columns hold a number whose display equals its
                // raw text. For sheet 0, row 0 and version 0, column 0 is "Revenue 0" and column 1
                // is "17".
                if (column == 0) {
                    raw = std::string(words[(row + sheet) % 8]) + " " + std::to_string(row + version);
                    display = raw;
                } else if (column == 3) {
                    raw = "=SUM(B" + std::to_string(row + 1) + ":C" + std::to_string(row + 1) + ")";
                    display = std::to_string((row * 37 + sheet + version) % 10000);
                } else {
                    raw = std::to_string((row * 131 + column * 17 + sheet + version) % 100000);
                    display = raw;
                }
                // The text joins the A1 name, the sheet-qualified title, the raw text and the
                // display, with a '\0' character appended between each pair; std::string keeps
                // those embedded characters.
                std::string text = a1;
                text += '\0';
                text += title;
                text += '\0';
                text += raw;
                text += '\0';
                text += display;
                // The sheet id, column and row together make the key unique for every cell in the
                // workbook.
                const std::string key = "zellix.cell:" + sheet_id + ":" + std::to_string(column) + ":" + std::to_string(row);
                // The subtitle is just the raw text when display and raw agree; otherwise it shows
                // the display first and then the raw text.
                SearchResult result{"Sheet cells", title, display == raw ? raw : display + " \xC2\xB7 " + raw,
                                    "\x01" "action" "\x1F" + key + "#open"};
                entries.push_back(Entry{key, std::move(text), std::move(result)});
            }
        }
    }
    return entries;
}

void upsert_all(SearchCatalog& catalog, const std::vector<Entry>& entries)
{
    for (const Entry& entry : entries) {
        benchmark::DoNotOptimize(catalog.upsert(entry.key, entry.text, entry.result));
    }
}

void BM_UpsertPassNothingChanged(benchmark::State& state)
{
    const std::vector<Entry> entries = workbook_entries(0);
    SearchCatalog catalog("Zellix");
    // The first fill happens outside the timing, so each timed pass re-enters 65,536 identical
    // entries.
    upsert_all(catalog, entries);
    for (auto _ : state) {
        upsert_all(catalog, entries);
    }
    state.counters["entries"] = static_cast<double>(entries.size());
}
BENCHMARK(BM_UpsertPassNothingChanged)->Unit(benchmark::kMillisecond);

void BM_UpsertPassEverythingChanged(benchmark::State& state)
{
    // Moving from version 0 to version 1 changes every entry's text: the number in column 0, the
    // display in column 3 and the value in columns 1 and 2. Alternating between the two versions
    // makes every timed pass a full change.
    const std::vector<Entry> versions[2] = {workbook_entries(0), workbook_entries(1)};
    SearchCatalog catalog("Zellix");
    upsert_all(catalog, versions[0]);
    int next = 1;
    for (auto _ : state) {
        upsert_all(catalog, versions[next]);
        next = 1 - next;
    }
}
BENCHMARK(BM_UpsertPassEverythingChanged)->Unit(benchmark::kMillisecond);

void BM_Query(benchmark::State& state, const char* query)
{
    SearchCatalog catalog("Zellix");
    upsert_all(catalog, workbook_entries(0));
    std::size_t found = 0;
    for (auto _ : state) {
        // Only the last iteration's result count is kept; it becomes the "results" counter.
        found = catalog.search_limited(query).size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["results"] = static_cast<double>(found);
}
BENCHMARK_CAPTURE(BM_Query, exact_word_rare, "forecast 117")->Unit(benchmark::kMicrosecond);
// The query is in lower case, while the titles in the entries read like "Sheet12!B7".
BENCHMARK_CAPTURE(BM_Query, cell_name, "sheet12!b7")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Query, prefix_common, "marg")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Query, inside_word, "venu")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Query, short_inside, "ll")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Query, number, "4242")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Query, one_character, "7")->Unit(benchmark::kMicrosecond);

// What the pass costs before the catalog: reading every prepared entry and
// hashing its key. The catalog's own share is the difference.
void BM_ReadEntriesOnly(benchmark::State& state)
{
    const std::vector<Entry> entries = workbook_entries(0);
    for (auto _ : state) {
        std::size_t sum = 0;
        for (const Entry& entry : entries) {
            // Folding the hash and the sizes into sum keeps the loop from being removed.
            sum += std::hash<std::string_view>{}(entry.key) + entry.text.size() + entry.result.action.size();
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ReadEntriesOnly)->Unit(benchmark::kMillisecond);

} // namespace



BENCHMARK_MAIN();
