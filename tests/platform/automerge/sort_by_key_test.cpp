/*
 * Checks detail::sort_by_key over many shapes of 64-bit keys, each built from a high and a low
 * 32-bit half, including dense ranges, sparse and gappy keys, keys using all 64 bits, duplicates,
 * and the tiny and empty cases. Each case's keys are scrambled into entries whose payload records
 * each entry's index in the original key list. After sorting, the test checks three things: the
 * size is unchanged, the keys are in order, and every original index appears exactly once beside
 * its own key.
 */
#include "automerge/sort_by_key.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace automerge {
namespace {

struct Entry {
    std::uint64_t key = 0;
    std::uint32_t payload = 0;
};

std::uint64_t key_of(std::uint32_t high, std::uint32_t low)
{
    // The high half lands in the top 32 bits; for example, key_of(3, 100) is 3 * 2^32 + 100.
    return (std::uint64_t{high} << 32) | low;
}

// Keys in a scrambled order, each entry tagged with where it started.
std::vector<Entry> scrambled(std::vector<std::uint64_t> keys)
{
    std::vector<Entry> out;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        // Since 7919 shares no factor with any size used here, i * 7919 mod n visits each index
        // once; for n = 4 the order is 0, 3, 2, 1. An empty list never reaches the modulo.
        const std::size_t from = (i * 7919) % keys.size(); // a permutation: 7919 is a prime dividing no size here
        out.push_back({keys[from], static_cast<std::uint32_t>(from)});
    }
    return out;
}

std::vector<std::uint64_t> dense(std::uint32_t high, std::uint32_t first, std::size_t n)
{
    std::vector<std::uint64_t> keys;
    for (std::size_t i = 0; i < n; ++i) {
        keys.push_back(key_of(high, first + static_cast<std::uint32_t>(i)));
    }
    return keys;
}

TEST(SortByKey, SortsEveryShapeOfKeysKeepingEachEntryOnce)
{
    struct Case {
        std::string name;
        std::vector<std::uint64_t> keys;
    };
    std::vector<Case> cases;
    cases.push_back({"one range, each key once", dense(3, 100, 5000)});
    {
        auto keys = dense(3, 100, 5000); // still a range of 5000 values, one missing and one twice
        // Index 17 holds low 117, so 117 appears twice and 4421, the old value at 4321, is gone.
        keys[4321] = keys[17];
        cases.push_back({"one range, a key twice", keys});
    }
    {
        auto keys = dense(0, 1, 3000);
        // Keys run 1..3000, so 3000 now appears twice and 2 is gone.
        keys[1] = keys[2999];
        cases.push_back({"the largest key twice", keys});
    }
    {
        auto keys = dense(1, 0, 3000);
        auto more = dense(2, 0, 3000);
        keys.insert(keys.end(), more.begin(), more.end());
        cases.push_back({"two high halves, dense", keys});
    }
    {
        std::vector<std::uint64_t> keys;
        for (std::uint32_t i = 0; i < 3000; ++i) {
            // The unsigned product wraps modulo 2^32, scattering the low halves, and the high half
            // cycles through 0..6.
            keys.push_back(key_of(i % 7, i * 1000003u));
        }
        cases.push_back({"sparse", keys});
    }
    {
        std::vector<std::uint64_t> keys; // one actor's objects, made every other op
        for (std::uint32_t i = 0; i < 5000; ++i) {
            // The high halves are the odd numbers 1..9999 and every low half is zero.
            keys.push_back(key_of(2 * i + 1, 0));
        }
        cases.push_back({"one low half, gaps in the high", keys});
    }
    {
        std::vector<std::uint64_t> keys; // every bit in play, some keys repeated
        std::uint64_t x = 88172645463325252ULL;
        for (int i = 0; i < 4000; ++i) {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            // Every tenth key copies an earlier one (at i = 9 it repeats keys[4]), so duplicates
            // sit among bits spread by the shift-and-xor steps.
            keys.push_back(i % 10 == 9 ? keys[static_cast<std::size_t>(i) / 2] : x);
        }
        keys.push_back(UINT64_MAX);
        keys.push_back(0);
        cases.push_back({"all 64 bits", keys});
    }
    cases.push_back({"all alike", std::vector<std::uint64_t>(100, key_of(4, 4))});
    cases.push_back({"few", {key_of(0, 9), key_of(0, 2), key_of(0, 2), key_of(1, 0)}});
    cases.push_back({"one", {key_of(5, 5)}});
    cases.push_back({"none", {}});

    for (const auto& c : cases) {
        auto entries = scrambled(c.keys);
        // This unsorted copy is only used for its size; the keys are checked against c.keys
        // through each payload.
        const auto given = entries;
        detail::sort_by_key(entries);
        ASSERT_EQ(entries.size(), given.size()) << c.name;
        EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end(),
                                   [](const Entry& a, const Entry& b) { return a.key < b.key; }))
            << c.name;
        // Every entry is there once, with its own key.
        std::vector<bool> seen(given.size(), false);
        for (const Entry& e : entries) {
            ASSERT_LT(e.payload, given.size()) << c.name;
            // With the sizes equal, seeing no payload twice proves the result is a permutation of
            // the input.
            EXPECT_FALSE(seen[e.payload]) << c.name;
            seen[e.payload] = true;
            EXPECT_EQ(e.key, c.keys[e.payload]) << c.name;
        }
    }
}

} // namespace
} // namespace automerge
