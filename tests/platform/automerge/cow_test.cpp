#include "automerge/cow.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>

namespace automerge::detail {
namespace {

// Wide enough that a test's few hundred thousand elements fill a block
// worth making alone.
struct Wide {
    std::uint64_t tag = 0;
    std::array<std::uint64_t, 31> rest{};
};

// Elements made in one block, more pushed than reserved, then copied: each
// side's writes, pops and the other's end leave the other's elements as
// they were.
TEST(ChunkedVector, ABlockOutlivesTheVectorThatMadeItWhileACopyHoldsItsChunks)
{
    using Vector = ChunkedVector<Wide, 64>;
    constexpr std::size_t reserved = large_memory::mapped_from / sizeof(Wide) + 100;
    constexpr std::size_t pushed = reserved + 300;
    ASSERT_TRUE(ChunkBlock::worth(reserved * sizeof(Wide)));
    std::optional<Vector> original(std::in_place);
    original->reserve_in_one_block(reserved);
    for (std::size_t i = 0; i < pushed; ++i) {
        original->push_back(Wide{i, {}});
    }
    Vector copy = *original;
    copy.for_write(5).tag = 1'000'005;
    copy.push_back(Wide{pushed, {}});
    original->for_write(7).tag = 2'000'007;
    for (int i = 0; i < 500; ++i) {
        original->pop_back();
    }
    EXPECT_EQ((*original)[7].tag, 2'000'007u);
    EXPECT_EQ((*original)[5].tag, 5u);
    original.reset();
    ASSERT_EQ(copy.size(), pushed + 1);
    for (std::size_t i = 0; i < copy.size(); ++i) {
        const std::uint64_t want = i == 5 ? 1'000'005 : i;
        ASSERT_EQ(copy[i].tag, want) << i;
    }
}

} // namespace
} // namespace automerge::detail
