#pragma once
// Sorting many records by an unsigned key of up to 64 bits in passes over
// its 16-bit digits, least significant first: linear in the records, where
// a comparison sort of a sheet's cells costs a dozen compares each.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace zellix {

// Sorts `items` by `key_of(item)` (a std::uint64_t), keeping the order of
// equal keys. A digit that every key shares moves nothing and is skipped.
template <typename T, typename KeyOf>
void radix_sort(std::vector<T>& items, KeyOf key_of)
{
    if (items.size() < 256) {
        std::stable_sort(items.begin(), items.end(),
                         [&](const T& a, const T& b) { return key_of(a) < key_of(b); });
        return;
    }
    std::uint64_t used_bits = 0;
    for (const T& item : items) {
        used_bits |= key_of(item);
    }
    std::vector<T> sorted;
    std::vector<std::size_t> starts(std::size_t{1} << 16);
    for (unsigned shift = 0; shift < 64 && (used_bits >> shift) != 0; shift += 16) {
        const auto digit = [&](const T& item) { return static_cast<std::size_t>((key_of(item) >> shift) & 0xffffu); };
        std::fill(starts.begin(), starts.end(), 0);
        for (const T& item : items) {
            ++starts[digit(item)];
        }
        if (std::find(starts.begin(), starts.end(), items.size()) != starts.end()) {
            continue;
        }
        std::size_t next = 0;
        for (std::size_t& start : starts) {
            next += std::exchange(start, next);
        }
        sorted.resize(items.size());
        for (T& item : items) {
            sorted[starts[digit(item)]++] = std::move(item);
        }
        items.swap(sorted);
    }
}

} // namespace zellix
