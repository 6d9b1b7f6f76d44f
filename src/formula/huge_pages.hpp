#pragma once
// Large arrays a pass fills once, such as the values of every cell of a big
// sheet: the allocator maps them fresh for every pass, and first touching
// them a 4 KiB page at a time costs a page fault per page, a cost that grows
// faster than the sheet once the arrays no longer come from reused memory.

#include <cstddef>

namespace zellix {

// Asks the kernel to back the pages of [data, data + bytes) with huge pages
// where it can (one fault per 2 MiB), for arrays of at least 8 MiB. A hint
// only: nothing changes where huge pages are unavailable.
void advise_huge_pages(const void* data, std::size_t bytes) noexcept;

} // namespace zellix
