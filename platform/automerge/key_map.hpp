#pragma once
// The keys of a map object and the ops at each, sorted by key bytes. Small
// maps are one sorted vector; large ones a sequence of sorted chunks, so that
// inserts stay cheap and iteration stays contiguous. Chunks are shared between
// forks until one of them writes to it.

#include "automerge/cow.hpp"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace automerge::detail {

template <typename V>
class KeyMap {
public:
    struct Entry {
        std::string first;
        V second;
    };
    using Chunk = std::vector<Entry>;

    class const_iterator {
    public:
        const_iterator(const KeyMap* map, std::size_t chunk, std::size_t index)
            : map_(map), chunk_(chunk), index_(index)
        {
        }
        const Entry& operator*() const { return map_->chunk(chunk_)[index_]; }
        const Entry* operator->() const { return &**this; }
        const_iterator& operator++()
        {
            if (++index_ == map_->chunk(chunk_).size()) {
                ++chunk_;
                index_ = 0;
            }
            return *this;
        }
        bool operator==(const const_iterator& o) const { return chunk_ == o.chunk_ && index_ == o.index_; }

    private:
        const KeyMap* map_;
        std::size_t chunk_;
        std::size_t index_;
    };

    const_iterator begin() const { return {this, 0, 0}; }
    const_iterator end() const { return {this, chunk_count(), 0}; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // Where the first entries live, for prefetching.
    const void* data_hint() const { return chunks_.empty() ? flat_.data() : chunks_.front()->data(); }

    // The value at the key, made writable; null when absent.
    V* find_for_write(std::string_view key)
    {
        if (size_ == 0) {
            return nullptr;
        }
        const std::size_t ci = chunk_for(key);
        if (!has_key(chunk(ci), key)) {
            return nullptr;
        }
        Chunk& c = mutable_chunk(ci);
        return &lower(c, key)->second;
    }
    const V* find(std::string_view key) const
    {
        if (size_ == 0) {
            return nullptr;
        }
        const Chunk& c = chunk(chunk_for(key));
        auto it = lower(c, key);
        return it != c.end() && it->first == key ? &it->second : nullptr;
    }

    // The value at the key, inserted empty when absent.
    V& get_or_insert(std::string_view key)
    {
        if (size_ == 0) {
            flat_.push_back(Entry{std::string(key), V{}});
            size_ = 1;
            return flat_.back().second;
        }
        // Keys arriving in order (loading) append to the last chunk, and
        // start a new one when it is full: no splits, no half-empty chunks.
        if (std::string_view(last_chunk().back().first) < key) {
            if (last_chunk().size() >= max_chunk) {
                if (chunks_.empty()) {
                    chunks_.push_back(std::make_shared<Chunk>(std::move(flat_)));
                    flat_ = Chunk{};
                }
                auto fresh = std::make_shared<Chunk>();
                fresh->reserve(max_chunk);
                chunks_.push_back(std::move(fresh));
            }
            Chunk& c = mutable_chunk(chunk_count() - 1);
            c.push_back(Entry{std::string(key), V{}});
            ++size_;
            return c.back().second;
        }
        const std::size_t ci = chunk_for(key);
        Chunk& c = mutable_chunk(ci);
        auto it = lower(c, key);
        if (it != c.end() && it->first == key) {
            return it->second;
        }
        const auto pos = static_cast<std::size_t>(it - c.begin());
        c.insert(it, Entry{std::string(key), V{}});
        ++size_;
        if (c.size() > max_chunk) {
            return split(ci, pos);
        }
        return c[pos].second;
    }

    void erase(std::string_view key)
    {
        if (size_ == 0) {
            return;
        }
        const std::size_t ci = chunk_for(key);
        if (!has_key(chunk(ci), key)) {
            return;
        }
        Chunk& c = mutable_chunk(ci);
        auto it = lower(c, key);
        if (it == c.end() || it->first != key) {
            return;
        }
        c.erase(it);
        --size_;
        if (c.empty() && !chunks_.empty()) {
            chunks_.erase(chunks_.begin() + static_cast<std::ptrdiff_t>(ci));
        }
    }

private:
    static constexpr std::size_t max_chunk = 128;

    std::size_t chunk_count() const
    {
        if (chunks_.empty()) {
            return flat_.empty() ? 0 : 1;
        }
        return chunks_.size();
    }
    const Chunk& chunk(std::size_t i) const { return chunks_.empty() ? flat_ : *chunks_[i]; }
    const Chunk& last_chunk() const { return chunks_.empty() ? flat_ : *chunks_.back(); }
    Chunk& mutable_chunk(std::size_t i) { return chunks_.empty() ? flat_ : own(chunks_[i]); }
    static bool has_key(const Chunk& c, std::string_view key)
    {
        auto it = lower(c, key);
        return it != c.end() && it->first == key;
    }

    // The chunk whose range holds the key: the first whose last key is not
    // smaller, else the last chunk.
    std::size_t chunk_for(std::string_view key) const
    {
        if (chunks_.empty()) {
            return 0;
        }
        auto it = std::lower_bound(chunks_.begin(), chunks_.end(), key, [](const auto& c, std::string_view k) {
            return std::string_view(c->back().first) < k;
        });
        if (it == chunks_.end()) {
            --it;
        }
        return static_cast<std::size_t>(it - chunks_.begin());
    }

    static typename Chunk::const_iterator lower(const Chunk& c, std::string_view key)
    {
        return std::lower_bound(c.begin(), c.end(), key,
                                [](const Entry& e, std::string_view k) { return std::string_view(e.first) < k; });
    }
    static typename Chunk::iterator lower(Chunk& c, std::string_view key)
    {
        return std::lower_bound(c.begin(), c.end(), key,
                                [](const Entry& e, std::string_view k) { return std::string_view(e.first) < k; });
    }

    // Splits an overfull chunk in two; returns the value at `pos`.
    V& split(std::size_t ci, std::size_t pos)
    {
        if (chunks_.empty()) {
            chunks_.push_back(std::make_shared<Chunk>(std::move(flat_)));
            flat_ = Chunk{};
            ci = 0;
        }
        Chunk& c = own(chunks_[ci]);
        const std::size_t half = c.size() / 2;
        auto upper = std::make_shared<Chunk>(std::make_move_iterator(c.begin() + static_cast<std::ptrdiff_t>(half)),
                                             std::make_move_iterator(c.end()));
        c.erase(c.begin() + static_cast<std::ptrdiff_t>(half), c.end());
        chunks_.insert(chunks_.begin() + static_cast<std::ptrdiff_t>(ci) + 1, std::move(upper));
        if (pos < half) {
            return (*chunks_[ci])[pos].second;
        }
        return (*chunks_[ci + 1])[pos - half].second;
    }

    Chunk flat_;                                 // all entries while the map is small
    std::vector<std::shared_ptr<Chunk>> chunks_; // otherwise
    std::size_t size_ = 0;
};

} // namespace automerge::detail
