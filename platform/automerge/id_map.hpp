#pragma once
// A flat open-addressing hash map from 64-bit op id keys to 32-bit indexes.

#include <cstdint>
#include <vector>

namespace automerge::detail {

class IdMap {
public:
    static constexpr std::uint32_t absent = UINT32_MAX;

    std::uint32_t find(std::uint64_t key) const
    {
        if (slots_.empty()) {
            return absent;
        }
        for (std::size_t i = hash(key) & mask_;; i = (i + 1) & mask_) {
            const Slot& s = slots_[i];
            if (s.value == absent) {
                return absent;
            }
            if (s.key == key) {
                return s.value;
            }
        }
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
        const std::size_t before = size_;
        for (std::size_t i = hash(key) & mask_;; i = (i + 1) & mask_) {
            Slot& s = slots_[i];
            if (s.value == absent) {
                s.key = key;
                s.value = value;
                ++size_;
                break;
            }
            if (s.key == key) {
                break;
            }
        }
        return size_ != before;
    }

    // Removes a key (backward-shift deletion keeps probes intact).
    void erase(std::uint64_t key)
    {
        if (slots_.empty()) {
            return;
        }
        std::size_t i = hash(key) & mask_;
        for (;; i = (i + 1) & mask_) {
            if (slots_[i].value == absent) {
                return;
            }
            if (slots_[i].key == key) {
                break;
            }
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

    void insert_slot(std::uint64_t key, std::uint32_t value)
    {
        for (std::size_t i = hash(key) & mask_;; i = (i + 1) & mask_) {
            Slot& s = slots_[i];
            if (s.value == absent) {
                s.key = key;
                s.value = value;
                ++size_;
                return;
            }
            if (s.key == key) {
                s.value = value;
                return;
            }
        }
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

} // namespace automerge::detail
