#pragma once
// A flat open-addressing hash map from 64-bit op id keys to 32-bit indexes.

#include "automerge/cow.hpp"

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace automerge::detail {

class IdMap {
public:
    static constexpr std::uint32_t absent = UINT32_MAX;

    std::uint32_t find(std::uint64_t key) const
    {
        return slots_.empty() ? absent : slots_[slot_of(key)].value;
    }

    // Inserts or overwrites.
    void set(std::uint64_t key, std::uint32_t value)
    {
        if ((size_ + 1) * 4 > slots_.size() * 3) {
            grow();
        }
        insert_slot(key, value);
    }

    // Inserts unless the key is present; false when it was.
    bool insert(std::uint64_t key, std::uint32_t value)
    {
        if ((size_ + 1) * 4 > slots_.size() * 3) {
            grow();
        }
        Slot& s = slots_[slot_of(key)];
        if (s.value != absent) {
            return false;
        }
        s = Slot{key, value};
        ++size_;
        return true;
    }

    // Removes a key (backward-shift deletion keeps probes intact).
    void erase(std::uint64_t key)
    {
        if (slots_.empty()) {
            return;
        }
        const std::size_t i = slot_of(key);
        if (slots_[i].value == absent) {
            return;
        }
        std::size_t hole = i;
        for (std::size_t j = (i + 1) & mask_;; j = (j + 1) & mask_) {
            if (slots_[j].value == absent) {
                break;
            }
            const std::size_t home = hash(slots_[j].key) & mask_;
            // Move j into the hole when its home is not between hole and j.
            const bool between = hole <= j ? (hole < home && home <= j) : (hole < home || home <= j);
            if (!between) {
                slots_[hole] = slots_[j];
                hole = j;
            }
        }
        slots_[hole].value = absent;
        --size_;
    }

    void clear()
    {
        slots_.clear();
        mask_ = 0;
        size_ = 0;
    }

    void reserve(std::size_t n)
    {
        std::size_t cap = 16;
        while (cap * 3 < n * 4) {
            cap *= 2;
        }
        if (cap > slots_.size()) {
            rehash(cap);
        }
    }

    std::size_t size() const { return size_; }

    void prefetch(std::uint64_t key) const
    {
        if (!slots_.empty()) {
            __builtin_prefetch(&slots_[hash(key) & mask_]);
        }
    }

private:
    struct Slot {
        std::uint64_t key = 0;
        std::uint32_t value = absent;
    };

    static std::size_t hash(std::uint64_t key)
    {
        key ^= key >> 33;
        key *= 0xff51afd7ed558ccdULL;
        key ^= key >> 33;
        return static_cast<std::size_t>(key);
    }

    // The slot holding `key`, or the empty slot where it belongs. The table
    // must have slots (and, as the load factor keeps it, an empty one).
    std::size_t slot_of(std::uint64_t key) const
    {
        std::size_t i = hash(key) & mask_;
        while (slots_[i].value != absent && slots_[i].key != key) {
            i = (i + 1) & mask_;
        }
        return i;
    }

    void insert_slot(std::uint64_t key, std::uint32_t value)
    {
        Slot& s = slots_[slot_of(key)];
        if (s.value == absent) {
            ++size_;
        }
        s = Slot{key, value};
    }

    void grow() { rehash(slots_.empty() ? 16 : slots_.size() * 2); }

    void rehash(std::size_t capacity)
    {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(capacity, Slot{});
        mask_ = capacity - 1;
        size_ = 0;
        for (const Slot& s : old) {
            if (s.value != absent) {
                insert_slot(s.key, s.value);
            }
        }
    }

    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
    std::size_t size_ = 0;
};

// An IdMap split into shards by key, each shared between forks until one of
// them adds or removes an object in it.
class ShardedIdMap {
public:
    static constexpr std::uint32_t absent = IdMap::absent;

    std::uint32_t find(std::uint64_t key) const
    {
        const auto& s = shards_[shard(key)];
        return s ? s->find(key) : absent;
    }
    void set(std::uint64_t key, std::uint32_t value) { writable(key).set(key, value); }
    // `set` for many entries, a shard at a time: each shard's slots stay in
    // cache while it fills, where entries in key order would miss on each.
    void set_many(const std::vector<std::pair<std::uint64_t, std::uint32_t>>& entries)
    {
        std::array<std::size_t, shard_count + 1> start{};
        for (const auto& e : entries) {
            ++start[shard(e.first) + 1];
        }
        for (std::size_t i = 1; i <= shard_count; ++i) {
            start[i] += start[i - 1];
        }
        std::vector<std::pair<std::uint64_t, std::uint32_t>> grouped(entries.size());
        auto at = start;
        for (const auto& e : entries) {
            grouped[at[shard(e.first)]++] = e;
        }
        for (std::size_t s = 0; s < shard_count; ++s) {
            if (start[s] == start[s + 1]) {
                continue;
            }
            IdMap& map = writable(grouped[start[s]].first);
            for (std::size_t i = start[s]; i < start[s + 1]; ++i) {
                map.set(grouped[i].first, grouped[i].second);
            }
        }
    }
    bool insert(std::uint64_t key, std::uint32_t value) { return writable(key).insert(key, value); }
    void erase(std::uint64_t key)
    {
        if (shards_[shard(key)]) {
            writable(key).erase(key);
        }
    }
    void reserve(std::size_t n)
    {
        for (auto& s : shards_) {
            if (!s) {
                s = std::make_shared<IdMap>();
            }
            own(s).reserve(n / shard_count + n / (4 * shard_count) + 1);
        }
    }
    void prefetch(std::uint64_t key) const
    {
        if (const auto& s = shards_[shard(key)]) {
            s->prefetch(key);
        }
    }

private:
    static constexpr std::size_t shard_count = 64;
    static std::size_t shard(std::uint64_t key) { return static_cast<std::size_t>((key * 0x9e3779b97f4a7c15ULL) >> 58); }
    IdMap& writable(std::uint64_t key)
    {
        auto& s = shards_[shard(key)];
        if (!s) {
            s = std::make_shared<IdMap>();
        }
        return own(s);
    }

    std::array<std::shared_ptr<IdMap>, shard_count> shards_;
};

} // namespace automerge::detail
