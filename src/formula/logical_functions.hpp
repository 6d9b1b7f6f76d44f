#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "base/expected.hpp"
#include "formula/cell_value.hpp"
#include "formula/eval_context.hpp"
#include "formula/expr.hpp"

namespace zellix {

// The logical functions, as the function table calls them (see
// builtin_functions.hpp). The conditionals evaluate only the branch they
// choose.
//
// IF: condition, then, optional else (at least two arguments).
CellValue if_function(EvalContext& ctx, std::span<const Expr> args);
// IFS: (condition, value) pairs; a trailing odd argument is ignored.
CellValue ifs_function(EvalContext& ctx, std::span<const Expr> args);
// IFERROR and IFNA: value, fallback (at least two arguments).
CellValue iferror_function(EvalContext& ctx, std::span<const Expr> args);
CellValue ifna_function(EvalContext& ctx, std::span<const Expr> args);
// SWITCH: expression, (case, result) pairs, optional default (at least one
// argument).
CellValue switch_function(EvalContext& ctx, std::span<const Expr> args);
// TRUE and FALSE take no argument's value.
CellValue true_function(std::span<CellValue> values);
CellValue false_function(std::span<CellValue> values);
// XOR, AND and OR over collect_bools.
CellValue xor_function(EvalContext& ctx, std::span<const Expr> args);
CellValue and_function(EvalContext& ctx, std::span<const Expr> args);
CellValue or_function(EvalContext& ctx, std::span<const Expr> args);
// NOT: exactly one value.
CellValue not_function(std::span<CellValue> values);

// The booleans of range arguments, tallied: a value that converts with
// value_to_number is TRUE when not 0 and FALSE when 0 (so every blank is a
// FALSE); a value that does not convert is skipped; the first error ends the
// walk, before any later argument is evaluated, and is returned.
struct BoolTally {
    std::uint64_t trues = 0;
    bool any_false = false;
};
Expected<BoolTally, ErrorKind> collect_bools(EvalContext& ctx, std::span<const Expr> args);

} // namespace zellix
