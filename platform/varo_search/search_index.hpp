#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "varo_search/key_table.hpp"

// The inverted index behind a search catalog: every entry's words (for
// exact and prefix matches) and the trigrams of its words (for matches
// inside a word), each with the list of entries that hold it. Not
// synchronised: the catalog guards it.
namespace varo_ui::search::provider {

// Where an entry stands in one posting list, so that removing it costs
// the entry's own words and grams, never the length of a list.
struct PostingRef {
    std::uint32_t list = 0;
    std::uint32_t position = 0;
};

struct PostingList {
    std::vector<EntrySlot> slots; // unordered
};

struct IndexedEntry {
    // Key, indexed text and result (entry_record.hpp). Its header alone
    // outgrows the string's inline buffer, so its bytes stay put when the
    // entry moves, and the key table may point at them.
    std::string record;
    std::string normalized; // normalize_search_text of the indexed text
    std::uint64_t sequence = 0; // order of the first upsert under this key
    std::vector<PostingRef> tokens;
    std::vector<PostingRef> grams;
    bool live = false;
};

// A family of posting lists under keys of one type (words or grams); an
// emptied list is dropped and its number reused.
template <typename Key, typename Map>
struct PostingTable {
    Map lists_by_key;                   // key -> list number
    std::vector<PostingList> lists;     // by list number
    std::vector<Key> keys;              // by list number
    std::vector<std::uint32_t> free_lists;
    std::size_t postings = 0;
};

using TokenTable = PostingTable<std::string, std::map<std::string, std::uint32_t, std::less<>>>;
using GramTable = PostingTable<std::uint32_t, std::unordered_map<std::uint32_t, std::uint32_t>>;

struct SearchIndex {
    std::vector<IndexedEntry> entries; // by slot
    std::vector<EntrySlot> free_slots;
    KeyTable slots_by_key;
    TokenTable tokens;
    GramTable grams;
    std::uint64_t next_sequence = 0;
    // The slot of the last upsert. An application re-enters its entries in
    // the same order each time, so the next upsert's entry is most often
    // the one in the following slot: checking there first costs no hash
    // and no table lookup, and reads memory in order.
    EntrySlot last_upserted = 0;
};

// Adds the entry at `slot` to the posting list of each word of its
// normalised text.
void index_tokens(SearchIndex& index, EntrySlot slot);
// Adds the entry at `slot` to the posting list of each trigram of its words.
void index_grams(SearchIndex& index, EntrySlot slot);
// Takes the entry at `slot` out of every posting list it is in.
void remove_postings(SearchIndex& index, EntrySlot slot);

} // namespace varo_ui::search::provider
