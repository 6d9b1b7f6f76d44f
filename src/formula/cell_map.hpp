#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "formula/cell_value.hpp"
#include "large_memory/large_memory.hpp"

namespace zellix {

// A cell of a sheet: zero-based column and row.
struct CellAddress {
    std::uint32_t col = 0;
    std::uint32_t row = 0;

    friend bool operator==(CellAddress, CellAddress) = default;
};

// Row-major order: by row, then by column.
constexpr bool row_major_less(CellAddress a, CellAddress b) noexcept
{
    return a.row != b.row ? a.row < b.row : a.col < b.col;
}

// The first of `count` ordered positions at or after `from` for which
// `before(i)` is false, given that it is false from there on: searched
// forward in steps that double, then halved, so that a walk over positions
// in order costs what separates them (and touches memory near the last
// answer), not a search of all.
template <typename Before>
std::size_t first_not_before_from(std::size_t count, std::size_t from, Before before) noexcept
{
    std::size_t low = from;
    std::size_t step = 1;
    while (low < count && before(low)) {
        const std::size_t next = low + step < count ? low + step : count;
        if (next == count || !before(next)) {
            // The answer lies in (low, next].
            std::size_t span = next - low;
            while (span > 1) {
                const std::size_t half = span / 2;
                if (before(low + half)) {
                    low += half;
                    span -= half;
                } else {
                    span = half;
                }
            }
            return low + 1;
        }
        low = next;
        step *= 2;
    }
    return low;
}

// A map from cell to T, held as two parallel arrays sorted in row-major
// order with unique keys. Filling it is one push per cell and one sort (none
// when the cells already come in row-major order); lookups are binary
// searches; iteration runs row by row, left to right. Maps over the same
// cells may share one array of keys (copies do, and so do the values a
// sheet's evaluation gives for its cells): a map that adds or removes a key
// takes its own copy first.
template <typename T>
class CellMap {
public:
    struct Entry {
        CellAddress address;
        T value;
    };
    // A whole sheet's values can take many mebibytes (see LargeAllocator).
    using Values = std::vector<T, large_memory::LargeAllocator<T>>;

    CellMap() = default;

    // Any order; when a cell occurs more than once the last entry wins.
    static CellMap from_entries(std::vector<Entry> entries)
    {
        const auto by_address = [](const Entry& a, const Entry& b) { return row_major_less(a.address, b.address); };
        if (!std::is_sorted(entries.begin(), entries.end(), by_address)) {
            // Stable, so that among equal keys the later entry stays last.
            std::stable_sort(entries.begin(), entries.end(), by_address);
        }
        std::vector<CellAddress> keys;
        Values values;
        keys.reserve(entries.size());
        values.reserve(entries.size());
        for (Entry& e : entries) {
            if (!keys.empty() && keys.back() == e.address) {
                values.back() = std::move(e.value);
            } else {
                keys.push_back(e.address);
                values.push_back(std::move(e.value));
            }
        }
        return from_sorted(std::move(keys), std::move(values));
    }

    // Keys already sorted in row-major order and unique, with their values.
    static CellMap from_sorted(std::vector<CellAddress> keys, Values values)
    {
        CellMap map;
        map.keys_ = std::make_shared<std::vector<CellAddress>>(std::move(keys));
        map.values_ = std::move(values);
        return map;
    }

    // The keys of `other`, shared, with their values in key order.
    template <typename U>
    static CellMap with_keys_of(const CellMap<U>& other, Values values)
    {
        CellMap map;
        map.keys_ = other.keys_;
        map.values_ = std::move(values);
        return map;
    }

    std::size_t size() const noexcept { return keys_ ? keys_->size() : 0; }
    bool empty() const noexcept { return size() == 0; }

    std::span<const CellAddress> keys() const noexcept
    {
        return keys_ ? std::span<const CellAddress>(*keys_) : std::span<const CellAddress>();
    }
    std::span<const T> values() const noexcept { return values_; }
    CellAddress key_at(std::size_t i) const noexcept { return (*keys_)[i]; }
    const T& value_at(std::size_t i) const noexcept { return values_[i]; }

    // Index of the cell's entry, or size() when absent.
    std::size_t index_of(CellAddress cell) const noexcept
    {
        const std::span<const CellAddress> keys = this->keys();
        const auto it = std::lower_bound(keys.begin(), keys.end(), cell, row_major_less);
        if (it == keys.end() || !(*it == cell)) {
            return keys.size();
        }
        return static_cast<std::size_t>(it - keys.begin());
    }

