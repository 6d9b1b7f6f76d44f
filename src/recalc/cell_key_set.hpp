#pragma once
// A set of cell keys ((row << 32) | col) for one update: open addressing
// with linear probing in one array, and the keys also kept in the order
// they were added, so that a walk over many cells costs no allocation per
// cell.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace zellix {

class CellKeySet {
public:
    // Adds the key; tells whether it was new.
    bool insert(std::uint64_t key)
    {
        if (2 * (keys_.size() + 1) > slots_.size()) {
            grow();
        }
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t at = slot_of(key, mask);; at = (at + 1) & mask) {
            if (slots_[at] == no_key) {
                slots_[at] = key;
                keys_.push_back(key);
                return true;
            }
            if (slots_[at] == key) {
                return false;
            }
        }
    }

    bool contains(std::uint64_t key) const noexcept
    {
        if (slots_.empty()) {
            return false;
        }
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t at = slot_of(key, mask);; at = (at + 1) & mask) {
            if (slots_[at] == no_key) {
                return false;
            }
            if (slots_[at] == key) {
                return true;
            }
        }
    }

    std::size_t size() const noexcept { return keys_.size(); }
    bool empty() const noexcept { return keys_.empty(); }
    // The keys in the order they were added.
    const std::vector<std::uint64_t>& keys() const noexcept { return keys_; }
    auto begin() const noexcept { return keys_.begin(); }
    auto end() const noexcept { return keys_.end(); }

private:
    // No cell has this key: columns and rows stay far below 2^32 - 1.
    static constexpr std::uint64_t no_key = ~std::uint64_t{0};

    static std::size_t slot_of(std::uint64_t key, std::size_t mask) noexcept
    {
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;
    }

    void grow()
    {
        std::vector<std::uint64_t> slots(slots_.empty() ? 64 : 2 * slots_.size(), no_key);
        const std::size_t mask = slots.size() - 1;
        for (const std::uint64_t key : keys_) {
            std::size_t at = slot_of(key, mask);
            while (slots[at] != no_key) {
                at = (at + 1) & mask;
            }
            slots[at] = key;
        }
        slots_ = std::move(slots);
    }

    std::vector<std::uint64_t> slots_;
    std::vector<std::uint64_t> keys_;
};

} // namespace zellix
