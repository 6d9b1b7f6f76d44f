// Searching a cell map forward from a position gives what a search of the
// whole map gives, wherever the search starts.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "formula/cell_map.hpp"

namespace zellix {
namespace {

TEST(CellMap, LowerBoundFromAnyStartIsTheLowerBound)
{
    std::mt19937 random(7);
    std::vector<CellMap<int>::Entry> entries;
    for (int i = 0; i < 300; ++i) {
        entries.push_back({{static_cast<std::uint32_t>(random() % 20), static_cast<std::uint32_t>(random() % 40)}, i});
    }
    const CellMap<int> map = CellMap<int>::from_entries(entries);
    const std::span<const CellAddress> keys = map.keys();
    for (std::uint32_t row = 0; row < 42; ++row) {
        for (std::uint32_t col = 0; col < 22; ++col) {
            const CellAddress cell{col, row};
            const auto expected = static_cast<std::size_t>(
                std::lower_bound(keys.begin(), keys.end(), cell, row_major_less) - keys.begin());
            // Before the answer, at it, past it, and out of the map.
            for (const std::size_t from : {std::size_t{0}, expected / 2, expected, expected + 1,
                                           static_cast<std::size_t>(random() % (map.size() + 1)), map.size(),
                                           map.size() + 5}) {
                ASSERT_EQ(map.lower_bound_from(from, cell), expected) << col << "," << row << " from " << from;
                std::size_t next = from;
                const int* found = map.find_from(next, cell);
                EXPECT_EQ(next, expected);
                EXPECT_EQ(found, map.find(cell));
            }
        }
    }
}

} // namespace
} // namespace zellix
