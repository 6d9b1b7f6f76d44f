#pragma once
// The keys of a map object and the ops at each, sorted by key bytes. A map
// of one key (a cell's) keeps it inline; small maps are one sorted array;
// large ones a sequence of sorted chunks, so that inserts stay cheap and
// iteration stays contiguous. Chunks are shared between forks until one of
// them writes to it.

#include "automerge/cow.hpp"
#include "automerge/key_text.hpp"
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <string_view>
#include <vector>

namespace automerge::detail {

template <typename V>
class KeyMap {
public:
    struct Entry {
        KeyText first;
        V second;
    };
    using Chunk = std::vector<Entry, ChunkAllocator<Entry>>;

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

    KeyMap() = default;
    KeyMap(const KeyMap& other) { copy_from(other); }
    KeyMap& operator=(const KeyMap& other)
    {
        if (this != &other) {
            KeyMap copy(other);
            release();
            take(copy);
        }
        return *this;
    }
    KeyMap(KeyMap&& other) noexcept { take(other); }
    KeyMap& operator=(KeyMap&& other) noexcept
    {
        if (this != &other) {
            release();
            take(other);
        }
        return *this;
    }
    ~KeyMap() { release(); }

    const_iterator begin() const { return {this, 0, 0}; }
    const_iterator end() const { return {this, chunk_count(), 0}; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // Where the first entries live, for prefetching.
    const void* data_hint() const { return size_ == 0 ? nullptr : chunk(0).data(); }

    // The value at the key, made writable; null when absent.
    V* find_for_write(std::string_view text)
    {
        if (size_ == 0) {
            return nullptr;
        }
        const KeyProbe key(text);
        const std::size_t ci = chunk_for(key);
        const auto c = chunk(ci);
        const auto it = lower(c, key);
        if (it == c.end() || !key.matches(it->first)) {
            return nullptr;
        }
        return &mutable_entry(ci, static_cast<std::size_t>(it - c.begin())).second;
    }
    const V* find(std::string_view text) const
    {
        if (size_ == 0) {
            return nullptr;
        }
        const KeyProbe key(text);
        const auto c = chunk(chunk_for(key));
        const auto it = lower(c, key);
        return it != c.end() && key.matches(it->first) ? &it->second : nullptr;
    }

    // The value at the key, inserted empty when absent.
    V& get_or_insert(std::string_view text)
    {
        if (size_ == 0 && mode_ == Mode::small) {
            new (storage_) Entry{KeyText(text), V{}};
            size_ = 1;
            return one().second;
        }
        const KeyProbe key(text);
        // Keys arriving in order (loading) append to the last chunk, and
        // start a new one when it is full: no splits, no half-empty chunks.
        if (size_ == 0 || key.follows(last_key())) {
            return append(text);
        }
        const std::size_t ci = chunk_for(key);
        {
            const auto c = chunk(ci);
            const auto it = lower(c, key);
            if (it != c.end() && key.matches(it->first)) {
                return mutable_entry(ci, static_cast<std::size_t>(it - c.begin())).second;
            }
        }
        if (mode_ == Mode::small) {
            to_flat();
        }
        Chunk& c = mutable_chunk(ci);
        const auto it = lower(std::span<const Entry>(c), key);
        const auto pos = static_cast<std::size_t>(it - std::span<const Entry>(c).begin());
        c.insert(c.begin() + static_cast<std::ptrdiff_t>(pos), Entry{KeyText(text), V{}});
        ++size_;
        if (c.size() > max_chunk) {
            return split(ci, pos);
        }
        return c[pos].second;
    }

    // Room for `n` keys in all, for a map about to be filled in key order
    // (a load): its chunks are then made in one block, when that is worth
    // it (see ChunkBlock::worth). Only an empty map takes it.
    void reserve_in_one_block(std::size_t n)
    {
        const std::size_t chunks = (n + max_chunk - 1) / max_chunk;
        if (size_ != 0 || !ChunkBlock::worth(chunks * max_chunk * sizeof(Entry))) {
            return;
        }
        release();
        auto list = std::make_unique<ChunkList>();
        list->chunks.reserve(chunks);
        list->block = std::make_shared<ChunkBlock>(max_chunk * sizeof(Entry), chunks);
        set_pointer(list.release());
        mode_ = Mode::chunked;
    }

    // Enters keys the map does not hold yet, each with an empty value.
    // `sorted` is in key order without repeats. Keys that all come after
    // the map's last one (a map being filled) are appended in one pass
    // instead of each being inserted in its place; then the values of the
    // new keys are returned in `sorted`'s order, writable, and stay where
    // they are until the map changes again. Keys inserted among the map's
    // own return nothing.
    std::vector<V*> insert_absent_sorted(std::span<const std::string_view> sorted)
    {
        std::vector<V*> values;
        if (sorted.empty()) {
            return values;
        }
        if (size_ != 0 && !KeyProbe(sorted.front()).follows(last_key())) {
            for (const std::string_view key : sorted) {
                (void)get_or_insert(key);
            }
            return values;
        }
        const std::size_t first = size_;
        for (const std::string_view key : sorted) {
            (void)append(key);
        }
        // Only now: the appends may have moved the entries of a flat map.
        // (An append leaves the map flat or chunked, never small.)
        values.reserve(sorted.size());
        std::size_t skip = first;
        for (std::size_t ci = 0; ci < chunk_count(); ++ci) {
            Chunk& c = mutable_chunk(ci);
            if (skip >= c.size()) {
                skip -= c.size();
                continue;
            }
            for (std::size_t i = skip; i < c.size(); ++i) {
                values.push_back(&c[i].second);
            }
            skip = 0;
        }
        return values;
    }

    void erase(std::string_view text)
    {
        if (size_ == 0) {
            return;
        }
        const KeyProbe key(text);
        const std::size_t ci = chunk_for(key);
        {
            const auto c = chunk(ci);
            const auto it = lower(c, key);
            if (it == c.end() || !key.matches(it->first)) {
                return;
            }
        }
        if (mode_ == Mode::small) {
            one().~Entry();
            size_ = 0;
            return;
        }
        Chunk& c = mutable_chunk(ci);
        const auto it = lower(std::span<const Entry>(c), key);
        c.erase(c.begin() + (it - std::span<const Entry>(c).begin()));
        --size_;
        if (mode_ == Mode::chunked && c.empty()) {
            auto& list = chunks();
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(ci));
        }
    }

private:
    static constexpr std::size_t max_chunk = 128;
    using Chunks = std::vector<std::shared_ptr<Chunk>>;
    // The chunks, and where appended ones are made while it has room (see
    // reserve_in_one_block). A copy shares the chunks, never the block.
    struct ChunkList {
        Chunks chunks;
        std::shared_ptr<ChunkBlock> block;

