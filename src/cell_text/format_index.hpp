#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "cell_text/inferred_format.hpp"
#include "cell_text/number_format.hpp"

namespace zellix {

// One explicit cell format of a sheet.
struct CellFormatEntry {
    std::uint32_t col = 0;
    std::uint32_t row = 0;
    NumberFormat format;
};

// A sheet's explicit formats, read-only, indexed for format inference: the
// format of one cell, and the merged inferred format of every cell inside a
// rectangle. Building costs O(n log n) for n formatted cells; a rectangle
// costs in proportion to the formatted cells it has to look at, never to
// its area, and the cells that carry a format to infer sit in a k-d tree
// whose subtrees know their own merged format, so a rectangle covering a
// whole subtree takes that subtree's answer at once.
class FormatIndex {
public:
    FormatIndex() = default;
    // When a cell appears more than once, its last entry counts.
    explicit FormatIndex(std::vector<CellFormatEntry> entries);

    // The cell's explicit format, or none when it has none.
    std::optional<NumberFormat> format_at(std::uint32_t col, std::uint32_t row) const noexcept;

    // The merge (FormatMerge) of the inferred formats of every cell of the
    // inclusive rectangle; corners may come in either order. Cells without
    // a format count as None; stops as soon as the result is Mixed.
    InferredFormat merged_format_in(std::uint32_t c0, std::uint32_t r0, std::uint32_t c1,
                                    std::uint32_t r1) const noexcept;

    std::size_t size() const noexcept { return cells_.size(); }

private:
    struct Node {
        std::uint32_t col;
        std::uint32_t row;
        std::uint32_t min_col;
        std::uint32_t max_col;
        std::uint32_t min_row;
        std::uint32_t max_row;
        InferredFormat own;
        InferredFormat subtree; // merged over the node and everything below it
    };
    struct Rect {
        std::uint32_t c0, r0, c1, r1;
    };

    void build(std::size_t lo, std::size_t hi, bool split_on_col);
    void query(std::size_t lo, std::size_t hi, const Rect& rect, FormatMerge& merge) const noexcept;

    std::vector<CellFormatEntry> cells_; // every explicit format, by (row, col)
    std::vector<Node> tree_;             // implicit tree: [lo, hi) has its node at the middle
};

// The index of a map from cell to explicit format, whose key is a (column,
// row) pair or a two-member record.
template <typename CellFormatMap>
FormatIndex make_format_index(const CellFormatMap& formats)
{
    std::vector<CellFormatEntry> entries;
    entries.reserve(formats.size());
    for (const auto& [cell, format] : formats) {
        const auto& [col, row] = cell;
        entries.push_back({col, row, format});
    }
    return FormatIndex(std::move(entries));
}

} // namespace zellix
