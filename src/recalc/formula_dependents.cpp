#include "recalc/formula_dependents.hpp"
#include "recalc/formula_words.hpp"

#include "cell_text/formula_references.hpp"

#include <algorithm>
#include <numeric>

namespace zellix {

namespace {

// Ranges added after the index was built are looked at one by one; past
// this many the index is built again.
constexpr std::size_t most_unindexed = 256;

bool is_formula(std::string_view raw) { return !raw.empty() && raw.front() == '='; }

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
    std::size_t formulas = 0;
    for (const std::string& raw : cells.values()) {
        formulas += is_formula(raw) ? 1 : 0;
    }
    // Most formulas read a cell or a range or two: room for one of each per
    // formula is rarely outgrown, and what a sheet does not use is never
    // touched.
    std::vector<CellEdge> cell_edges;
    std::vector<RangeEdge> range_edges;
    cell_edges.reserve(formulas);
    range_edges.reserve(formulas);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const std::string& raw = cells.value_at(i);
        if (is_formula(raw)) {
            scan_formula(cells.key_at(i), std::string_view(raw).substr(1), cell_edges, range_edges);
        }
    }
    group_cell_edges(cell_edges);
    group_range_edges(range_edges);
    index_ranges();
}

void FormulaDependents::scan_formula(CellAddress cell, std::string_view body, std::vector<CellEdge>& cells,
                                     std::vector<RangeEdge>& ranges)
{
    scan_references(body, references_);
    for (const ReferenceSpan& reference : references_) {
        if (reference.c0 == reference.c1 && reference.r0 == reference.r1) {
            cells.push_back({cell_key({reference.c0, reference.r0}), cell});
        } else {
            ranges.push_back({{reference.c0, reference.r0, reference.c1, reference.r1}, cell});
        }
    }
    static constexpr std::string_view volatile_words[] = {"TODAY", "NOW"};
    if (contains_any_word_ignoring_case(body, volatile_words)) {
        volatile_cells_.push_back(cell);
    }
}

// Sorts the edges by what they read (a formula's own cells usually come
// sorted already: formulas are read row by row and mostly read nearby
// cells) and lays them out as runs per distinct cell or range.
namespace {

template <typename Edge, typename Key, typename KeyOf>
void group_edges(std::vector<Edge>& edges, KeyOf key_of, std::vector<Key>& keys, std::vector<std::size_t>& starts,
                 std::vector<CellAddress>& dependents)
{
    const auto before = [&](const Edge& a, const Edge& b) {
        const auto ka = key_of(a);
        const auto kb = key_of(b);
        return ka != kb ? ka < kb : row_major_less(a.dependent, b.dependent);
    };
    if (!std::is_sorted(edges.begin(), edges.end(), before)) {
        std::sort(edges.begin(), edges.end(), before);
    }
    std::size_t distinct = 0;
    for (std::size_t i = 0; i < edges.size(); ++i) {
        distinct += i == 0 || !(key_of(edges[i]) == key_of(edges[i - 1])) ? 1 : 0;
    }
    keys.reserve(distinct);
    starts.reserve(distinct + 1);
    dependents.reserve(edges.size());
    for (const Edge& edge : edges) {
        if (keys.empty() || !(keys.back() == key_of(edge))) {
            keys.push_back(key_of(edge));
            starts.push_back(dependents.size());
        }
        dependents.push_back(edge.dependent);
    }
    starts.push_back(dependents.size());
}

} // namespace

void FormulaDependents::group_cell_edges(std::vector<CellEdge>& edges)
{
    group_edges(edges, [](const CellEdge& e) { return e.key; }, cell_keys_, cell_starts_, cell_dependents_);
}

void FormulaDependents::group_range_edges(std::vector<RangeEdge>& edges)
{
    group_edges(edges, [](const RangeEdge& e) { return e.range; }, ranges_, range_starts_, range_dependents_);
    built_ranges_ = ranges_.size();
}

