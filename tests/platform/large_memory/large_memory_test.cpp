/*
 * Tests LargeAllocator and LargeBuffer on both sides of the mapped_from threshold. A vector using
 * the allocator is grown past three times the threshold, then copied, shrunk below it and moved;
 * each step must keep its deterministic words. Buffers are written at their first and last byte
 * and checked for alignment.
 */
#include "large_memory/large_memory.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace large_memory {
namespace {

using Words = std::vector<std::uint64_t, LargeAllocator<std::uint64_t>>;

std::uint64_t word(std::size_t i)
{
    return i * 0x9e3779b97f4a7c15ULL;
}

bool holds_words(const Words& v, std::size_t n)
{
    if (v.size() != n) {
        return false;
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (v[i] != word(i)) {
            return false;
        }
    }
    return true;
}

// A vector grows from the heap into a mapping and moves between them as it
// grows, is copied and shrinks: its elements stay as they were.
TEST(LargeAllocator, AVectorKeepsItsElementsAcrossTheMappedSize)
{
    // mapped_from counts bytes; this converts it to a number of 8-byte words.
    const std::size_t mapped = mapped_from / sizeof(std::uint64_t);
    Words v;
    for (std::size_t i = 0; i < 3 * mapped; ++i) {
        v.push_back(word(i));
    }
    EXPECT_TRUE(holds_words(v, 3 * mapped));
    const Words copy = v;
    EXPECT_TRUE(holds_words(copy, 3 * mapped));
    // Shrinking to half the threshold brings the storage back under mapped_from.
    v.resize(mapped / 2);
    v.shrink_to_fit();
    EXPECT_TRUE(holds_words(v, mapped / 2));
    Words moved = std::move(v);
    moved.push_back(word(mapped / 2));
    EXPECT_TRUE(holds_words(moved, mapped / 2 + 1));
    // SIZE_MAX / 4 elements of 8 bytes each overflow size_t, so the allocator must refuse before
    // asking for memory.
    EXPECT_THROW((void)LargeAllocator<std::uint64_t>().allocate(SIZE_MAX / 4), std::bad_array_new_length);
}

TEST(LargeBuffer, EveryByteIsWritableOnTheHeapAndMapped)
{
    // The second size lies past mapped_from and is not a multiple of a page.
    for (const std::size_t bytes : {std::size_t{1000}, mapped_from + 12345}) {
        LargeBuffer buffer(bytes);
        ASSERT_EQ(buffer.size(), bytes);
        buffer.data()[0] = 1;
        buffer.data()[bytes - 1] = 2;
        EXPECT_EQ(buffer.data()[0] + buffer.data()[bytes - 1], 3);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer.data()) % alignof(std::max_align_t), 0u);
    }
}

} // namespace
} // namespace large_memory
