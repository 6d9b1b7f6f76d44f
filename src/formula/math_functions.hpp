#pragma once

#include <span>

#include "formula/cell_value.hpp"
#include "formula/eval_context.hpp"
#include "formula/expr.hpp"

namespace zellix {

// The math functions, as the function table calls them (see
// builtin_functions.hpp). Each returns a Number; domain errors give NaN or
// an infinity, never an error value.
//
// One number (the first value; an error is the result, a value that does
// not convert #VALUE!): ABS, SQRT, INT and FLOOR, SIGN, EXP, LN, LOG10,
// CEILING.
CellValue abs_function(std::span<CellValue> values);
CellValue sqrt_function(std::span<CellValue> values);
CellValue floor_function(std::span<CellValue> values);
CellValue ceiling_function(std::span<CellValue> values);
CellValue sign_function(std::span<CellValue> values);
CellValue exp_function(std::span<CellValue> values);
CellValue ln_function(std::span<CellValue> values);
CellValue log10_function(std::span<CellValue> values);
// LOG: number (0 when absent), optional base (10 when absent or not a
// number); the base is evaluated only for a number that converts.
CellValue log_function(EvalContext& ctx, std::span<const Expr> args);
// PI takes no argument's value.
CellValue pi_function(std::span<CellValue> values);
// ROUND, ROUNDDOWN (and TRUNC) and ROUNDUP: number, optional digits, which
// are evaluated only for a number that converts and whose errors are never
// returned.
CellValue round_function(EvalContext& ctx, std::span<const Expr> args);
CellValue rounddown_function(EvalContext& ctx, std::span<const Expr> args);
CellValue roundup_function(EvalContext& ctx, std::span<const Expr> args);
// MOD and POWER: exactly two values; an error in the first, else in the
// second, is the result.
CellValue mod_function(std::span<CellValue> values);
CellValue power_function(std::span<CellValue> values);

} // namespace zellix