        ChunkList() = default;
        ChunkList(const ChunkList& other) : chunks(other.chunks) {}
        ChunkList& operator=(const ChunkList&) = delete;
    };
    // small: no entry or one, inline; flat: one sorted heap array; chunked:
    // sorted chunks, each shared until written.
    enum class Mode : std::uint8_t { small, flat, chunked };

    Entry& one() { return *std::launder(reinterpret_cast<Entry*>(storage_)); }
    const Entry& one() const { return *std::launder(reinterpret_cast<const Entry*>(storage_)); }
    template <typename P>
    P* pointer() const
    {
        P* p = nullptr;
        std::memcpy(&p, storage_, sizeof p);
        return p;
    }
    template <typename P>
    void set_pointer(P* p)
    {
        std::memcpy(storage_, &p, sizeof p);
    }
    Chunk& flat() const { return *pointer<Chunk>(); }
    static_assert(sizeof(Entry) >= sizeof(void*));
    ChunkList& chunk_list() const { return *pointer<ChunkList>(); }
    Chunks& chunks() const { return chunk_list().chunks; }

    std::size_t chunk_count() const
    {
        if (mode_ == Mode::chunked) {
            return chunks().size();
        }
        return size_ == 0 ? 0 : 1;
    }
    std::span<const Entry> chunk(std::size_t i) const
    {
        switch (mode_) {
        case Mode::small:
            return size_ == 0 ? std::span<const Entry>() : std::span<const Entry>(&one(), 1);
        case Mode::flat:
            return flat();
        case Mode::chunked:
            return *chunks()[i];
        }
        return {};
    }
    const KeyText& last_key() const
    {
        const auto c = chunk(chunk_count() - 1);
        return c.back().first;
    }
    Entry& mutable_entry(std::size_t chunk_index, std::size_t index)
    {
        if (mode_ == Mode::small) {
            return one();
        }
        return mutable_chunk(chunk_index)[index];
    }
    // Not for the small mode.
    Chunk& mutable_chunk(std::size_t i)
    {
        if (mode_ == Mode::flat) {
            return flat();
        }
        return own(chunks()[i]);
    }
    // The small mode's entry, moved into a flat array.
    void to_flat()
    {
        auto fresh = std::make_unique<Chunk>();
        fresh->reserve(4);
        if (size_ == 1) {
            fresh->push_back(std::move(one()));
            one().~Entry();
        }
        set_pointer(fresh.release());
        mode_ = Mode::flat;
    }
    // The flat array, made the first chunk.
    void to_chunked()
    {
        auto list = std::make_unique<ChunkList>();
        auto first = std::make_shared<Chunk>(std::move(flat()));
        list->chunks.push_back(std::move(first));
        delete pointer<Chunk>();
        set_pointer(list.release());
        mode_ = Mode::chunked;
    }