namespace {

// The first of the sorted `keys` not below `key`, bracketed from the
// position `hint` in steps that double and then bisected, so that lookups
// near one another (down a chain of formulas, along a row) cost a few steps
// each; `hint` becomes the answer.
std::size_t position_from_hint(const std::vector<std::uint64_t>& keys, std::size_t& hint, std::uint64_t key) noexcept
{
    const std::size_t size = keys.size();
    if (size == 0) {
        return 0;
    }
    const std::size_t from = std::min(hint, size - 1);
    // The answer is in [low, high].
    std::size_t low = 0;
    std::size_t high = 0;
    std::size_t step = 1;
    if (keys[from] < key) {
        low = from;
        while (low + step < size && keys[low + step] < key) {
            low += step;
            step *= 2;
        }
        high = std::min(low + step, size);
        low += 1;
    } else {
        high = from;
        while (high >= step && !(keys[high - step] < key)) {
            high -= step;
            step *= 2;
        }
        low = high >= step ? high - step + 1 : 0;
    }
    const auto found = std::lower_bound(keys.begin() + static_cast<std::ptrdiff_t>(low),
                                        keys.begin() + static_cast<std::ptrdiff_t>(high), key);
    const auto at = static_cast<std::size_t>(found - keys.begin());
    hint = at;
    return at;
}

} // namespace

std::span<const CellAddress> FormulaDependents::built_cell_dependents(std::uint64_t key) const noexcept
{
    const std::size_t i = position_from_hint(cell_keys_, cell_hint_, key);
    if (i == cell_keys_.size() || cell_keys_[i] != key) {
        return {};
    }
    return std::span<const CellAddress>(cell_dependents_).subspan(cell_starts_[i], cell_starts_[i + 1] - cell_starts_[i]);
}

std::span<const CellAddress> FormulaDependents::built_range_dependents(std::uint32_t range) const noexcept
{
    if (range >= built_ranges_) {
        return {};
    }
    return std::span<const CellAddress>(range_dependents_)
        .subspan(range_starts_[range], range_starts_[range + 1] - range_starts_[range]);
}

void FormulaDependents::add_formula(CellAddress cell, std::string_view raw)
{
    if (!is_formula(raw)) {
        return;
    }
    std::vector<CellEdge> cells;
    std::vector<RangeEdge> ranges;
    scan_formula(cell, raw.substr(1), cells, ranges);
    for (const CellEdge& edge : cells) {
        added_by_cell_[edge.key].push_back(edge.dependent);
    }
    for (const RangeEdge& edge : ranges) {
        added_by_range_[range_id(edge.range)].push_back(edge.dependent);
    }
    if (unindexed_.size() > most_unindexed) {
        index_ranges();
    }
}

std::uint32_t FormulaDependents::range_id(const Range& range)
{
    const auto built_end = ranges_.begin() + static_cast<std::ptrdiff_t>(built_ranges_);
    const auto it = std::lower_bound(ranges_.begin(), built_end, range);
    if (it != built_end && *it == range) {
        return static_cast<std::uint32_t>(it - ranges_.begin());
    }
    const auto [found, fresh] = added_range_ids_.try_emplace(range, static_cast<std::uint32_t>(ranges_.size()));
    if (fresh) {
        ranges_.push_back(range);
        unindexed_.push_back(found->second);
    }
    return found->second;
}

void FormulaDependents::index_ranges()
{
    unindexed_.clear();
    sorted_.resize(ranges_.size());
    std::iota(sorted_.begin(), sorted_.end(), 0u);
    const auto by_first_row = [this](std::uint32_t a, std::uint32_t b) { return ranges_[a].r0 < ranges_[b].r0; };
    if (!std::is_sorted(sorted_.begin(), sorted_.end(), by_first_row)) {
        std::sort(sorted_.begin(), sorted_.end(), by_first_row);
    }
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