    const T* find(CellAddress cell) const noexcept
    {
        const std::size_t i = index_of(cell);
        return i == size() ? nullptr : &values_[i];
    }

    bool contains(CellAddress cell) const noexcept { return index_of(cell) != size(); }

    // The cell's value, found by walking forward from `next` (left at the
    // first entry not before the cell): for cells asked for in row-major
    // order, one pass over the map in all.
    const T* find_walking(std::size_t& next, CellAddress cell) const noexcept
    {
        const std::span<const CellAddress> keys = this->keys();
        while (next < keys.size() && row_major_less(keys[next], cell)) {
            ++next;
        }
        return next < keys.size() && keys[next] == cell ? &values_[next] : nullptr;
    }

    // The index of the first entry not before the cell (size() when none),
    // searched forward from `from` when the entry before `from` is before the
    // cell, else over the whole map: cells asked for in row-major order cost
    // what separates them.
    std::size_t lower_bound_from(std::size_t from, CellAddress cell) const noexcept
    {
        const std::span<const CellAddress> keys = this->keys();
        if (from > keys.size() || (from > 0 && !row_major_less(keys[from - 1], cell))) {
            from = 0;
        }
        return first_not_before_from(keys.size(), from, [&](std::size_t i) { return row_major_less(keys[i], cell); });
    }

    // Whether `other` holds the very keys of this map (shared, as a sheet's
    // values share its texts' keys): an index in one is the same cell's in
    // the other.
    template <typename U>
    bool shares_keys_with(const CellMap<U>& other) const noexcept
    {
        return keys_ != nullptr && keys_ == other.keys_;
    }

    // The cell's value, searched forward from `next` (left at the first entry
    // not before the cell) as lower_bound_from does.
    const T* find_from(std::size_t& next, CellAddress cell) const noexcept
    {
        next = lower_bound_from(next, cell);
        return next < size() && key_at(next) == cell ? &values_[next] : nullptr;
    }

    // Updates that keep the keys: the value at an index, or all the values in
    // key order (a caller may move them out and back while it works on them).
    T& mutable_value_at(std::size_t i) noexcept { return values_[i]; }
    Values& mutable_values() noexcept { return values_; }

    // Puts the cell's value, adding its entry in row-major place when it has
    // none; returns the entry's index.
    std::size_t insert_or_assign(CellAddress cell, T value)
    {
        const std::span<const CellAddress> keys = this->keys();
        const auto it = std::lower_bound(keys.begin(), keys.end(), cell, row_major_less);
        const auto at = static_cast<std::size_t>(it - keys.begin());
        if (it != keys.end() && *it == cell) {
            values_[at] = std::move(value);
            return at;
        }
        std::vector<CellAddress>& own = own_keys();
        own.insert(own.begin() + static_cast<std::ptrdiff_t>(at), cell);
        values_.insert(values_.begin() + static_cast<std::ptrdiff_t>(at), std::move(value));
        return at;
    }

    // Removes the cell's entry; false when it had none.
    bool erase(CellAddress cell)
    {
        const std::size_t i = index_of(cell);
        if (i == size()) {
            return false;
        }
        std::vector<CellAddress>& own = own_keys();
        own.erase(own.begin() + static_cast<std::ptrdiff_t>(i));
        values_.erase(values_.begin() + static_cast<std::ptrdiff_t>(i));
        return true;
    }

private:
    template <typename U>
    friend class CellMap;

    // The keys, copied first when another map shares them.
    std::vector<CellAddress>& own_keys()
    {
        if (!keys_) {
            keys_ = std::make_shared<std::vector<CellAddress>>();
        } else if (keys_.use_count() > 1) {
            keys_ = std::make_shared<std::vector<CellAddress>>(*keys_);
        } else {
            // The last other owner may have let go on another thread: see
            // its reads of the keys before writing them.
            std::atomic_thread_fence(std::memory_order_acquire);
        }
        return *keys_;
    }

    // Never written while shared; null when there are none.
    std::shared_ptr<std::vector<CellAddress>> keys_;
    Values values_;
};

// A sheet's stored texts: every cell that holds text, with its raw text.
using SheetCells = CellMap<std::string>;

// The value of every stored cell of a sheet after one evaluation pass; the
// keys are exactly those of the SheetCells it was computed from.
using SheetValues = CellMap<CellValue>;

} // namespace zellix
