#pragma once
// Object ids to object indexes: a flat open-addressing hash table of 8-byte
// slots (the id's hash and the index). The ids themselves live with the
// objects: a lookup whose hash matches checks the object's id through
// `key_of(index)`, which the caller gives.

#include "automerge/cow.hpp"
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <memory>
#include <vector>

namespace automerge::detail {

class IdMap {
public:
    static constexpr std::uint32_t absent = UINT32_MAX;

    // The index stored for `key`, or absent.
    template <typename KeyOf>
    std::uint32_t find(std::uint64_t key, std::uint64_t hash, const KeyOf& key_of) const
    {
        if (slots_.empty()) {
            return absent;
        }
        const auto h = static_cast<std::uint32_t>(hash);
        for (std::size_t i = h & mask_;; i = (i + 1) & mask_) {
            const Slot& s = slots_[i];
            if (s.value == absent) {
                return absent;
            }
            if (s.hash == h && key_of(s.value) == key) {
                return s.value;
            }
        }
    }

    // Adds a key that is not in the map.
    void add(std::uint64_t hash, std::uint32_t value)
    {
        if ((size_ + 1) * 4 > slots_.size() * 3) {
            rehash(slots_.empty() ? 16 : slots_.size() * 2);
        }
        place(Slot{static_cast<std::uint32_t>(hash), value});
        ++size_;
    }

    // Removes a key (backward-shift deletion keeps probes intact).
    template <typename KeyOf>
    void erase(std::uint64_t key, std::uint64_t hash, const KeyOf& key_of)
    {
        if (slots_.empty()) {
            return;
        }
        const auto h = static_cast<std::uint32_t>(hash);
        std::size_t i = h & mask_;
        for (;; i = (i + 1) & mask_) {
            if (slots_[i].value == absent) {
                return;
            }
            if (slots_[i].hash == h && key_of(slots_[i].value) == key) {
                break;
            }
        }
        std::size_t hole = i;
        for (std::size_t j = (i + 1) & mask_;; j = (j + 1) & mask_) {
            if (slots_[j].value == absent) {
                break;
            }
            const std::size_t home = slots_[j].hash & mask_;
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
    std::size_t capacity() const { return slots_.size(); }

    void prefetch(std::uint64_t hash) const
    {
        if (!slots_.empty()) {
            __builtin_prefetch(&slots_[static_cast<std::uint32_t>(hash) & mask_]);
        }
    }

private:
    struct Slot {
        std::uint32_t hash = 0;
        std::uint32_t value = absent;
    };

    void place(Slot slot)
    {
        std::size_t i = slot.hash & mask_;
        while (slots_[i].value != absent) {
            i = (i + 1) & mask_;
        }
        slots_[i] = slot;
    }

    void rehash(std::size_t capacity)
    {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(capacity, Slot{});
        mask_ = capacity - 1;
        for (const Slot& s : old) {
            if (s.value != absent) {
                place(s);
            }
        }
    }

    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
    std::size_t size_ = 0;
};

// An IdMap split into shards by hash, each shared between forks until one
// of them adds or removes an object in it.
class ShardedIdMap {
public:
    static constexpr std::uint32_t absent = IdMap::absent;

    template <typename KeyOf>
    std::uint32_t find(std::uint64_t key, const KeyOf& key_of) const
    {
        const std::uint64_t h = hash(key);
        const auto& s = shards_[shard(h)];
        return s ? s->find(key, h, key_of) : absent;
    }
    // Adds a key that is not in the map.
    void add(std::uint64_t key, std::uint32_t value)
    {
        const std::uint64_t h = hash(key);
        writable(shard(h)).add(h, value);
    }
    template <typename KeyOf>
    void erase(std::uint64_t key, const KeyOf& key_of)
    {
        const std::uint64_t h = hash(key);
        if (shards_[shard(h)]) {
            writable(shard(h)).erase(key, h, key_of);
        }
    }
    void reserve(std::size_t n)
    {
        for (std::size_t s = 0; s < shard_count; ++s) {
            writable(s).reserve(n / shard_count + n / (4 * shard_count) + 1);
        }
    }
    // Adds `count` keys that are not in the map, key_at(i) with the value
    // first + i. A large map's slots are far apart in memory, so the keys
    // go in grouped by where they land (a stretch of one shard's slots at a
    // time) rather than in the order given: nearly every add then finds its
    // slot in the cache. Reserve room first for that to hold.
    template <typename KeyAt>
    void add_many(std::size_t count, std::uint32_t first, const KeyAt& key_at)
    {
        // The low half of each hash, which a shard's slots use, and the
        // value: the group a key is in names its shard.
        struct Pending {
            std::uint32_t hash;
            std::uint32_t value;
        };
        constexpr unsigned stretch_bits = 6;
        constexpr std::size_t groups = shard_count << stretch_bits;
        std::array<IdMap*, shard_count> maps{};
        std::array<unsigned, shard_count> shift{};
        for (std::size_t s = 0; s < shard_count; ++s) {
            maps[s] = &writable(s);
            const auto bits = static_cast<unsigned>(std::bit_width(std::max<std::size_t>(maps[s]->capacity(), 1)) - 1);
            shift[s] = bits > stretch_bits ? bits - stretch_bits : 0;
        }
        auto group_of = [&](std::uint64_t h) {
            const std::size_t s = shard(h);
            const std::size_t slot = static_cast<std::uint32_t>(h) & (maps[s]->capacity() - 1);
            return (s << stretch_bits) | std::min<std::size_t>(slot >> shift[s], (std::size_t{1} << stretch_bits) - 1);
        };
        std::vector<std::uint32_t> ends(groups, 0);
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t g = group_of(hash(key_at(i)));
            if (g + 1 < groups) {
                ++ends[g + 1];
            }
        }
        for (std::size_t g = 1; g < groups; ++g) {
            ends[g] += ends[g - 1];
        }
        // Each group's start, moved on to its end as its keys are placed.
        auto pending = std::make_unique_for_overwrite<Pending[]>(count);
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint64_t h = hash(key_at(i));
            pending[ends[group_of(h)]++] = {static_cast<std::uint32_t>(h), first + static_cast<std::uint32_t>(i)};
        }
        std::size_t i = 0;
        for (std::size_t g = 0; g < groups; ++g) {
            IdMap& map = *maps[g >> stretch_bits];
            for (; i < ends[g]; ++i) {
                map.add(pending[i].hash, pending[i].value);
            }
        }
    }
    void prefetch(std::uint64_t key) const
    {
        const std::uint64_t h = hash(key);
        if (const auto& s = shards_[shard(h)]) {
            s->prefetch(h);
        }
    }

private:
    static constexpr std::size_t shard_count = 64;
    static std::uint64_t hash(std::uint64_t key)
    {
        key ^= key >> 33;
        key *= 0xff51afd7ed558ccdULL;
        key ^= key >> 33;
        key *= 0xc4ceb9fe1a85ec53ULL;
        key ^= key >> 33;
        return key;
    }
    // The shard takes the hash's top bits; a shard's slots its low ones.
    static std::size_t shard(std::uint64_t hash) { return static_cast<std::size_t>(hash >> 58); }
    IdMap& writable(std::size_t s)
    {
        auto& p = shards_[s];
        if (!p) {
            p = std::make_shared<IdMap>();
        }
        return own(p);
    }

    std::array<std::shared_ptr<IdMap>, shard_count> shards_;
};

} // namespace automerge::detail
