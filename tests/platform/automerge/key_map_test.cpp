/*
 * Checks KeyProbe, the prepared form of a looked-up key, against plain byte comparison of
 * std::string_view. It also checks KeyMap against std::map after mixed inserts, erasures, copies
 * and the destruction of a map. Every test compares entry by entry and in iteration order, so any
 * ordering or lookup slip shows up as a mismatch.
 */
#include "automerge/key_map.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace automerge::detail {
namespace {

using namespace std::string_literals;

// The prepared comparison must order keys exactly as their bytes do,
// unsigned, including zero bytes, the inline/heap boundary and prefixes.
TEST(KeyProbe, OrdersAndMatchesLikeTheKeyBytes)
{
    // The keys cover the empty key, embedded and all-zero bytes, prefixes, bytes on both sides of
    // 0x7f (which must sort as unsigned), and lengths of 14, 15, 16 and 40 around the inline/heap
    // boundary.
    const std::vector<std::string> keys = {
        ""s,          "\0"s,         "\0\0"s,          "a"s,          "a\0"s,           "a\0b"s,
        "ab"s,        "1,0"s,        "10,0"s,          "1,10"s,       "\x7f"s,          "\x80"s,
        "\xff"s,      "\xff\xff"s,   std::string(15, 'z'), std::string(16, 'z'), std::string(15, 'z') + "\0"s,
        std::string(14, 'z') + "\xff", std::string(40, 'q'), std::string(15, '\0'), std::string(16, '\0'),
    };
    for (const std::string& stored_text : keys) {
        const KeyText stored(stored_text);
        for (const std::string& probe_text : keys) {
            const KeyProbe probe(probe_text);
            const std::string_view s = stored_text;
            const std::string_view p = probe_text;
            // follows(stored) must be true exactly when the stored key sorts strictly before the
            // probe; for example, "a" as stored and "a\0" as probe gives true, and the reverse
            // gives false.
            EXPECT_EQ(probe.follows(stored), s < p) << testing::PrintToString(s) << " vs " << testing::PrintToString(p);
            EXPECT_EQ(probe.matches(stored), s == p) << testing::PrintToString(s) << " vs " << testing::PrintToString(p);
        }
    }
}

TEST(KeyProbe, KeysReusedAfterAMoveCompareByTheirNewText)
{
    KeyText a("longer key");
    // a is moved from and then given new text, so a probe must see only "x" and nothing left from
    // "longer key".
    KeyText b(std::move(a));
    a = KeyText("x");
    EXPECT_TRUE(KeyProbe("x").matches(a));
    // A 20-byte key is overwritten by a one-byte key; equal keys must match, and follows must be
    // false because neither sorts before the other.
    KeyText c(std::string(20, 'h'));
    c = KeyText("y");
    EXPECT_TRUE(KeyProbe("y").matches(c));
    EXPECT_FALSE(KeyProbe("y").follows(c));
    EXPECT_TRUE(KeyProbe("longer key").matches(b));
}

// Cell keys written row by row (the import's order), then in a shuffled
// order with lookups and erasures, against std::map.
TEST(KeyMap, KeepsTextOrderAndFindsKeysInAnyInsertOrder)
{
    std::vector<std::string> keys;
    for (int row = 0; row < 60; ++row) {
        for (int col = 0; col < 40; ++col) {
            // Keys are "col,row" for 2400 cells written row by row, so text order (for example
            // "10,0" before "2,0") differs from insert order.
            keys.push_back(std::to_string(col) + "," + std::to_string(row));
        }
    }
    keys.push_back(std::string(30, 'k'));
    keys.push_back(std::string(31, 'k'));
    keys.push_back("");
    // A fixed seed makes the shuffled pass repeat exactly on every run.
    std::mt19937 rng(7);
    for (const bool shuffled : {false, true}) {
        if (shuffled) {
            std::shuffle(keys.begin(), keys.end(), rng);
        }
        KeyMap<int> map;
        std::map<std::string, int> expected;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            map.get_or_insert(keys[i]) = static_cast<int>(i);
            expected[keys[i]] = static_cast<int>(i);
            // On every third insert, key i/2 is erased; it was inserted already and may have been
            // erased before. For example, i=0 erases the key just written, and a repeated erase
            // must leave both maps unchanged.
            if (i % 3 == 0) {
                map.erase(keys[i / 2]);
                expected.erase(keys[i / 2]);
            }
        }
        ASSERT_EQ(map.size(), expected.size());
        auto want = expected.begin();
        // Iteration must yield keys in the same byte order as std::map, with the values written
        // last.
        for (const auto& entry : map) {
            ASSERT_EQ(entry.first.view(), want->first);
            EXPECT_EQ(entry.second, want->second);
            ++want;
        }
        for (const std::string& key : keys) {
            const auto it = expected.find(key);
            const int* found = map.find(key);
            ASSERT_EQ(found != nullptr, it != expected.end()) << key;
            if (found) {
                EXPECT_EQ(*found, it->second);
            }
        }
        // Rows only run from 0 to 59, so this key was never inserted.
        EXPECT_EQ(map.find("0,60"), nullptr);
    }
}

