#include "recalc/formula_dependents.hpp"

#include "cell_text/formula_references.hpp"

#include <algorithm>
#include <numeric>

namespace zellix {

namespace {

// Ranges added after the index was built are looked at one by one; past
// this many the index is built again.
constexpr std::size_t most_unindexed = 256;

bool contains_word(std::string_view text, std::string_view upper_word)
{
    if (text.size() < upper_word.size()) {
        return false;
    }
    for (std::size_t at = 0; at + upper_word.size() <= text.size(); ++at) {
        bool same = true;
        for (std::size_t i = 0; i < upper_word.size() && same; ++i) {
            char c = text[at + i];
            if (c >= 'a' && c <= 'z') {
                c = static_cast<char>(c - 'a' + 'A');
            }
            same = c == upper_word[i];
        }
        if (same) {
            return true;
        }
    }
    return false;
}

} // namespace

std::size_t FormulaDependents::RangeHash::operator()(const Range& r) const noexcept
{
    std::uint64_t h = (std::uint64_t{r.c0} << 32 | r.r0) * 0x9E3779B97F4A7C15ull;
    h ^= (std::uint64_t{r.c1} << 32 | r.r1) + 0x7F4A7C159E3779B9ull + (h << 6) + (h >> 2);
    return static_cast<std::size_t>(h);
}

void FormulaDependents::build(const SheetCells& cells)
{
    *this = FormulaDependents();
    building_ = true;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        add_formula(cells.key_at(i), cells.value_at(i));
    }
    building_ = false;
    index_ranges();
}

void FormulaDependents::add_formula(CellAddress cell, std::string_view raw)
{
    if (raw.empty() || raw.front() != '=') {
        return;
    }
    const std::string_view body = raw.substr(1);
    for (const FormulaReference& reference : formula_references(body)) {
        if (reference.c0 == reference.c1 && reference.r0 == reference.r1) {
            by_cell_[cell_key({reference.c0, reference.r0})].push_back(cell);
        } else {
            add_range({reference.c0, reference.r0, reference.c1, reference.r1}, cell);
        }
    }
    if (contains_word(body, "TODAY") || contains_word(body, "NOW")) {
        volatile_cells_.push_back(cell);
    }
}

void FormulaDependents::add_range(const Range& range, CellAddress dependent)
{
    const auto [found, fresh] = range_ids_.try_emplace(range, static_cast<std::uint32_t>(ranges_.size()));
    if (fresh) {
        ranges_.push_back(range);
        range_dependents_.emplace_back();
        unindexed_.push_back(found->second);
    }
    range_dependents_[found->second].push_back(dependent);
    if (unindexed_.size() > most_unindexed && !building_) {
        index_ranges();
    }
}

void FormulaDependents::index_ranges()
{
    unindexed_.clear();
    sorted_.resize(ranges_.size());
    std::iota(sorted_.begin(), sorted_.end(), 0u);
    std::sort(sorted_.begin(), sorted_.end(),
              [this](std::uint32_t a, std::uint32_t b) { return ranges_[a].r0 < ranges_[b].r0; });
    sorted_r0_.resize(sorted_.size());
    for (std::size_t i = 0; i < sorted_.size(); ++i) {
        sorted_r0_[i] = ranges_[sorted_[i]].r0;
    }
    tree_leaves_ = 1;
    while (tree_leaves_ < sorted_.size()) {
        tree_leaves_ *= 2;
    }
    max_r1_.assign(2 * tree_leaves_, 0);
    for (std::size_t i = 0; i < sorted_.size(); ++i) {
        max_r1_[tree_leaves_ + i] = ranges_[sorted_[i]].r1;
    }
    for (std::size_t node = tree_leaves_ - 1; node > 0; --node) {
        max_r1_[node] = std::max(max_r1_[2 * node], max_r1_[2 * node + 1]);
    }
}

std::size_t FormulaDependents::dependent_count(CellAddress cell) const
{
    std::size_t count = 0;
    if (const auto found = by_cell_.find(cell_key(cell)); found != by_cell_.end()) {
        count += found->second.size();
    }
    ranges_containing(cell, [&](std::uint32_t range) { count += range_dependents_[range].size(); });
    return count;
}

void FormulaDependents::collect_ranges_containing(CellAddress cell, std::vector<std::uint32_t>& out) const
{
    const auto holds = [&](std::uint32_t id) {
        const Range& r = ranges_[id];
        return r.c0 <= cell.col && cell.col <= r.c1 && r.r0 <= cell.row && cell.row <= r.r1;
    };
    for (const std::uint32_t id : unindexed_) {
        if (holds(id)) {
            out.push_back(id);
        }
    }
    if (sorted_.empty()) {
        return;
    }
    // Only ranges starting at or above the row can hold it: the first
    // `limit` of the sorted ones. Walk the tree's nodes over them whose
    // ranges reach down to the row.
    const auto limit = static_cast<std::size_t>(
        std::upper_bound(sorted_r0_.begin(), sorted_r0_.end(), cell.row) - sorted_r0_.begin());
    struct Span {
        std::size_t node, lo, hi;
    };
    std::vector<Span> pending{{1, 0, tree_leaves_}};
    while (!pending.empty()) {
        const Span span = pending.back();
        pending.pop_back();
        if (span.lo >= limit || max_r1_[span.node] < cell.row) {
            continue;
        }
        if (span.hi - span.lo == 1) {
            const std::uint32_t id = sorted_[span.lo];
            if (holds(id)) {
                out.push_back(id);
            }
            continue;
        }
        const std::size_t mid = (span.lo + span.hi) / 2;
        pending.push_back({2 * span.node + 1, mid, span.hi});
        pending.push_back({2 * span.node, span.lo, mid});
    }
}

} // namespace zellix
