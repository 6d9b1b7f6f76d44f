#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "formula/cell_value.hpp"
#include "formula/eval_context.hpp"
#include "formula/expected.hpp"
#include "formula/expr.hpp"

namespace zellix {

// The logical family: IF, IFS, IFERROR, IFNA, SWITCH, TRUE, FALSE, XOR, AND,
// OR, NOT.
std::optional<CellValue> eval_logical_function(EvalContext& ctx, std::string_view name, std::span<const Expr> args);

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
