#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>

#include "formula/cell_value.hpp"
#include "formula/eval_context.hpp"

namespace zellix {

// The cells a lookup searches: part of one column (rows first..last) or of
// one row (columns first..last). Positions along it count from 0.
struct LookupLine {
    bool vertical = true;
    std::uint32_t fixed = 0; // the column of a vertical line, the row of a horizontal one
    std::uint32_t first = 0;
    std::uint32_t last = 0;

    friend bool operator==(const LookupLine&, const LookupLine&) = default;
};

// The three searches of VLOOKUP, HLOOKUP and MATCH. Each evaluates the cells
// it walks with evaluate_cell, in order, and stops where the walk stops, so
// cells beyond are not evaluated; blanks take part as Empty.
//
// Searches of a line looked up more than once share an index built in the
// pass, once every stored cell of the line has its value (a literal, or a
// formula already computed): then nothing the walk would evaluate is left to
// evaluate, and the index gives the walk's answer without walking (exact
// searches by hashing, approximate ones by bisection when the line holds
// numbers in order).
class LookupIndexCache {
public:
    LookupIndexCache();
    ~LookupIndexCache();
    LookupIndexCache(const LookupIndexCache&) = delete;
    LookupIndexCache& operator=(const LookupIndexCache&) = delete;

    // The first position whose value equals the key (values_equal).
    std::optional<std::uint64_t> find_exact(EvalContext& ctx, const LookupLine& line, const CellValue& key);

    // The walk of approximate matching: while the cell is at most the key
    // (value_less_or_equal (cell, key)), or, descending, at least the key
    // (value_less_or_equal (key, cell)), remember its position and go on;
    // stop at the first cell that fails. The last position remembered.
    std::optional<std::uint64_t> find_ordered(EvalContext& ctx, const LookupLine& line, const CellValue& key,
        bool descending);

private:
    struct LineHash {
        std::size_t operator()(const LookupLine& line) const noexcept;
    };
    struct Entry;
    // The line's index when it pays and every stored cell has its value
    // (built on first need), else null: then the caller walks.
    Entry* indexed_line(EvalContext& ctx, const LookupLine& line);
    std::unordered_map<LookupLine, std::unique_ptr<Entry>, LineHash> lines_;
    LookupLine last_line_;
    Entry* last_entry_ = nullptr;
};

} // namespace zellix
