#pragma once
// The bytes this program holds on the heap through operator new, and the
// most it held since the last reset. heap_counter.cpp replaces the global
// allocation functions to count them.

#include <cstdint>

namespace zellix::test {

std::int64_t heap_bytes_in_use() noexcept;

// The peak becomes the bytes in use now.
void reset_heap_peak() noexcept;
std::int64_t heap_peak() noexcept;

// The most the heap grew above where it stood before `f` ran.
template <typename F>
std::int64_t heap_growth_during(F&& f)
{
    const std::int64_t before = heap_bytes_in_use();
    reset_heap_peak();
    f();
    return heap_peak() - before;
}

} // namespace zellix::test
