#include "base/radix_sort.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace zellix {
namespace {

struct Record {
    std::uint64_t key = 0;
    std::size_t arrival = 0;
    friend bool operator==(const Record&, const Record&) = default;
};

// The same order as a stable comparison sort, equal keys in their order of
// arrival, over keys that differ in low, middle and high digits only, with
// many repeats, in short and long lists.
TEST(RadixSort, GivesTheStableSortsOrder)
{
    std::mt19937_64 random(7);
    const std::vector<std::uint64_t> spreads = {0, 0xff, 0xffffff, 0xffff0000ull, 0xffffffffffffffffull,
                                                (std::uint64_t{1} << 52) | 0x3ff};
    for (const std::size_t size : {std::size_t{0}, std::size_t{5}, std::size_t{255}, std::size_t{256}, std::size_t{20000}}) {
        for (const std::uint64_t spread : spreads) {
            SCOPED_TRACE("size " + std::to_string(size) + ", spread " + std::to_string(spread));
            std::vector<Record> records(size);
            for (std::size_t i = 0; i < size; ++i) {
                // Few distinct keys among the short lists' and many repeats.
                records[i] = {(random() % (size / 4 + 2)) * 0x9E3779B97F4A7C15ull & spread, i};
            }
            std::vector<Record> expected = records;
            std::stable_sort(expected.begin(), expected.end(),
                             [](const Record& a, const Record& b) { return a.key < b.key; });
            radix_sort(records, [](const Record& r) { return r.key; });
            EXPECT_EQ(records, expected);
        }
    }
}

} // namespace
} // namespace zellix
