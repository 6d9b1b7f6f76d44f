#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "varo_search/search_index.hpp"
#include "varo_search/search_result.hpp"
#include "varo_search/writer_first_lock.hpp"

namespace varo_ui::search::provider {

// How many results a search answers unless its caller says otherwise.
inline constexpr std::size_t default_search_limit = 256;

enum class UpsertOutcome {
    added,
    replaced,  // the text or the result changed
    unchanged, // same text and result: nothing was done
    refused,   // a field of 4 GiB or more, or a catalog of 2^32 - 1 entries
};

// Where a paged query goes on: the catalog's generation when the page was
// made and the position of the next result.
struct QueryCursor {
    std::uint64_t generation = 0;
    std::size_t offset = 0;

    bool operator==(const QueryCursor&) const = default;
};

struct QueryPage {
    std::vector<SearchResult> results;
    std::optional<QueryCursor> next; // absent after the last page
};

struct CatalogStats {
    std::size_t token_lists = 0; // distinct words indexed
    std::size_t gram_lists = 0;  // distinct trigrams indexed
    std::size_t postings = 0;    // entries listed under words and trigrams
    std::size_t entries = 0;     // entries in the catalog
    std::uint64_t generation = 0;
};

// A named set of searchable entries, each under a unique key with the text
// it is found by and the result it shows. Safe to share between threads:
// updates take the catalog's write lock, queries its read lock, so searches
// on another thread see each update whole.
//
// Queries are split into words the way indexed texts are (after
// normalize_search_text); an entry matches when each query word is one of
// its words, the start of one, or found inside one. Entries whose every
// query word matched exactly come first, then those where each matched at
// least as a prefix, then the rest; within a rank, entries keep the order
// in which their keys were first added.
class SearchCatalog {
public:
    explicit SearchCatalog(std::string name);
    SearchCatalog(const SearchCatalog&) = delete;
    SearchCatalog& operator=(const SearchCatalog&) = delete;

    const std::string& name() const noexcept { return name_; }

    // Adds or replaces the entry under `key`. An entry whose text and result
    // are both unchanged is left as it is, without touching the index or the
    // generation, so re-entering everything after each change stays cheap
    // and open query cursors stay current.
    UpsertOutcome upsert(std::string_view key, std::string_view indexed_text, const SearchResult& result);
    // Removes the entry under `key`; false when there was none.
    bool remove(std::string_view key);

    CatalogStats stats() const;
    // Whether the catalog is unchanged since the cursor's page was made.
    bool cursor_is_current(const QueryCursor& cursor) const;

    // At most `limit` best results for the query.
    std::vector<SearchResult> search_limited(std::string_view query, std::size_t limit = default_search_limit) const;
    // `page_size` results from the cursor's position (from the first result
    // without one), with a cursor to the next page when there is more.
    QueryPage query_page(std::string_view query, const std::optional<QueryCursor>& after, std::size_t page_size) const;

private:
    std::string name_;
    mutable WriterFirstLock mutex_;
    SearchIndex index_;
    std::uint64_t generation_ = 0; // counts the changes of the entries
};

// The matching entries of `query` in rank order, at most `needed` of them;
// `more` tells whether further matches exist.
std::vector<EntrySlot> ranked_matches(const SearchIndex& index, std::string_view query, std::size_t needed, bool& more);

} // namespace varo_ui::search::provider
