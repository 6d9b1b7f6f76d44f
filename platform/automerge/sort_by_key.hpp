#pragma once
// Sorting records by a 64-bit `key` member, as loads sort ops by op id and
// objects by Lamport order.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace automerge::detail {

// A counting sort by the key's low half, then a stable one by its high half,
// when both are dense enough; else std::sort. Entries whose keys are each
// value of one range exactly once are placed directly.
template <typename E>
void sort_by_key(std::vector<E>& entries)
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
    if (entries.size() < 64 || max_low > 4 * entries.size() + 1024 || max_high > 4 * entries.size() + 1024) {
        std::sort(entries.begin(), entries.end(), [](const E& a, const E& b) { return a.key < b.key; });
        return;
    }
    std::vector<E> tmp(entries.size());
    auto pass = [](std::vector<E>& from, std::vector<E>& to, std::size_t buckets, auto digit) {
        std::vector<std::uint32_t> count(buckets + 1, 0);
        for (const auto& e : from) {
            ++count[digit(e) + 1];
        }
        for (std::size_t i = 1; i <= buckets; ++i) {
            count[i] += count[i - 1];
        }
        for (auto& e : from) {
            to[count[digit(e)]++] = e;
        }
    };
    pass(entries, tmp, static_cast<std::size_t>(max_low) + 1,
         [](const E& e) { return static_cast<std::size_t>(e.key & 0xffffffffu); });
    if (max_high == 0) {
        entries.swap(tmp);
        return;
    }
    pass(tmp, entries, static_cast<std::size_t>(max_high) + 1,
         [](const E& e) { return static_cast<std::size_t>(e.key >> 32); });
}

} // namespace automerge::detail
