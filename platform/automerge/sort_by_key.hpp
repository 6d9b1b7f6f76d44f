#pragma once
// Sorting records by a 64-bit `key` member, as loads sort ops by op id and
// objects by Lamport order.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace automerge::detail {

// A radix sort (std::sort for a few entries). Entries whose keys are each
// value of one range exactly once are placed directly.
template <typename E, typename Allocator>
void sort_by_key(std::vector<E, Allocator>& entries)
{
    std::uint64_t max_low = 0;
    std::uint64_t max_high = 0;
    std::uint64_t min_key = UINT64_MAX;
    for (const auto& e : entries) {
        max_low = std::max<std::uint64_t>(max_low, e.key & 0xffffffffu);
        max_high = std::max<std::uint64_t>(max_high, e.key >> 32);
        min_key = std::min(min_key, e.key);
    }
    // One high half and every low half of a range exactly once (one actor's
    // ops, say): each entry's place is its key, and the entries are swapped
    // into their places without a second array. A repeated key finds its
    // place taken by its twin, and then the general sort runs.
    if (!entries.empty() && (min_key >> 32) == max_high && max_low - (min_key & 0xffffffffu) + 1 == entries.size()) {
        bool repeated = false;
        for (std::size_t i = 0; i < entries.size() && !repeated; ++i) {
            while (entries[i].key != min_key + i) {
                const auto place = static_cast<std::size_t>(entries[i].key - min_key);
                if (entries[place].key == entries[i].key) {
                    repeated = true;
                    break;
                }
                std::swap(entries[i], entries[place]);
            }
        }
        if (!repeated) {
            return;
        }
    }
    if (entries.size() < 64) {
        std::sort(entries.begin(), entries.end(), [](const E& a, const E& b) { return a.key < b.key; });
        return;
    }
    // Least significant digit first, over the bits that differ between
    // keys only (a document of one actor has one rank in every key's low
    // half). Bytes as digits keep the counts in the first-level cache and
    // the places written to few enough for the cache and the page table's
    // cache to follow: a digit as wide as the counters themselves would
    // count and place every entry at random across memory.
    std::uint64_t any = 0;
    std::uint64_t all = ~std::uint64_t{0};
    for (const auto& e : entries) {
        any |= e.key;
        all &= e.key;
    }
    const std::uint64_t differing = any ^ all;
    if (differing == 0) {
        return;
    }
    constexpr unsigned digit_bits = 8;
    constexpr std::size_t buckets = std::size_t{1} << digit_bits;
    std::vector<E, Allocator> tmp(entries.size());
    std::vector<E, Allocator>* from = &entries;
    std::vector<E, Allocator>* to = &tmp;
    std::vector<std::size_t> count(buckets);
    unsigned shift = static_cast<unsigned>(std::countr_zero(differing));
    for (;;) {
        auto digit = [shift](const E& e) { return static_cast<std::size_t>(e.key >> shift) & (buckets - 1); };
        std::fill(count.begin(), count.end(), 0);
        for (const auto& e : *from) {
            ++count[digit(e)];
        }
        std::size_t start = 0;
        for (auto& c : count) {
            start += std::exchange(c, start);
        }
        for (const auto& e : *from) {
            (*to)[count[digit(e)]++] = e;
        }
        std::swap(from, to);
        const unsigned next = shift + digit_bits;
        if (next >= 64 || (differing >> next) == 0) {
            break;
        }
        shift = next + static_cast<unsigned>(std::countr_zero(differing >> next));
    }
    if (from != &entries) {
        entries.swap(tmp);
    }
}

} // namespace automerge::detail
