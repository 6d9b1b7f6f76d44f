#include "formula/huge_pages.hpp"

#include <sys/mman.h>

#include <cstdint>

namespace zellix {

namespace {

constexpr std::size_t smallest_advised = std::size_t{8} << 20;
constexpr std::uintptr_t page = 4096;

} // namespace

void advise_huge_pages(const void* data, std::size_t bytes) noexcept
{
    if (data == nullptr || bytes < smallest_advised) {
        return;
    }
    // madvise takes whole pages: the ones wholly inside the array.
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + page - 1) & ~(page - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(page - 1);
    if (end > begin) {
        // A hint: a kernel without huge pages refuses it, and nothing else changes.
        (void)madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    }
}

} // namespace zellix
