/*
 * Stores a sheet's explicit formats sorted by (row, col) with one entry per cell, so format_at can
 * answer by binary search. Cells whose format has an inferred form also go into an implicit k-d
 * tree in tree_. Each node sits at the middle of its index range and keeps its subtree's bounding
 * box and merged format. build lays out the tree bottom-up. query prunes by that bounding box and
 * by the merged format, and adds a whole subtree at once when the rectangle covers it.
 */
#include "cell_text/format_index.hpp"

#include <algorithm>
#include <utility>

namespace zellix {

namespace {

bool before(const CellFormatEntry& a, const CellFormatEntry& b) noexcept
{
    return a.row != b.row ? a.row < b.row : a.col < b.col;
}

} // namespace

FormatIndex::FormatIndex(std::vector<CellFormatEntry> entries) : cells_(std::move(entries))
{
    // A stable sort keeps duplicates of a cell in input order, so the last entry of each run is
    // the last one given, and that is the one the loop keeps.
    std::stable_sort(cells_.begin(), cells_.end(), before);
    // Keep the last entry of each cell.
    std::vector<CellFormatEntry> unique;
    unique.reserve(cells_.size());
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        // Because the vector is sorted, !before(a, b) can only mean a and b are the same cell.
        if (i + 1 < cells_.size() && !before(cells_[i], cells_[i + 1])) {
            continue;
        }
        unique.push_back(cells_[i]);
    }
    cells_ = std::move(unique);

    // Only formats that inference can see go into the tree.
    tree_.reserve(cells_.size());
    for (const auto& cell : cells_) {
        const InferredFormat inferred = to_inferred_format(cell.format);
        if (!inferred.is_none()) {
            // A leaf's bounding box is its own cell, and its subtree format starts as its own;
            // build widens both.
            tree_.push_back({cell.col, cell.row, cell.col, cell.col, cell.row, cell.row, inferred, inferred});
        }
    }
    tree_.shrink_to_fit();
    // The root splits on columns, and the levels below alternate with rows.
    build(0, tree_.size(), true);
}

// Depth is log2 of the number of cells, so the recursion stays shallow.
void FormatIndex::build(std::size_t lo, std::size_t hi, bool split_on_col)
{
    if (lo >= hi) {
        return;
    }
    const std::size_t mid = lo + (hi - lo) / 2;
    const auto first = tree_.begin() + static_cast<std::ptrdiff_t>(lo);
    const auto last = tree_.begin() + static_cast<std::ptrdiff_t>(hi);
    const auto nth = tree_.begin() + static_cast<std::ptrdiff_t>(mid);
    if (split_on_col) {
        // nth_element puts the median at mid, with nothing greater before it and nothing smaller
        // after it on the split axis.
        std::nth_element(first, nth, last, [](const Node& a, const Node& b) { return a.col < b.col; });
    } else {
        std::nth_element(first, nth, last, [](const Node& a, const Node& b) { return a.row < b.row; });
    }
    // The children are built first because absorb reads their finished boxes and subtree formats.
    build(lo, mid, !split_on_col);
    build(mid + 1, hi, !split_on_col);

    Node& node = tree_[mid];
    node.min_col = node.max_col = node.col;
    node.min_row = node.max_row = node.row;
    FormatMerge merge;
    merge.add(node.own);
    const auto absorb = [&](std::size_t child_lo, std::size_t child_hi) {
        if (child_lo >= child_hi) {
            return;
        }
        // A child range's root sits at its midpoint, by the same rule that query uses.
        const Node& child = tree_[child_lo + (child_hi - child_lo) / 2];
        node.min_col = std::min(node.min_col, child.min_col);
        node.max_col = std::max(node.max_col, child.max_col);
        node.min_row = std::min(node.min_row, child.min_row);
        node.max_row = std::max(node.max_row, child.max_row);
        merge.add(child.subtree);
    };
    absorb(lo, mid);
    absorb(mid + 1, hi);
    node.subtree = merge.result();
}

std::optional<NumberFormat> FormatIndex::format_at(std::uint32_t col, std::uint32_t row) const noexcept
{
    // The key's format is never read, because before compares only row and col.
    const CellFormatEntry key{col, row, {}};
    const auto it = std::lower_bound(cells_.begin(), cells_.end(), key, before);
    if (it == cells_.end() || it->col != col || it->row != row) {
        return std::nullopt;
    }
    return it->format;
}

InferredFormat FormatIndex::merged_format_in(std::uint32_t c0, std::uint32_t r0, std::uint32_t c1,
                                             std::uint32_t r1) const noexcept
{
    // Corners are normalised, so (5, 2, 1, 8) becomes columns 1 to 5 and rows 2 to 8.
    const Rect rect{std::min(c0, c1), std::min(r0, r1), std::max(c0, c1), std::max(r0, r1)};
    // Cells without a format are None elements, which change nothing.
    FormatMerge merge;
    query(0, tree_.size(), rect, merge);
    return merge.result();
}

void FormatIndex::query(std::size_t lo, std::size_t hi, const Rect& rect, FormatMerge& merge) const noexcept
{
    // Mixed absorbs every later element, so further search cannot change the answer.
    if (lo >= hi || merge.is_mixed()) {
        return;
    }
    const std::size_t mid = lo + (hi - lo) / 2;
    const Node& node = tree_[mid];
    // A subtree holding only the format found so far cannot change the
    // result, wherever its cells lie.
    if (merge.result() == node.subtree) {
        return;
    }
    if (node.max_col < rect.c0 || node.min_col > rect.c1 || node.max_row < rect.r0 || node.min_row > rect.r1) {
        return;
    }
    // The rectangle contains the whole subtree, so its merged format stands for all of its cells.
    if (node.min_col >= rect.c0 && node.max_col <= rect.c1 && node.min_row >= rect.r0 && node.max_row <= rect.r1) {
        merge.add(node.subtree);
        return;
    }
    // On a partial overlap the node's own cell is tested, then both children are searched.
    if (node.col >= rect.c0 && node.col <= rect.c1 && node.row >= rect.r0 && node.row <= rect.r1) {
        merge.add(node.own);
    }
    query(lo, mid, rect, merge);
    query(mid + 1, hi, rect, merge);
}

} // namespace zellix
