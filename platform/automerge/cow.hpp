#pragma once
// Copy-on-write storage. Forked documents share their state piece by piece;
// the first document to change a shared piece copies that piece alone, so an
// edit while a fork is alive copies a few small pieces, never the document.

#include "large_memory/large_memory.hpp"

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace automerge::detail {

// The value behind `p`, made this owner's alone: a value other owners share
// is copied first. Other owners may be on other threads; they only read.
template <typename T>
T& own(std::shared_ptr<T>& p)
{
    if (p.use_count() != 1) {
        p = std::make_shared<T>(std::as_const(*p));
    } else {
        // Pairs with the release of the last other owner, whose reads of the
        // value then happen before the writes that follow.
        std::atomic_thread_fence(std::memory_order_acquire);
    }
    return *p;
}

// Room for a known number of chunks in one allocation, handed out a chunk
// at a time: a load that knows how many elements it makes takes one
// allocation for them rather than one per chunk. A chunk's room is never
// handed out twice nor given back alone: the block lives until the last
// chunk made in it is gone.
class ChunkBlock {
public:
    // Whether chunks of this many bytes in all are better made in one
    // block: only when it is mapped apart, with huge pages (see
    // LargeBuffer). Fewer bytes are left to the heap, chunk by chunk, where
    // a load mostly reuses the memory an earlier one freed.
    static bool worth(std::size_t bytes) { return bytes >= large_memory::mapped_from; }

    ChunkBlock(std::size_t chunk_bytes, std::size_t chunks)
        : buffer_(chunk_bytes * chunks), chunk_bytes_(chunk_bytes), chunks_(chunks)
    {
    }

    std::size_t chunk_bytes() const { return chunk_bytes_; }
    // The next chunk's room; null once all is handed out. Safe on any thread.
    void* take()
    {
        const std::size_t i = next_.fetch_add(1, std::memory_order_relaxed);
        return i < chunks_ ? buffer_.data() + i * chunk_bytes_ : nullptr;
    }
    bool left() const { return next_.load(std::memory_order_relaxed) < chunks_; }
    bool holds(const void* p) const
    {
        const auto* b = static_cast<const unsigned char*>(p);
        return std::less_equal<>()(buffer_.data(), b) && std::less<>()(b, buffer_.data() + buffer_.size());
    }

private:
    large_memory::LargeBuffer buffer_;
    std::size_t chunk_bytes_;
    std::size_t chunks_;
    std::atomic<std::size_t> next_{0};
};

// Allocates a chunk's elements from a block while it has room, anything
// else from the heap. A copy of a chunk is made on the heap.
template <typename T>
class ChunkAllocator {
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);

public:
    using value_type = T;
    using propagate_on_container_copy_assignment = std::false_type;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;

    ChunkAllocator() = default;
    explicit ChunkAllocator(std::shared_ptr<ChunkBlock> block) : block_(std::move(block)) {}
    template <typename U>
    ChunkAllocator(const ChunkAllocator<U>& other) : block_(other.block())
    {
    }

    T* allocate(std::size_t n)
    {
        if (block_ && n * sizeof(T) == block_->chunk_bytes()) {
            if (void* room = block_->take()) {
                return static_cast<T*>(room);
            }
        }
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T* p, std::size_t n)
    {
        if (!block_ || !block_->holds(p)) {
            std::allocator<T>().deallocate(p, n);
        }
    }
    ChunkAllocator select_on_container_copy_construction() const { return {}; }
    const std::shared_ptr<ChunkBlock>& block() const { return block_; }
    friend bool operator==(const ChunkAllocator& a, const ChunkAllocator& b) { return a.block_ == b.block_; }

private:
    std::shared_ptr<ChunkBlock> block_;
};

// An empty chunk with room for `capacity` elements, made in `block` while it
// has room for one (the block is let go once it has none), else on the heap.
template <typename Chunk>
std::shared_ptr<Chunk> make_chunk(std::shared_ptr<ChunkBlock>& block, std::size_t capacity)
{
    std::shared_ptr<Chunk> chunk;
    if (block && block->left()) {
        chunk = std::make_shared<Chunk>(typename Chunk::allocator_type(block));
    } else {
        block.reset();
        chunk = std::make_shared<Chunk>();
    }
    chunk->reserve(capacity);
    return chunk;
}

