#include "formula/lookup_index.hpp"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "base/unicode_text.hpp"
#include "formula/argument_values.hpp"
#include "formula/evaluator.hpp"
#include "formula/values.hpp"

namespace zellix {

namespace {

// Lines with fewer stored cells are always walked.
constexpr std::size_t min_indexed_cells = 16;

// The stored cells of a line, in order.
struct LineCells {
    bool vertical = true;
    std::span<const std::uint32_t> list; // a column's slots
    CellIndex::SlotRun run{0, 0};        // a row's slots

    std::size_t size() const noexcept { return vertical ? list.size() : run.last - run.first; }
    std::uint32_t slot(std::size_t i) const noexcept
    {
        return vertical ? list[i] : run.first + static_cast<std::uint32_t>(i);
    }
};

LineCells cells_of(EvalContext& ctx, const LookupLine& line)
{
    LineCells cells;
    cells.vertical = line.vertical;
    if (line.vertical) {
        cells.list = ctx.index.column_cells(line.fixed, line.first, line.last);
    } else {
        cells.run = ctx.index.row_cells(line.fixed, line.first, line.last);
    }
    return cells;
}

std::uint64_t position_of(const EvalContext& ctx, const LookupLine& line, std::uint32_t slot)
{
    const CellAddress cell = ctx.index.address(slot);
    return (line.vertical ? cell.row : cell.col) - line.first;
}

std::string folded_text(const CellValue& value)
{
    return text::ascii_lower(value_to_text(value));
}

double normalized(double x)
{
    return x == 0 ? 0.0 : x;
}

std::optional<std::uint64_t> walk_exact(EvalContext& ctx, const LookupLine& line, const LineCells& cells,
    const CellValue& key)
{
    const bool blank_equal = values_equal(empty_value(), key);
    const std::uint64_t last = line.last - line.first;
    std::uint64_t next = 0; // the first position not yet walked
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const std::uint32_t slot = cells.slot(i);
        const std::uint64_t p = position_of(ctx, line, slot);
        if (blank_equal && p > next) {
            return next;
        }
        if (values_equal(evaluate_slot(ctx, slot), key)) {
            return p;
        }
        next = p + 1;
    }
    if (blank_equal && next <= last) {
        return next;
    }
    return std::nullopt;
}

} // namespace

struct LookupIndexCache::Entry {
    std::uint32_t uses = 0;
    std::size_t ready_upto = 0; // stored cells before this one have their values
    bool built = false;
    // The first position of each value among the stored cells: numbers (of
    // cells that convert), folded texts of cells that do not convert, and
    // folded texts of every cell (built on first need).
    std::unordered_map<double, std::uint64_t> numbers;
    std::unordered_map<std::string, std::uint64_t> texts_not_numbers;
    bool has_all_texts = false;
    std::unordered_map<std::string, std::uint64_t> all_texts;
    std::optional<std::uint64_t> first_gap; // the first position without a stored cell
    // For approximate searches: whether every stored cell reads as a number
    // (not NaN), and whether the whole line, blanks read as 0, never
    // decreases or never increases; the numbers with their positions.
    bool all_numbers = true;
    bool ascending = true;
    bool descending = true;
    std::vector<double> ordered_values;
    std::vector<std::uint64_t> ordered_positions;

    // The search through the built index.
    std::optional<std::uint64_t> find(EvalContext& ctx, const LookupLine& line, const CellValue& key);
};

std::optional<std::uint64_t> LookupIndexCache::Entry::find(EvalContext& ctx, const LookupLine& line, const CellValue& key)
{
    std::optional<std::uint64_t> best;
    const auto consider = [&best](std::uint64_t p) { best = best ? std::min(*best, p) : p; };
    const std::optional<double> key_number = value_to_number(key);
    if (key_number) {
        // Cells that convert compare as numbers, the others by their texts.
        if (!std::isnan(*key_number)) {
            if (const auto it = numbers.find(normalized(*key_number)); it != numbers.end()) {
                consider(it->second);
            }
        }
        if (!texts_not_numbers.empty()) {
            if (const auto it = texts_not_numbers.find(folded_text(key)); it != texts_not_numbers.end()) {
                consider(it->second);
            }
        }
    } else {
        const std::string key_text = folded_text(key);
        // A key that does not convert compares every cell by its text.
        if (!has_all_texts) {
            has_all_texts = true;
            const LineCells cells = cells_of(ctx, line);
            for (std::size_t i = 0; i < cells.size(); ++i) {
                const std::uint32_t slot = cells.slot(i);
                all_texts.try_emplace(folded_text(ctx.values[slot]), position_of(ctx, line, slot));
            }
        }
        if (const auto it = all_texts.find(key_text); it != all_texts.end()) {
            consider(it->second);
        }
    }
    if (first_gap && values_equal(empty_value(), key)) {
        consider(*first_gap);
    }
    return best;
}

LookupIndexCache::LookupIndexCache() = default;
LookupIndexCache::~LookupIndexCache() = default;

std::size_t LookupIndexCache::LineHash::operator()(const LookupLine& line) const noexcept
{
    std::uint64_t h = line.vertical ? 0x9E3779B97F4A7C15ULL : 0;
    for (const std::uint64_t part : {std::uint64_t{line.fixed}, std::uint64_t{line.first}, std::uint64_t{line.last}}) {
        h = (h ^ part) * 0xBF58476D1CE4E5B9ULL;
        h ^= h >> 31;
    }
    return static_cast<std::size_t>(h);
}

