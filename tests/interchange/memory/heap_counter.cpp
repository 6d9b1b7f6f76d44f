/*
 * Replaces the global operator new and delete forms so that each heap block passing through them
 * changes one running byte count and one high-water mark, which the zellix::test functions read
 * and reset. Sizes come from malloc_usable_size rather than the requested size, so a block adds
 * and later subtracts the same amount, padding included.
 */
#include "heap_counter.hpp"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::int64_t> in_use{0};
std::atomic<std::int64_t> peak{0};

void* counted_alloc(std::size_t size) noexcept
{
    // operator new must return a distinct non-null pointer even for zero bytes, so a zero-byte
    // request asks malloc for one byte.
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p != nullptr) {
        const std::int64_t now = in_use += static_cast<std::int64_t>(malloc_usable_size(p));
        std::int64_t seen = peak.load(std::memory_order_relaxed);
        // On failure compare_exchange_weak reloads seen, so the loop ends once the stored peak is
        // at least now.
        while (now > seen && !peak.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {
        }
    }
    return p;
}

void counted_free(void* p) noexcept
{
    if (p != nullptr) {
        in_use -= static_cast<std::int64_t>(malloc_usable_size(p));
        std::free(p);
    }
}

void* alloc_or_throw(std::size_t size)
{
    void* p = counted_alloc(size);
    if (p == nullptr) {
        throw std::bad_alloc();
    }
    return p;
}

} // namespace

void* operator new(std::size_t size) { return alloc_or_throw(size); }
void* operator new[](std::size_t size) { return alloc_or_throw(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return counted_alloc(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return counted_alloc(size); }
void operator delete(void* p) noexcept { counted_free(p); }
void operator delete[](void* p) noexcept { counted_free(p); }
void operator delete(void* p, std::size_t) noexcept { counted_free(p); }
void operator delete[](void* p, std::size_t) noexcept { counted_free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { counted_free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { counted_free(p); }

namespace zellix::test {

std::int64_t heap_bytes_in_use() noexcept { return in_use.load(); }
void reset_heap_peak() noexcept { peak.store(in_use.load()); }
std::int64_t heap_peak() noexcept { return peak.load(); }

} // namespace zellix::test
