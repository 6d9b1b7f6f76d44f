#pragma once
// Which formulas of a sheet read which cells: for a changed cell, the
// formula cells that reference it directly, by a single-cell reference or
// through a range. Built once over a sheet's formulas; a formula written
// later adds its references. References a formula no longer has may stay
// behind: they only make a later update evaluate a cell more than needed.

#include "formula/cell_map.hpp"

#include <cstdint>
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
        if (const auto found = by_cell_.find(cell_key(cell)); found != by_cell_.end()) {
            for (const CellAddress dependent : found->second) {
                visit(dependent);
            }
        }
        ranges_containing(cell, [&](std::uint32_t range) {
            for (const CellAddress dependent : range_dependents_[range]) {
                visit(dependent);
            }
        });
    }

    // How many formulas reference `cell` directly (counted with repeats).
    std::size_t dependent_count(CellAddress cell) const;

    // Formula cells whose value may change without any cell changing (they
    // call TODAY or NOW).
    const std::vector<CellAddress>& volatile_cells() const noexcept { return volatile_cells_; }

private:
    struct Range {
        std::uint32_t c0, r0, c1, r1;
        friend bool operator==(const Range&, const Range&) = default;
    };
    struct RangeHash {
        std::size_t operator()(const Range& r) const noexcept;
    };

    static std::uint64_t cell_key(CellAddress cell) noexcept { return (std::uint64_t{cell.row} << 32) | cell.col; }

    void add_range(const Range& range, CellAddress dependent);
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

    std::unordered_map<std::uint64_t, std::vector<CellAddress>> by_cell_;
    // Distinct ranges with the formulas that read them.
    std::vector<Range> ranges_;
    std::vector<std::vector<CellAddress>> range_dependents_;
    std::unordered_map<Range, std::uint32_t, RangeHash> range_ids_;
    // The ranges indexed for stabbing queries: ids sorted by first row, the
    // first rows, and a tree of the greatest last row over each stretch.
    std::vector<std::uint32_t> sorted_;
    std::vector<std::uint32_t> sorted_r0_;
    std::vector<std::uint32_t> max_r1_;
    std::size_t tree_leaves_ = 0;
    // Ranges added since the index was built, looked at one by one.
    std::vector<std::uint32_t> unindexed_;
    bool building_ = false;
    std::vector<CellAddress> volatile_cells_;
};

} // namespace zellix
