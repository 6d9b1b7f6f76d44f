#pragma once
// Copy-on-write storage. Forked documents share their state piece by piece;
// the first document to change a shared piece copies that piece alone, so an
// edit while a fork is alive copies a few small pieces, never the document.

#include <atomic>
#include <cstddef>
#include <memory>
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

// A vector kept as shared chunks of `ChunkSize` elements. Elements never move
// while they live in an unshared chunk; writing to a shared chunk copies it.
template <typename T, std::size_t ChunkSize>
class ChunkedVector {
    static_assert((ChunkSize & (ChunkSize - 1)) == 0, "chunk size must be a power of two");

public:
    using Chunk = std::vector<T>;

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
            auto chunk = std::make_shared<Chunk>();
            chunk->reserve(ChunkSize);
            chunks_.push_back(std::move(chunk));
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
};

} // namespace automerge::detail
