#include "formula/math_functions.hpp"

namespace zellix {

// No function of this family exists yet: every name is declined, so a call
// of one of its names is #NAME? until the family is written here.
std::optional<CellValue> eval_math_function(EvalContext&, std::string_view, std::span<const Expr>)
{
    return std::nullopt;
}

} // namespace zellix
