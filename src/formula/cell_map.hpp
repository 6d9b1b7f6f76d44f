#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "formula/cell_value.hpp"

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

// A map from cell to T, held as two parallel arrays sorted in row-major
// order with unique keys. Filling it is one push per cell and one sort (none
// when the cells already come in row-major order); lookups are binary
// searches; iteration runs row by row, left to right.
template <typename T>
class CellMap {
public:
    struct Entry {
        CellAddress address;
        T value;
    };

    CellMap() = default;

    // Any order; when a cell occurs more than once the last entry wins.
    static CellMap from_entries(std::vector<Entry> entries)
    {
        CellMap map;
        const auto by_address = [](const Entry& a, const Entry& b) { return row_major_less(a.address, b.address); };
        if (!std::is_sorted(entries.begin(), entries.end(), by_address)) {
            // Stable, so that among equal keys the later entry stays last.
            std::stable_sort(entries.begin(), entries.end(), by_address);
        }
        map.keys_.reserve(entries.size());
        map.values_.reserve(entries.size());
        for (Entry& e : entries) {
            if (!map.keys_.empty() && map.keys_.back() == e.address) {
                map.values_.back() = std::move(e.value);
            } else {
                map.keys_.push_back(e.address);
                map.values_.push_back(std::move(e.value));
            }
        }
        return map;
    }

    // Keys already sorted in row-major order and unique, with their values.
    static CellMap from_sorted(std::vector<CellAddress> keys, std::vector<T> values)
    {
        CellMap map;
        map.keys_ = std::move(keys);
        map.values_ = std::move(values);
        return map;
    }

    std::size_t size() const noexcept { return keys_.size(); }
    bool empty() const noexcept { return keys_.empty(); }

    std::span<const CellAddress> keys() const noexcept { return keys_; }
    std::span<const T> values() const noexcept { return values_; }
    CellAddress key_at(std::size_t i) const noexcept { return keys_[i]; }
    const T& value_at(std::size_t i) const noexcept { return values_[i]; }

    // Index of the cell's entry, or size() when absent.
    std::size_t index_of(CellAddress cell) const noexcept
    {
        const auto it = std::lower_bound(keys_.begin(), keys_.end(), cell, row_major_less);
        if (it == keys_.end() || !(*it == cell)) {
            return keys_.size();
        }
        return static_cast<std::size_t>(it - keys_.begin());
    }

    const T* find(CellAddress cell) const noexcept
    {
        const std::size_t i = index_of(cell);
        return i == keys_.size() ? nullptr : &values_[i];
    }

    bool contains(CellAddress cell) const noexcept { return index_of(cell) != keys_.size(); }

    // Updates that keep the keys: the value at an index, or all the values in
    // key order (a caller may move them out and back while it works on them).
    T& mutable_value_at(std::size_t i) noexcept { return values_[i]; }
    std::vector<T>& mutable_values() noexcept { return values_; }

    // Puts the cell's value, adding its entry in row-major place when it has
    // none; returns the entry's index.
    std::size_t insert_or_assign(CellAddress cell, T value)
    {
        const auto it = std::lower_bound(keys_.begin(), keys_.end(), cell, row_major_less);
        const auto i = static_cast<std::size_t>(it - keys_.begin());
        if (it != keys_.end() && *it == cell) {
            values_[i] = std::move(value);
        } else {
            keys_.insert(it, cell);
            values_.insert(values_.begin() + static_cast<std::ptrdiff_t>(i), std::move(value));
        }
        return i;
    }

    // Removes the cell's entry; false when it had none.
    bool erase(CellAddress cell)
    {
        const std::size_t i = index_of(cell);
        if (i == keys_.size()) {
            return false;
        }
        keys_.erase(keys_.begin() + static_cast<std::ptrdiff_t>(i));
        values_.erase(values_.begin() + static_cast<std::ptrdiff_t>(i));
        return true;
    }

private:
    std::vector<CellAddress> keys_;
    std::vector<T> values_;
};

// A sheet's stored texts: every cell that holds text, with its raw text.
using SheetCells = CellMap<std::string>;

// The value of every stored cell of a sheet after one evaluation pass; the
// keys are exactly those of the SheetCells it was computed from.
using SheetValues = CellMap<CellValue>;

} // namespace zellix