    V& append(std::string_view key)
    {
        if (mode_ == Mode::small) {
            to_flat();
        }
        if (mode_ == Mode::flat && flat().size() >= max_chunk) {
            to_chunked();
        }
        if (mode_ == Mode::chunked && (chunks().empty() || chunks().back()->size() >= max_chunk)) {
            chunks().push_back(make_chunk<Chunk>(chunk_list().block, max_chunk));
        }
        Chunk& c = mutable_chunk(chunk_count() - 1);
        if (c.size() == c.capacity() && c.capacity() < max_chunk) {
            c.reserve(std::min(max_chunk, std::max<std::size_t>(4, c.capacity() * 2)));
        }
        c.push_back(Entry{KeyText(key), V{}});
        ++size_;
        return c.back().second;
    }

    // The chunk whose range holds the key: the first whose last key is not
    // smaller, else the last chunk.
    std::size_t chunk_for(const KeyProbe& key) const
    {
        if (mode_ != Mode::chunked) {
            return 0;
        }
        const Chunks& list = chunks();
        auto it = std::lower_bound(list.begin(), list.end(), key,
                                   [](const auto& c, const KeyProbe& k) { return k.follows(c->back().first); });
        if (it == list.end()) {
            --it;
        }
        return static_cast<std::size_t>(it - list.begin());
    }

    static typename std::span<const Entry>::iterator lower(std::span<const Entry> c, const KeyProbe& key)
    {
        return std::lower_bound(c.begin(), c.end(), key,
                                [](const Entry& e, const KeyProbe& k) { return k.follows(e.first); });
    }

    // Splits an overfull chunk in two; returns the value at `pos`.
    V& split(std::size_t ci, std::size_t pos)
    {
        if (mode_ == Mode::flat) {
            to_chunked();
            ci = 0;
        }
        Chunks& list = chunks();
        Chunk& c = own(list[ci]);
        const std::size_t half = c.size() / 2;
        auto upper = std::make_shared<Chunk>();
        upper->reserve(max_chunk);
        upper->insert(upper->end(), std::make_move_iterator(c.begin() + static_cast<std::ptrdiff_t>(half)),
                      std::make_move_iterator(c.end()));
        c.erase(c.begin() + static_cast<std::ptrdiff_t>(half), c.end());
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(ci) + 1, std::move(upper));
        if (pos < half) {
            return (*list[ci])[pos].second;
        }
        return (*list[ci + 1])[pos - half].second;
    }

    void copy_from(const KeyMap& other)
    {
        switch (other.mode_) {
        case Mode::small:
            if (other.size_ == 1) {
                new (storage_) Entry(other.one());
            }
            break;
        case Mode::flat:
            set_pointer(new Chunk(other.flat()));
            break;
        case Mode::chunked:
            set_pointer(new ChunkList(other.chunk_list()));
            break;
        }
        mode_ = other.mode_;
        size_ = other.size_;
    }
    void release()
    {
        switch (mode_) {
        case Mode::small:
            if (size_ == 1) {
                one().~Entry();
            }
            break;
        case Mode::flat:
            delete pointer<Chunk>();
            break;
        case Mode::chunked:
            delete pointer<ChunkList>();
            break;
        }
        mode_ = Mode::small;
        size_ = 0;
    }
    void take(KeyMap& other)
    {
        if (other.mode_ == Mode::small) {
            if (other.size_ == 1) {
                new (storage_) Entry(std::move(other.one()));
                other.one().~Entry();
            }
        } else {
            std::memcpy(storage_, other.storage_, sizeof(void*));
        }
        mode_ = other.mode_;
        size_ = other.size_;
        other.mode_ = Mode::small;
        other.size_ = 0;
    }

    // Entry (small), or a pointer to the flat array or to the chunk list.
    alignas(Entry) unsigned char storage_[sizeof(Entry)] = {};
    std::uint32_t size_ = 0;
    Mode mode_ = Mode::small;
};

} // namespace automerge::detail
