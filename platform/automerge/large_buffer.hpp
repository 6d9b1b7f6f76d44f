#pragma once
// Memory for one large array, such as a load fills once from end to end. An
// array of many mebibytes is mapped apart with huge pages asked for: the
// allocator maps one that large apart anyway, and with huge pages its first
// touches fault once per two mebibytes rather than once per page. Smaller
// ones come from the heap, which keeps memory between uses.

#include <cstddef>

namespace automerge::detail {

class LargeBuffer {
public:
    // Throws std::bad_alloc when the memory cannot be had.
    explicit LargeBuffer(std::size_t bytes);
    ~LargeBuffer();
    LargeBuffer(const LargeBuffer&) = delete;
    LargeBuffer& operator=(const LargeBuffer&) = delete;

    // Aligned for any type; its bytes are not set.
    unsigned char* data() const { return data_; }
    std::size_t size() const { return size_; }

    // The size from which a buffer is mapped apart.
    static constexpr std::size_t mapped_from = std::size_t{32} << 20;

private:
    unsigned char* data_ = nullptr;
    std::size_t size_ = 0;
    void* mapping_ = nullptr; // when mapped apart
    std::size_t mapped_ = 0;
};

} // namespace automerge::detail
