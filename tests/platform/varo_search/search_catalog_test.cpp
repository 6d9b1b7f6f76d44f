/*
 * Tests SearchCatalog, a keyed text index: upsert adds, replaces or leaves an entry by key and
 * reports which it did, and remove drops an entry. search_limited and query_page answer queries in
 * rank order; query_page links its pages through cursors that cursor_is_current checks against the
 * catalog's state. The tests cover ranking by match kind (exact word, prefix, inside a word),
 * accent and case folding, and limits and paging. They also cover the action address encoding,
 * agreement with a plain substring scan under random churn, and searching from a second thread
 * during updates. A small SearchProvider that forwards to a catalog checks the provider's default
 * search limit.
 */
#include "varo_search/search_catalog.hpp"
#include "varo_search/search_provider.hpp"
#include "varo_search/search_text.hpp"

#include <atomic>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace varo_ui::search::provider {
namespace {

SearchResult result_titled(const std::string& title)
{
    // Group, title, no subtitle, action. Tests pass the key as the title, so titles() reads keys
    // back.
    return SearchResult{"Group", title, std::nullopt, "open " + title};
}

// Titles of a query's results, in order; every test entry's title is its key.
std::vector<std::string> titles(const std::vector<SearchResult>& results)
{
    std::vector<std::string> out;
    for (const SearchResult& result : results) {
        out.push_back(result.title);
    }
    return out;
}

using Titles = std::vector<std::string>;

TEST(SearchCatalog, UpsertReplaceAndRemove)
{
    SearchCatalog catalog("Zellix");
    EXPECT_EQ(catalog.name(), "Zellix");
    EXPECT_EQ(catalog.upsert("a", "Quarterly revenue", result_titled("a")), UpsertOutcome::added);
    EXPECT_EQ(catalog.upsert("b", "Revenue forecast", result_titled("b")), UpsertOutcome::added);
    // "revenue" is a whole word in both texts, so the tie keeps insertion order: "a" before "b".
    EXPECT_EQ(titles(catalog.search_limited("revenue")), (Titles{"a", "b"}));

    // The same key with new text replaces the entry, and its old words stop finding it.
    EXPECT_EQ(catalog.upsert("a", "Quarterly costs", result_titled("a")), UpsertOutcome::replaced);
    EXPECT_EQ(titles(catalog.search_limited("revenue")), (Titles{"b"}));
    EXPECT_EQ(titles(catalog.search_limited("costs")), (Titles{"a"}));

    EXPECT_TRUE(catalog.remove("b"));
    // A second remove of a key that is already gone returns false.
    EXPECT_FALSE(catalog.remove("b"));
    EXPECT_TRUE(catalog.search_limited("revenue").empty());
    EXPECT_EQ(catalog.stats().entries, 1u);

    // A removed key comes back as a new entry, after the ones still there.
    EXPECT_EQ(catalog.upsert("b", "Quarterly", result_titled("b")), UpsertOutcome::added);
    // Both match "quarterly" the same way, so the older "a" comes first and the re-added "b" comes
    // after it.
    EXPECT_EQ(titles(catalog.search_limited("quarterly")), (Titles{"a", "b"}));
}

TEST(SearchCatalog, AnUnchangedUpsertDoesNoWork)
{
    using namespace std::string_view_literals;
    // The sv suffix applies to the whole concatenated literal, so the view's size counts the
    // embedded null characters instead of stopping at the first one.
    const std::string_view cell_text = "B3\0Budget!B3\0=A1*2\0" "84"sv;
    SearchCatalog catalog("Zellix");
    catalog.upsert("cell", cell_text, result_titled("cell"));
    const CatalogStats before = catalog.stats();
    // Fetches a page only to obtain a cursor whose currency can be checked after the upserts
    // below.
    const QueryPage page = catalog.query_page("b", std::nullopt, 0);
    ASSERT_TRUE(page.next.has_value());

    // Identical key, text and result: the generation does not move, so the cursor stays current.
    EXPECT_EQ(catalog.upsert("cell", cell_text, result_titled("cell")), UpsertOutcome::unchanged);
    EXPECT_EQ(catalog.stats().generation, before.generation);
    EXPECT_TRUE(catalog.cursor_is_current(*page.next));

    // A new result with the same text replaces the result alone.
    SearchResult moved = result_titled("cell");
    moved.subtitle = "84 \xC2\xB7 =A1*2";
    // The same text with a different result counts as replaced and makes the cursor stale, but the
    // postings count does not change because the indexed text did not.
    EXPECT_EQ(catalog.upsert("cell", cell_text, moved), UpsertOutcome::replaced);
    EXPECT_FALSE(catalog.cursor_is_current(*page.next));
    EXPECT_EQ(catalog.search_limited("budget").at(0), moved);
    EXPECT_EQ(catalog.stats().postings, before.postings);
}

// Passes in the order of the last one, in another order, and over reused
// slots: each upsert tells a changed entry from an unchanged one.
TEST(SearchCatalog, RepeatedPassesTellChangedFromUnchangedInAnyOrder)
{
    SearchCatalog catalog("Zellix");
    struct Step {
        const char* key;
        const char* text;
        UpsertOutcome outcome;
    };
    // Pass 1 adds all three entries. Pass 2 changes only "b". Pass 3 sends the same data in
    // another order and changes nothing. Pass 4 changes "b" again, in the new order.
    const std::vector<std::vector<Step>> passes = {
        {{"a", "alpha", UpsertOutcome::added}, {"b", "beta", UpsertOutcome::added}, {"c", "gamma", UpsertOutcome::added}},
        {{"a", "alpha", UpsertOutcome::unchanged}, {"b", "beta 2", UpsertOutcome::replaced}, {"c", "gamma", UpsertOutcome::unchanged}},
        {{"c", "gamma", UpsertOutcome::unchanged}, {"a", "alpha", UpsertOutcome::unchanged}, {"b", "beta 2", UpsertOutcome::unchanged}},
        {{"c", "gamma", UpsertOutcome::unchanged}, {"a", "alpha", UpsertOutcome::unchanged}, {"b", "beta 3", UpsertOutcome::replaced}},
    };
    for (std::size_t pass = 0; pass < passes.size(); ++pass) {
        for (const Step& step : passes[pass]) {
            SCOPED_TRACE(std::to_string(pass) + " " + step.key);
            EXPECT_EQ(catalog.upsert(step.key, step.text, result_titled(step.key)), step.outcome);
        }
    }
    // "d" takes the slot "b" left, right after "a".
    ASSERT_TRUE(catalog.remove("b"));
    EXPECT_EQ(catalog.upsert("a", "alpha", result_titled("a")), UpsertOutcome::unchanged);
    EXPECT_EQ(catalog.upsert("d", "beta 3", result_titled("d")), UpsertOutcome::added);
    EXPECT_EQ(catalog.upsert("a", "alpha", result_titled("a")), UpsertOutcome::unchanged);
    EXPECT_EQ(catalog.upsert("d", "delta", result_titled("d")), UpsertOutcome::replaced);
    // Unchanged text with a different result still counts as replaced, so searches now return the
    // new title.
    EXPECT_EQ(catalog.upsert("c", "gamma", result_titled("changed")), UpsertOutcome::replaced);
    // "beta" is gone: "b" was removed and "d" was replaced with "delta".
    EXPECT_EQ(titles(catalog.search_limited("beta")), (Titles{}));
    EXPECT_EQ(titles(catalog.search_limited("delta")), (Titles{"d"}));
    EXPECT_EQ(titles(catalog.search_limited("gamma")), (Titles{"changed"}));
}

TEST(SearchCatalog, ExactWordsThenPrefixesThenMatchesInsideWords)
{
    SearchCatalog catalog("Zellix");
    catalog.upsert("inside", "consumer", result_titled("inside"));
    catalog.upsert("prefix", "summary", result_titled("prefix"));
    catalog.upsert("exact", "sum of all", result_titled("exact"));
    catalog.upsert("prefix 2", "Summer", result_titled("prefix 2"));
    catalog.upsert("none", "total", result_titled("none"));
    // "sum" is a whole word in "sum of all", starts "summary" and "Summer" (which keep insertion
    // order), and sits inside "consumer". "total" has no match.
    EXPECT_EQ(titles(catalog.search_limited("sum")), (Titles{"exact", "prefix", "prefix 2", "inside"}));
    // Short words too: found inside longer ones.
    EXPECT_EQ(titles(catalog.search_limited("mm")), (Titles{"prefix", "prefix 2"}));
    // Each word of the query must match, and the worst match ranks.
    EXPECT_EQ(titles(catalog.search_limited("sum all")), (Titles{"exact"}));
    // "ot" matches inside "total", the only text containing it.
    EXPECT_EQ(titles(catalog.search_limited("ot")), (Titles{"none"}));
    // No entry holds both words, and every query word must match.
    EXPECT_TRUE(catalog.search_limited("sum total").empty());
    EXPECT_TRUE(catalog.search_limited("").empty());
    // An empty or punctuation-only query has no words and returns nothing.
    EXPECT_TRUE(catalog.search_limited(" !? ").empty());

    // Replacing an entry's text keeps its place among equals.
    catalog.upsert("prefix", "summit", result_titled("prefix"));
    // "summit" is still a prefix match, and "prefix" keeps its place ahead of "prefix 2".
    EXPECT_EQ(titles(catalog.search_limited("sum")), (Titles{"exact", "prefix", "prefix 2", "inside"}));
}

TEST(SearchCatalog, AccentsAndCaseDoNotMatter)
{
    SearchCatalog catalog("Zellix");
    catalog.upsert("cafe", "Caf\xC3\xA9 Cr\xC3\xA8me", result_titled("cafe"));             // Café Crème
    catalog.upsert("strasse", "Hauptstra\xC3\x9F" "e", result_titled("strasse"));           // Hauptstraße
    catalog.upsert("ete", "e\xCC\x81te\xCC\x81", result_titled("ete"));                     // été, decomposed
    catalog.upsert("digits", "\xEF\xBC\x91\xEF\xBC\x92\xEF\xBC\x93", result_titled("digits")); // １２３ full-width
    catalog.upsert("greek", "\xCE\x9F\xCE\xB4\xCF\x8C\xCF\x82", result_titled("greek"));    // Οδός

    // Each query differs from its stored text in case, composition or form, yet must find exactly
    // one entry.
    const std::pair<const char*, const char*> cases[] = {
        {"cafe", "cafe"},
        {"CR\xC3\x88ME", "cafe"},
        {"STRASSE", "strasse"},
        {"haupt", "strasse"},
        {"\xC3\x89T\xC3\x89", "ete"}, // ÉTÉ, composed
        {"123", "digits"},
        {"\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x83", "greek"}, // οδοσ: final sigma and accent fold away
    };
    for (const auto& [query, title] : cases) {
        SCOPED_TRACE(query);
        EXPECT_EQ(titles(catalog.search_limited(query)), (Titles{title}));
    }
    // The folding is exposed as a free function and can be checked without a catalog.
    EXPECT_EQ(normalize_search_text("Caf\xC3\xA9 \xEF\xAC\x81n"), "cafe fin"); // the ﬁ ligature
}

TEST(SearchCatalog, LimitsAndPages)
{
    SearchCatalog catalog("Zellix");
    for (int i = 0; i < 300; ++i) {
        catalog.upsert("k" + std::to_string(i), "item " + std::to_string(i), result_titled(std::to_string(i)));
    }
    // 300 entries match, and a call without a limit is capped at default_search_limit.
    EXPECT_EQ(catalog.search_limited("item").size(), default_search_limit);
    EXPECT_EQ(catalog.search_limited("item", 3).size(), 3u);

    std::vector<std::string> paged;
    std::optional<QueryCursor> cursor;
    int pages = 0;
    do {
        const QueryPage page = catalog.query_page("item", cursor, 128);
        for (const SearchResult& result : page.results) {
            paged.push_back(result.title);
        }
        cursor = page.next;
        ++pages;
        if (cursor) {
            EXPECT_TRUE(catalog.cursor_is_current(*cursor));
        }
    } while (cursor);
    // 300 matches at 128 per page give pages of 128, 128 and 44. The last page has no next cursor,
    // which ends the loop.
    EXPECT_EQ(pages, 3);
    ASSERT_EQ(paged.size(), 300u);
    // Every entry ties on "item", so paging returns insertion order from "0" to "299".
    EXPECT_EQ(paged.front(), "0");
    EXPECT_EQ(paged.back(), "299");
}

TEST(SearchCatalog, ActionAddressesRoundTrip)
{
    const varo_actions::ActionAddress address{"zellix.cell:s1:1:2", "open"};
    SearchResult result{"Sheet cells", "Budget!B3", "84", SearchResult::action_text(address)};
    EXPECT_TRUE(result.action.starts_with(std::string("\x01" "action" "\x1F")));
    EXPECT_EQ(result.action_address(), address);
    result.action = "open something";
    EXPECT_EQ(result.action_address(), std::nullopt);
}

// Churns a catalog at random and checks every query against a plain scan of
// the texts it should hold: postings moved about by removals stay right.
TEST(SearchCatalog, MatchesAPlainScanThroughRandomChurn)
{
    const std::vector<std::string> words = {"alpha", "alps", "beta", "alphabet", "zeta", "et", "ab", "gamma"};
    // A fixed seed makes every run produce the same churn.
    std::mt19937 random(19);
    SearchCatalog catalog("Zellix");
    std::map<std::string, std::string> model; // key -> text
    for (int step = 0; step < 3000; ++step) {
        // Only 200 keys across 3000 steps, so keys are replaced, removed and re-added many times.
        const std::string key = "k" + std::to_string(random() % 200);
        // One step in four removes. The catalog's answer must match whether the model held the
        // key.
        if (random() % 4 == 0) {
            EXPECT_EQ(catalog.remove(key), model.erase(key) == 1);
            continue;
        }
        std::string text = words[random() % words.size()] + " " + words[random() % words.size()];
        catalog.upsert(key, text, result_titled(key));
        model[key] = text;
    }
    EXPECT_EQ(catalog.stats().entries, model.size());
    for (const std::string query : {"alp", "alpha", "bet", "et", "a", "mm", "zeta alps", "ab"}) {
        SCOPED_TRACE(query);
        // Splits the query with the catalog's own tokenizer, so "zeta alps" requires both words.
        const std::vector<std::string> words_of_query = text_tokens(query);
        std::set<std::string> expected;
        for (const auto& [key, text] : model) {
            bool all = true;
            for (const std::string& word : words_of_query) {
                // A key is expected when each query word occurs anywhere in its text, including
                // inside a word, as the catalog also matches.
                all = all && text.find(word) != std::string::npos;
            }
            if (all) {
                expected.insert(key);
            }
        }
        // The limit of 1000 exceeds the 200 possible keys, so no result is cut off.
        const std::vector<std::string> found = titles(catalog.search_limited(query, 1000));
        EXPECT_EQ(std::set<std::string>(found.begin(), found.end()), expected);
        // Equal sizes as well as equal sets mean no key is returned twice.
        EXPECT_EQ(found.size(), expected.size());
    }
}

// Searches on another thread while the catalog is rewritten: each search
// sees one whole state. Run under ThreadSanitizer to check the locking.
TEST(SearchCatalog, SearchesRunOnAnotherThreadDuringUpdates)
{
    SearchCatalog catalog("Zellix");
    std::atomic<bool> done{false};
    std::atomic<int> searches{0};
    std::thread searcher([&] {
        while (!done.load()) {
            for (const SearchResult& result : catalog.search_limited("cell")) {
                // Every key, and so every title, begins with "cell", so any result seen mid-update
                // must as well.
                EXPECT_TRUE(result.title.starts_with("cell"));
            }
            catalog.query_page("even", std::nullopt, 10);
            catalog.stats();
            ++searches;
        }
    });
    for (int round = 0; round < 20; ++round) {
        for (int i = 0; i < 200; ++i) {
            const std::string key = "cell " + std::to_string(i);
            // The parity flips each round, so every upsert in every round changes the entry's
            // text.
            const std::string parity = (i + round) % 2 == 0 ? "even" : "odd";
            catalog.upsert(key, key + " " + parity, result_titled(key));
        }
        for (int i = 0; i < 200; i += 7) {
            catalog.remove("cell " + std::to_string(i));
        }
    }
    // Waits for at least five completed searches, so the searcher has run before it is told to
    // stop.
    while (searches.load() < 5) {
        std::this_thread::yield();
    }
    done = true;
    searcher.join();
    // Each entry's text holds exactly one of "even" and "odd", so the two counts add up to the
    // number of entries.
    EXPECT_EQ(catalog.search_limited("odd", 1000).size() + catalog.search_limited("even", 1000).size(),
              catalog.stats().entries);
}

// The provider an application writes over its catalog.
class CatalogProvider final : public SearchProvider {
public:
    // Holds a reference only, so the catalog must outlive the provider.
    explicit CatalogProvider(const SearchCatalog& catalog) : catalog_(catalog) {}
    std::optional<std::string> icon_name() const override { return std::nullopt; }
    std::string name() const override { return catalog_.name(); }
    std::optional<std::size_t> stats() const override { return catalog_.stats().entries; }
    bool cursor_is_current(const QueryCursor& cursor) const override { return catalog_.cursor_is_current(cursor); }
    std::vector<SearchResult> search_limited(std::string_view query, std::size_t limit) const override
    {
        return catalog_.search_limited(query, limit);
    }
    QueryPage query_page(std::string_view query, const std::optional<QueryCursor>& after, std::size_t size) const override
    {
        return catalog_.query_page(query, after, size);
    }
    // Resolves no address to a resource; the test below does not use it.
    std::optional<varo_actions::resource::Resource> resolve_hit(const varo_actions::ActionAddress&) const override
    {
        return std::nullopt;
    }

private:
    const SearchCatalog& catalog_;
};

TEST(SearchProvider, DefaultSearchAnswersAtMostTheDefaultLimit)
{
    SearchCatalog catalog("Zellix");
    for (int i = 0; i < 400; ++i) {
        catalog.upsert(std::to_string(i), "row " + std::to_string(i), result_titled(std::to_string(i)));
    }
    const CatalogProvider provider(catalog);
    // With 400 matches, search without a limit answers exactly 256.
    EXPECT_EQ(provider.search("row").size(), 256u);
    EXPECT_EQ(provider.stats(), 400u);
}

} // namespace
} // namespace varo_ui::search::provider
