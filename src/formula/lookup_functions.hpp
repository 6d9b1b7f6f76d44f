#pragma once

#include <span>

#include "formula/cell_value.hpp"
#include "formula/eval_context.hpp"
#include "formula/expr.hpp"

namespace zellix {

// The lookup functions, as the function table calls them (all lazy; see
// builtin_functions.hpp).
//
// VLOOKUP and HLOOKUP: key, table, index, optional exact flag (at least
// three arguments).
CellValue vlookup_function(EvalContext& ctx, std::span<const Expr> args);
CellValue hlookup_function(EvalContext& ctx, std::span<const Expr> args);
// INDEX: table, optional row, optional column (at least one argument).
CellValue index_function(EvalContext& ctx, std::span<const Expr> args);
// MATCH: key, range, optional match type (at least two arguments).
CellValue match_function(EvalContext& ctx, std::span<const Expr> args);
// CHOOSE: index, then the choices; only the chosen one is evaluated (at
// least one argument).
CellValue choose_function(EvalContext& ctx, std::span<const Expr> args);

} // namespace zellix
