/*
 * Keeps the posting lists of the inverted index in step as entries are indexed and removed. Each
 * added posting stores a PostingRef (list number and position) on its entry. Removal then swaps
 * the list's last posting into the hole and patches that posting's own ref, so no list is ever
 * scanned. Emptied lists are unmapped and their numbers recycled through free_lists. The word and
 * trigram tables share the same generic code, and an entry's normalized text must be set before it
 * is indexed.
 */
#include "varo_search/search_index.hpp"

#include "varo_search/search_text.hpp"

namespace varo_ui::search::provider {
namespace {

// Returns the key's list number or makes one, reusing a freed number before growing the vectors; a
// freed list's slots are already empty.
template <typename Key, typename Map>
std::uint32_t list_for(PostingTable<Key, Map>& table, const Key& key)
{
    if (const auto found = table.lists_by_key.find(key); found != table.lists_by_key.end()) {
        return found->second;
    }
    std::uint32_t list = 0;
    if (!table.free_lists.empty()) {
        list = table.free_lists.back();
        table.free_lists.pop_back();
        table.keys[list] = key;
    } else {
        list = static_cast<std::uint32_t>(table.lists.size());
        table.lists.emplace_back();
        table.keys.push_back(key);
    }
    table.lists_by_key.emplace(key, list);
    return list;
}

template <typename Key, typename Map>
void add_posting(PostingTable<Key, Map>& table, std::vector<PostingRef>& refs, EntrySlot slot, const Key& key)
{
    const std::uint32_t list = list_for(table, key);
    std::vector<EntrySlot>& slots = table.lists[list].slots;
    // The position is the list's length before the push, e.g. a list holding 3 slots gives
    // position 3.
    refs.push_back({list, static_cast<std::uint32_t>(slots.size())});
    slots.push_back(slot);
    ++table.postings;
}

// Removes the posting at `ref` by moving the list's last posting into its
// place, and tells that posting's entry where it went.
template <typename Key, typename Map, typename RefsOf>
void remove_posting(PostingTable<Key, Map>& table, PostingRef ref, RefsOf&& refs_of)
{
    std::vector<EntrySlot>& slots = table.lists[ref.list].slots;
    const EntrySlot moved = slots.back();
    slots[ref.position] = moved;
    slots.pop_back();
    --table.postings;
    // When the removed posting was the list's last one, nothing moved and there is no ref to
    // patch.
    if (ref.position < slots.size()) {
        // An entry holds at most one posting per list, since text_tokens and text_grams yield
        // distinct keys, so the first ref into this list is the one to fix.
        for (PostingRef& other : refs_of(moved)) {
            if (other.list == ref.list) {
                other.position = ref.position;
                break;
            }
        }
    }
    if (slots.empty()) {
        table.lists_by_key.erase(table.keys[ref.list]);
        // Resetting the key drops a freed word's string until the number is reused.
        table.keys[ref.list] = Key();
        table.free_lists.push_back(ref.list);
    }
}

} // namespace

void index_tokens(SearchIndex& index, EntrySlot slot)
{
    for (const std::string& token : text_tokens(index.entries[slot].normalized)) {
        add_posting(index.tokens, index.entries[slot].tokens, slot, token);
    }
}

void index_grams(SearchIndex& index, EntrySlot slot)
{
    for (const std::uint32_t gram : text_grams(index.entries[slot].normalized)) {
        add_posting(index.grams, index.entries[slot].grams, slot, gram);
    }
}

void remove_postings(SearchIndex& index, EntrySlot slot)
{
    IndexedEntry& entry = index.entries[slot];
    // This entry's own refs are not patched during the loop: the entry is listed once per list, so
    // the moved posting is always another entry's.
    for (const PostingRef ref : entry.tokens) {
        remove_posting(index.tokens, ref, [&](EntrySlot other) -> std::vector<PostingRef>& { return index.entries[other].tokens; });
    }
    entry.tokens.clear();
    for (const PostingRef ref : entry.grams) {
        remove_posting(index.grams, ref, [&](EntrySlot other) -> std::vector<PostingRef>& { return index.entries[other].grams; });
    }
    entry.grams.clear();
}

} // namespace varo_ui::search::provider
