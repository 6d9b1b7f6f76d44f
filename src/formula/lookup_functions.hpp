#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "formula/cell_value.hpp"
#include "formula/eval_context.hpp"
#include "formula/expr.hpp"

namespace zellix {

// The lookup family: VLOOKUP, HLOOKUP, INDEX, MATCH, CHOOSE.
std::optional<CellValue> eval_lookup_function(EvalContext& ctx, std::string_view name, std::span<const Expr> args);

} // namespace zellix
