#pragma once
// Which formulas of a sheet read which cells: for a changed cell, the
// formula cells that reference it directly, by a single-cell reference or
// through a range. Built once over a sheet's formulas into flat sorted
// arrays; a formula written later adds its references beside them.
// References a formula no longer has may stay behind: they only make a later
// update evaluate a cell more than needed.

#include "cell_text/formula_references.hpp"
#include "formula/cell_map.hpp"

#include <cstdint>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zellix {

class FormulaDependents {
public:
    // Every formula of the sheet (raw texts beginning with "=").
    void build(const SheetCells& cells);
    // Adds the references of a formula cell's text (the whole raw text);
    // nothing for a text that is no formula.
    void add_formula(CellAddress cell, std::string_view raw);

    // Calls `visit` with each formula cell that references `cell`; a
    // formula may come more than once.
    template <typename Visit>
    void for_each_dependent(CellAddress cell, Visit&& visit) const
    {
        const std::uint64_t key = cell_key(cell);
        for (const CellAddress dependent : built_cell_dependents(key)) {
            visit(dependent);
        }
        if (const auto found = added_by_cell_.find(key); found != added_by_cell_.end()) {
            for (const CellAddress dependent : found->second) {
                visit(dependent);
            }
        }
        ranges_containing(cell, [&](std::uint32_t range) {
            for (const CellAddress dependent : built_range_dependents(range)) {
                visit(dependent);
            }
            if (const auto found = added_by_range_.find(range); found != added_by_range_.end()) {
                for (const CellAddress dependent : found->second) {
                    visit(dependent);
                }
            }
        });
    }

    // The same, unless more than `most` formulas reference `cell` (counted
    // with repeats): then it visits none and gives false. One lookup serves
    // both the count and the visit.
    template <typename Visit>
    bool for_each_dependent_within(CellAddress cell, std::size_t most, Visit&& visit) const
    {
        const std::uint64_t key = cell_key(cell);
        const std::span<const CellAddress> built = built_cell_dependents(key);
        const std::vector<CellAddress>* added = nullptr;
        if (!added_by_cell_.empty()) {
            if (const auto found = added_by_cell_.find(key); found != added_by_cell_.end()) {
                added = &found->second;
            }
        }
        std::vector<std::uint32_t> ranges;
        collect_ranges_containing(cell, ranges);
        std::size_t count = built.size() + (added != nullptr ? added->size() : 0);
        for (const std::uint32_t range : ranges) {
            count += built_range_dependents(range).size();
            if (const auto found = added_by_range_.find(range); found != added_by_range_.end()) {
                count += found->second.size();
            }
        }
        if (count > most) {
            return false;
        }
        for (const CellAddress dependent : built) {
            visit(dependent);
        }
        if (added != nullptr) {
            for (const CellAddress dependent : *added) {
                visit(dependent);
            }
        }
        for (const std::uint32_t range : ranges) {
            for (const CellAddress dependent : built_range_dependents(range)) {
                visit(dependent);
            }
            if (const auto found = added_by_range_.find(range); found != added_by_range_.end()) {
                for (const CellAddress dependent : found->second) {
                    visit(dependent);
                }
            }
        }
        return true;
    }

    // Formula cells whose value may change without any cell changing (they
    // call TODAY or NOW).
    const std::vector<CellAddress>& volatile_cells() const noexcept { return volatile_cells_; }

private:
    struct Range {
        std::uint32_t c0, r0, c1, r1;
        friend bool operator==(const Range&, const Range&) = default;
        friend auto operator<=>(const Range&, const Range&) = default;
    };
    struct RangeHash {
        std::size_t operator()(const Range& r) const noexcept;
    };
    // One reference found while building: the cell or range read, and the
    // formula cell reading it.
    struct CellEdge {
        std::uint64_t key;
        CellAddress dependent;
    };
    struct RangeEdge {
        Range range;
        CellAddress dependent;
    };

    static std::uint64_t cell_key(CellAddress cell) noexcept { return (std::uint64_t{cell.row} << 32) | cell.col; }

    // The references of a formula's text (after "="), as edges.
    void scan_formula(CellAddress cell, std::string_view body, std::vector<CellEdge>& cells,
                      std::vector<RangeEdge>& ranges);
    void group_cell_edges(std::vector<CellEdge>& edges);
    void group_range_edges(std::vector<RangeEdge>& edges);
    std::span<const CellAddress> built_cell_dependents(std::uint64_t key) const noexcept;
    std::span<const CellAddress> built_range_dependents(std::uint32_t range) const noexcept;
    // The id of a range, given one when it is new.
    std::uint32_t range_id(const Range& range);
    void index_ranges();
    template <typename Visit>
    void ranges_containing(CellAddress cell, Visit&& visit) const
    {
        std::vector<std::uint32_t> found;
        collect_ranges_containing(cell, found);
        for (const std::uint32_t range : found) {
            visit(range);
        }
    }
    void collect_ranges_containing(CellAddress cell, std::vector<std::uint32_t>& out) const;

    // The build's single-cell references: the distinct cells read, in
    // ascending key order, and for each the run of `cell_dependents_` from
    // cell_starts_[i] to cell_starts_[i + 1] that reads it.
    std::vector<std::uint64_t> cell_keys_;
    // Where the last lookup in cell_keys_ ended, for the next to start from.
    mutable std::size_t cell_hint_ = 0;
    std::vector<std::size_t> cell_starts_;
    std::vector<CellAddress> cell_dependents_;
    // Distinct ranges: the build's first, in ascending order, each with its
    // run of `range_dependents_` (range_starts_ as cell_starts_); then those
    // that later formulas added, in the order they came.
    std::vector<Range> ranges_;
    std::size_t built_ranges_ = 0;
    std::vector<std::size_t> range_starts_;
    std::vector<CellAddress> range_dependents_;
    // References of formulas added after the build.
    std::unordered_map<std::uint64_t, std::vector<CellAddress>> added_by_cell_;
    std::unordered_map<std::uint32_t, std::vector<CellAddress>> added_by_range_;
    std::unordered_map<Range, std::uint32_t, RangeHash> added_range_ids_;
    // The reference scan's buffer, kept between formulas.
    std::vector<ReferenceSpan> references_;
    // The ranges indexed for stabbing queries: ids sorted by first row, the
    // first rows, and a tree of the greatest last row over each stretch.
    std::vector<std::uint32_t> sorted_;
    std::vector<std::uint32_t> sorted_r0_;
    std::vector<std::uint32_t> max_r1_;
    std::size_t tree_leaves_ = 0;
    // Ranges added since the index was built, looked at one by one.
    std::vector<std::uint32_t> unindexed_;
    std::vector<CellAddress> volatile_cells_;
};

} // namespace zellix
