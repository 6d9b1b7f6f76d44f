#pragma once
// Memory for large arrays, such as a load or an evaluation fills once from
// end to end. An array of several mebibytes is mapped apart with huge pages
// asked for: its first touches fault once per two mebibytes rather than once
// per page, where the heap would hand out fresh pages (or map it apart) all
// the same. Smaller ones come from the heap, which keeps memory between uses.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

namespace large_memory {

// The size from which an array is mapped apart.
inline constexpr std::size_t mapped_from = std::size_t{8} << 20;

// `bytes` (at least `mapped_from`) mapped apart, starting on a huge page's
// boundary; throws std::bad_alloc when the memory cannot be had.
void* map_large(std::size_t bytes);
// Gives back what map_large(bytes) returned.
void unmap_large(void* mapping, std::size_t bytes) noexcept;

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

private:
    unsigned char* data_ = nullptr;
    std::size_t size_ = 0;
    bool mapped_ = false;
};

// For a vector that may grow that large: its arrays from `mapped_from` on
// are mapped apart, the others come from the heap.
template <typename T>
class LargeAllocator {
public:
    using value_type = T;

    LargeAllocator() = default;
    template <typename U>
    LargeAllocator(const LargeAllocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t n)
    {
        if (n > SIZE_MAX / sizeof(T)) {
            throw std::bad_array_new_length();
        }
        if (n * sizeof(T) >= mapped_from) {
            return static_cast<T*>(map_large(n * sizeof(T)));
        }
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T* p, std::size_t n) noexcept
    {
        if (n * sizeof(T) >= mapped_from) {
            unmap_large(p, n * sizeof(T));
        } else {
            std::allocator<T>().deallocate(p, n);
        }
    }
    friend bool operator==(const LargeAllocator&, const LargeAllocator&) { return true; }
};

} // namespace large_memory