LookupIndexCache::Entry* LookupIndexCache::indexed_line(EvalContext& ctx, const LookupLine& line)
{
    // Lookups into one table usually come one after another.
    Entry* known = last_line_ == line ? last_entry_ : nullptr;
    if (known == nullptr) {
        const auto it = lines_.find(line);
        known = it == lines_.end() ? nullptr : it->second.get();
    }
    if (known != nullptr && known->built) {
        last_line_ = line;
        last_entry_ = known;
        return known;
    }
    const LineCells cells = cells_of(ctx, line);
    if (cells.size() < min_indexed_cells) {
        return nullptr;
    }
    std::unique_ptr<Entry>& slot_entry = lines_[line];
    if (!slot_entry) {
        slot_entry = std::make_unique<Entry>();
    }
    Entry& entry = *slot_entry;
    last_line_ = line;
    last_entry_ = &entry;
    if (++entry.uses < 2) {
        return nullptr;
    }
    // Every stored cell must have its value; literals are read now, which
    // changes nothing a walk could see.
    while (entry.ready_upto < cells.size()) {
        const std::uint32_t slot = cells.slot(entry.ready_upto);
        const CellState state = ctx.state[slot];
        const std::string& raw = ctx.cells->value_at(slot);
        if (state == CellState::Done || (state == CellState::Pending && (raw.empty() || raw.front() != '='))) {
            evaluate_slot(ctx, slot);
            ++entry.ready_upto;
            continue;
        }
        return nullptr;
    }
    entry.built = true;
    const std::uint64_t last = line.last - line.first;
    std::uint64_t next = 0;
    bool has_previous = false;
    double previous = 0;
    const auto follow = [&](double x) {
        if (has_previous) {
            entry.ascending = entry.ascending && previous <= x;
            entry.descending = entry.descending && previous >= x;
        }
        has_previous = true;
        previous = x;
    };
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const std::uint32_t slot = cells.slot(i);
        const std::uint64_t p = position_of(ctx, line, slot);
        if (p > next) {
            if (!entry.first_gap) {
                entry.first_gap = next;
            }
            follow(0); // blanks read as 0
        }
        next = p + 1;
        const CellValue& value = ctx.values[slot];
        if (const std::optional<double> x = value_to_number(value)) {
            if (std::isnan(*x)) {
                entry.all_numbers = false;
            } else {
                entry.numbers.try_emplace(normalized(*x), p);
                entry.ordered_values.push_back(*x);
                entry.ordered_positions.push_back(p);
                follow(*x);
            }
        } else {
            entry.all_numbers = false;
            entry.texts_not_numbers.try_emplace(folded_text(value), p);
        }
    }
    if (next <= last) {
        if (!entry.first_gap) {
            entry.first_gap = next;
        }
        follow(0);
    }
    return &entry;
}

std::optional<std::uint64_t> LookupIndexCache::find_exact(EvalContext& ctx, const LookupLine& line,
    const CellValue& key)
{
    if (ctx.control.suspension != PassControl::Suspension::None) {
        return std::nullopt; // the caller's value is dropped
    }
    if (Entry* entry = indexed_line(ctx, line)) {
        return entry->find(ctx, line, key);
    }
    return walk_exact(ctx, line, cells_of(ctx, line), key);
}

std::optional<std::uint64_t> LookupIndexCache::find_ordered(EvalContext& ctx, const LookupLine& line,
    const CellValue& key, bool descending)
{
    if (ctx.control.suspension != PassControl::Suspension::None) {
        return std::nullopt; // the caller's value is dropped
    }
    // A line of numbers (blanks read as 0) in order, searched with a number:
    // the walk stops at the first number past the key, found by bisection.
    if (Entry* entry = indexed_line(ctx, line); entry != nullptr && entry->all_numbers
        && (descending ? entry->descending : entry->ascending)) {
        if (const std::optional<double> k = value_to_number(key); k && !std::isnan(*k)) {
            const auto& values = entry->ordered_values;
            const auto in_order = [&](double v) { return descending ? *k <= v : v <= *k; };
            const auto first_out = std::partition_point(values.begin(), values.end(), in_order);
            std::optional<std::uint64_t> stop;
            if (first_out != values.end()) {
                stop = entry->ordered_positions[static_cast<std::size_t>(first_out - values.begin())];
            }
            if (entry->first_gap && !in_order(0)) {
                stop = stop ? std::min(*stop, *entry->first_gap) : *entry->first_gap;
            }
            if (!stop) {
                return static_cast<std::uint64_t>(line.last - line.first);
            }
            return *stop == 0 ? std::nullopt : std::optional<std::uint64_t>(*stop - 1);
        }
    }
    const LineCells cells = cells_of(ctx, line);
    const auto in_order = [&](const CellValue& cell) {
        return descending ? value_less_or_equal(key, cell) : value_less_or_equal(cell, key);
    };
    const bool blank_in_order = in_order(empty_value());
    const std::uint64_t last = line.last - line.first;
    std::optional<std::uint64_t> remembered;
    std::uint64_t next = 0;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const std::uint32_t slot = cells.slot(i);
        const std::uint64_t p = position_of(ctx, line, slot);
        if (p > next) {
            if (!blank_in_order) {
                return remembered;
            }
            remembered = p - 1;
        }
        if (!in_order(evaluate_slot(ctx, slot))) {
            return remembered;
        }
        remembered = p;
        next = p + 1;
    }
    if (next <= last && blank_in_order) {
        remembered = last;
    }
    return remembered;
}

} // namespace zellix