// A vector kept as shared chunks of `ChunkSize` elements. Elements never move
// while they live in an unshared chunk; writing to a shared chunk copies it.
template <typename T, std::size_t ChunkSize>
class ChunkedVector {
    static_assert((ChunkSize & (ChunkSize - 1)) == 0, "chunk size must be a power of two");

public:
    using Chunk = std::vector<T, ChunkAllocator<T>>;

    ChunkedVector() = default;
    // A copy shares the chunks, never the block.
    ChunkedVector(const ChunkedVector& other) : chunks_(other.chunks_), size_(other.size_) {}
    ChunkedVector& operator=(const ChunkedVector& other)
    {
        if (this != &other) {
            chunks_ = other.chunks_;
            size_ = other.size_;
            block_.reset();
        }
        return *this;
    }
    ChunkedVector(ChunkedVector&&) noexcept = default;
    ChunkedVector& operator=(ChunkedVector&&) noexcept = default;

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const T& operator[](std::size_t i) const { return (*chunks_[i / ChunkSize])[i % ChunkSize]; }
    const T& back() const { return (*this)[size_ - 1]; }
    // The element, made writable: its chunk is copied if shared.
    T& for_write(std::size_t i) { return own_chunk(i / ChunkSize)[i % ChunkSize]; }

    void push_back(T value)
    {
        prepare_push();
        own_chunk(chunks_.size() - 1).push_back(std::move(value));
        ++size_;
    }
    // Makes room for one more element, so that the push_back that follows
    // allocates nothing (and so cannot fail).
    void prepare_push()
    {
        if (chunks_.size() * ChunkSize == size_) {
            if (chunks_.size() == chunks_.capacity()) {
                chunks_.reserve(chunks_.size() * 2 + 4);
            }
            chunks_.push_back(make_chunk<Chunk>(block_, ChunkSize));
        }
        (void)own_chunk(chunks_.size() - 1);
    }
    void pop_back()
    {
        own_chunk((size_ - 1) / ChunkSize).pop_back();
        --size_;
        // No chunk past the one the last element is in.
        while (chunks_.size() * ChunkSize >= size_ + ChunkSize) {
            chunks_.pop_back();
        }
    }
    void reserve(std::size_t n) { chunks_.reserve((n + ChunkSize - 1) / ChunkSize); }
    // Room for `n` elements in all, the chunks past the present ones made in
    // one block when that is worth it (see ChunkBlock::worth).
    void reserve_in_one_block(std::size_t n)
    {
        reserve(n);
        const std::size_t chunks = (n + ChunkSize - 1) / ChunkSize;
        if (chunks > chunks_.size() && ChunkBlock::worth((chunks - chunks_.size()) * ChunkSize * sizeof(T))) {
            block_ = std::make_shared<ChunkBlock>(ChunkSize * sizeof(T), chunks - chunks_.size());
        }
    }

    class const_iterator {
    public:
        const_iterator(const ChunkedVector* v, std::size_t i) : v_(v), i_(i) {}
        const T& operator*() const { return (*v_)[i_]; }
        const T* operator->() const { return &(*v_)[i_]; }
        const_iterator& operator++()
        {
            ++i_;
            return *this;
        }
        bool operator==(const const_iterator& o) const { return i_ == o.i_; }

    private:
        const ChunkedVector* v_;
        std::size_t i_;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size_}; }

private:
    // Copies keep the full capacity, so that appending never moves elements.
    Chunk& own_chunk(std::size_t c)
    {
        auto& chunk = chunks_[c];
        if (chunk.use_count() != 1) {
            auto copy = std::make_shared<Chunk>();
            copy->reserve(ChunkSize);
            copy->insert(copy->end(), chunk->begin(), chunk->end());
            chunk = std::move(copy);
        } else {
            std::atomic_thread_fence(std::memory_order_acquire);
        }
        return *chunk;
    }

    std::vector<std::shared_ptr<Chunk>> chunks_;
    std::size_t size_ = 0;
    // Where new chunks are made while it has room (see reserve_in_one_block).
    std::shared_ptr<ChunkBlock> block_;
};

} // namespace automerge::detail