// A map filled in order into one block, with more keys than it reserved,
// then copied: inserts among the keys (which split chunks), erasures and the
// original's end leave each side with its own entries.
TEST(KeyMap, ABlockOutlivesTheMapThatMadeItWhileACopyHoldsItsChunks)
{
    struct Wide {
        int tag = 0;
        std::array<std::uint64_t, 31> rest{};
    };
    using Map = KeyMap<Wide>;
    // The reservation is sized past large_memory::mapped_from bytes of entries plus 100 more, and
    // filling 300 beyond it forces entries outside the one block.
    constexpr std::size_t reserved = large_memory::mapped_from / sizeof(Map::Entry) + 100;
    constexpr std::size_t filled = reserved + 300;
    auto key_of = [](std::size_t i) {
        char text[16];
        // Keys are zero-padded even numbers, so text order equals numeric order. A key with "x"
        // appended sorts between two neighbours: "00000000x" comes before "00000002".
        std::snprintf(text, sizeof text, "%08zu", i * 2);
        return std::string(text);
    };
    std::optional<Map> original(std::in_place);
    original->reserve_in_one_block(reserved);
    std::map<std::string, int> expected;
    for (std::size_t i = 0; i < filled; ++i) {
        original->get_or_insert(key_of(i)).tag = static_cast<int>(i);
        expected[key_of(i)] = static_cast<int>(i);
    }
    Map copy = *original;
    std::map<std::string, int> expected_copy = expected;
    // Stepping by 997 spreads the edits across the whole key range and its chunks.
    for (std::size_t i = 0; i < filled; i += 997) {
        const std::string between = key_of(i) + "x";
        copy.get_or_insert(between).tag = -static_cast<int>(i);
        expected_copy[between] = -static_cast<int>(i);
        // The copy and the original erase different keys (i+1 and i+2), so each side must keep the
        // entries that only the other erased.
        copy.erase(key_of(i + 1));
        expected_copy.erase(key_of(i + 1));
        original->erase(key_of(i + 2));
        expected.erase(key_of(i + 2));
    }
    auto check = [](const Map& map, const std::map<std::string, int>& want) {
        ASSERT_EQ(map.size(), want.size());
        auto w = want.begin();
        for (const auto& entry : map) {
            ASSERT_EQ(entry.first.view(), w->first);
            ASSERT_EQ(entry.second.tag, w->second);
            ++w;
        }
    };
    check(*original, expected);
    // The map that made the block is destroyed here, and the copy must still read its own entries
    // afterwards.
    original.reset();
    check(copy, expected_copy);
    // This key lies beyond the reserved part of the block, so the copy must still hold it after
    // the original is gone.
    ASSERT_NE(copy.find(key_of(filled - 1)), nullptr);
    EXPECT_EQ(copy.find(key_of(filled - 1))->tag, static_cast<int>(filled - 1));
}

} // namespace
} // namespace automerge::detail
