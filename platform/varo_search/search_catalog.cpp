/*
 * SearchCatalog guards a SearchIndex with a shared mutex: upsert and remove lock it exclusively,
 * stats and queries in shared mode. Each entry's record string lives in entries, and the key table
 * points at that string's bytes, so replacing a record must also re-point its bucket. generation_
 * advances on every change. Query cursors carry it, so cursor_is_current can tell a page read from
 * an older index.
 */
#include "varo_search/search_catalog.hpp"

#include <limits>
#include <mutex>
#include <shared_mutex>

#include "varo_search/entry_record.hpp"
#include "varo_search/search_text.hpp"

namespace varo_ui::search::provider {
namespace {

// The most recently freed slot is reused first; otherwise one is appended. Live entries keep their
// slot numbers.
EntrySlot new_slot(SearchIndex& index)
{
    if (!index.free_slots.empty()) {
        const EntrySlot slot = index.free_slots.back();
        index.free_slots.pop_back();
        return slot;
    }
    index.entries.emplace_back();
    return static_cast<EntrySlot>(index.entries.size() - 1);
}

void index_text(SearchIndex& index, EntrySlot slot, std::string_view indexed_text)
{
    IndexedEntry& entry = index.entries[slot];
    // The normalized text is stored first, because tokens and grams are indexed from the entry
    // rather than from the argument.
    entry.normalized = normalize_search_text(indexed_text);
    index_tokens(index, slot);
    index_grams(index, slot);
}

std::vector<SearchResult> results_of(const SearchIndex& index, const std::vector<EntrySlot>& slots, std::size_t from)
{
    std::vector<SearchResult> results;
    for (std::size_t i = from; i < slots.size(); ++i) {
        results.push_back(record_result(index.entries[slots[i]].record.data()));
    }
    return results;
}

// offset + count without wrapping.
std::size_t saturating_add(std::size_t offset, std::size_t count) noexcept
{
    // Offset max-1 with count 5 gives max instead of wrapping to 3.
    return count > std::numeric_limits<std::size_t>::max() - offset ? std::numeric_limits<std::size_t>::max()
                                                                      : offset + count;
}

} // namespace

SearchCatalog::SearchCatalog(std::string name) : name_(std::move(name)) {}

UpsertOutcome SearchCatalog::upsert(std::string_view key, std::string_view indexed_text, const SearchResult& result)
{
    std::unique_lock lock(mutex_);
    // Fast path for callers that upsert entries in their stored order: the slot after the last
    // upserted one is tried with a single record comparison and no hashing. live excludes freed
    // slots, whose records are empty.
    const EntrySlot guess = index_.last_upserted + 1;
    if (guess < index_.entries.size() && index_.entries[guess].live
        && record_equals(index_.entries[guess].record.data(), key, indexed_text, result)) {
        index_.last_upserted = guess;
        return UpsertOutcome::unchanged;
    }
    const std::uint64_t hash = KeyTable::hash_key(key);
    const std::size_t bucket = index_.slots_by_key.find(hash, key);
    if (bucket != KeyTable::npos) {
        // last_upserted follows the found slot even when nothing changes, so the next guess
        // continues from there.
        index_.last_upserted = index_.slots_by_key.slot_at(bucket);
        if (record_equals(index_.slots_by_key.record_at(bucket), key, indexed_text, result)) {
            return UpsertOutcome::unchanged;
        }
    }
    std::optional<std::string> record = make_entry_record(key, indexed_text, result);
    if (!record) {
        return UpsertOutcome::refused;
    }
    if (bucket != KeyTable::npos) {
        const EntrySlot slot = index_.slots_by_key.slot_at(bucket);
        IndexedEntry& entry = index_.entries[slot];
        // Compared before the move, because the old record's view dies when the record is
        // replaced.
        const bool same_text = record_indexed_text(entry.record.data()) == indexed_text;
        entry.record = std::move(*record);
        // The bucket pointed at the old string's bytes, which the move assignment released.
        index_.slots_by_key.set_record(bucket, entry.record.data());
        // Postings are rebuilt only when the indexed text changed; a new group, title, subtitle or
        // action keeps them.
        if (!same_text) {
            remove_postings(index_, slot);
            index_text(index_, slot, indexed_text);
        }
        ++generation_;
        return UpsertOutcome::replaced;
    }
    // Refused once the key count reaches the largest EntrySlot value.
    if (index_.slots_by_key.size() >= std::numeric_limits<EntrySlot>::max()) {
        return UpsertOutcome::refused;
    }
    const EntrySlot slot = new_slot(index_);
    IndexedEntry& entry = index_.entries[slot];
    entry.record = std::move(*record);
    entry.sequence = index_.next_sequence++;
    entry.live = true;
    index_text(index_, slot, indexed_text);
    // Inserted after the record moved into the entry, so the bucket points at the bytes the entry
    // keeps.
    index_.slots_by_key.insert(hash, entry.record.data(), slot);
    index_.last_upserted = slot;
    ++generation_;
    return UpsertOutcome::added;
}

bool SearchCatalog::remove(std::string_view key)
{
    std::unique_lock lock(mutex_);
    const std::size_t bucket = index_.slots_by_key.find(KeyTable::hash_key(key), key);
    if (bucket == KeyTable::npos) {
        return false;
    }
    const EntrySlot slot = index_.slots_by_key.slot_at(bucket);
    // The key and postings go first, then the entry is reset and its slot queued for reuse by
    // new_slot.
    index_.slots_by_key.erase(bucket);
    remove_postings(index_, slot);
    index_.entries[slot] = IndexedEntry{};
    index_.free_slots.push_back(slot);
    ++generation_;
    return true;
}

CatalogStats SearchCatalog::stats() const
{
    std::shared_lock lock(mutex_);
    return CatalogStats{
        index_.tokens.lists_by_key.size(),
        index_.grams.lists_by_key.size(),
        index_.tokens.postings + index_.grams.postings,
        index_.slots_by_key.size(),
        generation_,
    };
}

bool SearchCatalog::cursor_is_current(const QueryCursor& cursor) const
{
    std::shared_lock lock(mutex_);
    return cursor.generation == generation_;
}

std::vector<SearchResult> SearchCatalog::search_limited(std::string_view query, std::size_t limit) const
{
    std::shared_lock lock(mutex_);
    bool more = false;
    return results_of(index_, ranked_matches(index_, query, limit, more), 0);
}

QueryPage SearchCatalog::query_page(std::string_view query, const std::optional<QueryCursor>& after, std::size_t page_size) const
{
    std::shared_lock lock(mutex_);
    const std::size_t offset = after ? after->offset : 0;
    // A page asks ranked_matches for offset + page_size results and drops the first offset of
    // them. Offset 20 with size 20 ranks 40 and returns the last 20.
    const std::size_t end = saturating_add(offset, page_size);
    bool more = false;
    const std::vector<EntrySlot> slots = ranked_matches(index_, query, end, more);
    QueryPage page{results_of(index_, slots, offset), std::nullopt};
    // A next cursor exists only when ranked_matches reports matches beyond end, and it carries the
    // current generation.
    if (more) {
        page.next = QueryCursor{generation_, end};
    }
    return page;
}

} // namespace varo_ui::search::provider
