#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/expected.hpp"
#include "formula/argument_values.hpp"
#include "formula/cell_value.hpp"
#include "formula/eval_context.hpp"
#include "formula/expr.hpp"

// The criterion language of SUMIF, COUNTIF, AVERAGEIF and their plural forms.
// A text criterion may start with <=, >=, <>, <, > or = followed by a number
// (compared numerically) or a text (= and <> only, case-sensitive); any other
// criterion matches values equal to it, numerically when both convert, else
// by their exact texts. There are no wildcards.
namespace zellix {

// A criterion read once, for matching many values.
struct Criterion {
    enum class Kind : std::uint8_t {
        LessEqual,
        GreaterEqual,
        NotEqual,
        Less,
        Greater,
        Equal,      // the six comparisons with a numeric operand
        TextEqual,  // "=" with a text operand
        TextDiffer, // "<>" with a text operand
        Never,      // <=, >=, < or > with a text operand
        Plain,      // no operator: equal to the criterion value
    };
    Kind kind = Kind::Plain;
    double number = 0;                  // the numeric operand, or the plain criterion's number
    bool plain_has_number = false;      // whether the plain criterion converts
    std::string text;                   // the text operand, or the plain criterion's text
};

Criterion read_criterion(const CellValue& criterion);
bool criterion_matches(const Criterion& criterion, const CellValue& value);

// Whether one value satisfies a criterion value.
bool matches_criterion(const CellValue& value, const CellValue& criterion);

// A mask over the positions 0..last_position of ranges matched position by
// position. It is held sparsely: explicit entries at the positions where
// some range holds a stored cell, and one value for every other position.
struct CriteriaMask {
    bool has_positions = false; // false: no pair, an empty mask
    std::uint64_t last_position = 0;
    std::vector<std::uint64_t> positions; // ascending
    std::vector<bool> matches;            // the mask at each of `positions`
    bool elsewhere = true;                // the mask at every other position

    // How many positions are true (exact below 2^53).
    double true_count() const;
};

// The mask of (range, criterion) pairs: each range's values, then its
// criterion, pair by pair; an error criterion is the result. A trailing odd
// argument is ignored. The running mask is the AND of the pairs' masks,
// truncated to the shortest range.
Expected<CriteriaMask, ErrorKind> criteria_mask(EvalContext& ctx, std::span<const Expr> args);

// The mask of ranges already evaluated, each with its criterion.
CriteriaMask mask_of(std::span<const ArgumentValues> ranges, std::span<const Criterion> criteria);

// The numbers of `values` at the positions where `mask` is true (positions
// beyond either's end are not looked at): their sum, from left to right
// starting at 0, and how many there are. A value that does not convert with
// value_to_number is passed over; a blank adds 0 and counts.
struct MaskedSum {
    double sum = 0;
    double count = 0;
};
MaskedSum sum_where(const ArgumentValues& values, const CriteriaMask& mask);

} // namespace zellix
