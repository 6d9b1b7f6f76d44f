#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "formula/cell_value.hpp"
#include "formula/eval_context.hpp"
#include "formula/expr.hpp"

namespace zellix {

// The text (LEN, LEFT, MID, CONCAT, TEXTJOIN, TEXT, ...) function family: the value of a call it claims, or nothing for
// a name that is not its own (see builtin_functions.hpp).
std::optional<CellValue> eval_text_function(EvalContext& ctx, std::string_view name, std::span<const Expr> args);

} // namespace zellix
