#include "large_memory/large_memory.hpp"

#include <sys/mman.h>

#include <cstdint>

namespace large_memory {

namespace {

constexpr std::size_t huge_page = std::size_t{2} << 20;

std::size_t round_up(std::size_t n, std::size_t to)
{
    return (n + to - 1) / to * to;
}

} // namespace

void* map_large(std::size_t bytes)
{
    if (bytes > SIZE_MAX - 2 * huge_page) {
        throw std::bad_alloc();
    }
    // One huge page more than needed, so that the array can start on a
    // huge page's boundary; the parts before and after it are given back.
    const std::size_t kept = round_up(bytes, huge_page);
    const std::size_t whole = kept + huge_page;
    void* map = mmap(nullptr, whole, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED) {
        throw std::bad_alloc();
    }
    const auto start = reinterpret_cast<std::uintptr_t>(map);
    const std::uintptr_t aligned = round_up(start, huge_page);
    const std::size_t head = aligned - start;
    if (head != 0) {
        munmap(map, head);
    }
    if (whole - head - kept != 0) {
        munmap(reinterpret_cast<void*>(aligned + kept), whole - head - kept);
    }
    void* mapping = reinterpret_cast<void*>(aligned);
    // Advice only: without huge pages the array works the same.
    (void)madvise(mapping, kept, MADV_HUGEPAGE);
    return mapping;
}

void unmap_large(void* mapping, std::size_t bytes) noexcept
{
    munmap(mapping, round_up(bytes, huge_page));
}

LargeBuffer::LargeBuffer(std::size_t bytes) : size_(bytes)
{
    if (bytes < mapped_from) {
        data_ = static_cast<unsigned char*>(::operator new(bytes == 0 ? 1 : bytes));
        return;
    }
    data_ = static_cast<unsigned char*>(map_large(bytes));
    mapped_ = true;
}

LargeBuffer::~LargeBuffer()
{
    if (mapped_) {
        unmap_large(data_, size_);
    } else {
        ::operator delete(data_);
    }
}

} // namespace large_memory
