#include "formula/builtin_functions.hpp"

#include <array>

#include "formula/aggregate_functions.hpp"
#include "formula/datetime_functions.hpp"
#include "formula/logical_functions.hpp"
#include "formula/lookup_functions.hpp"
#include "formula/math_functions.hpp"
#include "formula/text_functions.hpp"

namespace zellix {

namespace {

constexpr std::array<FunctionFamily, 6> families{
    eval_aggregate_function,
    eval_logical_function,
    eval_math_function,
    eval_text_function,
    eval_lookup_function,
    eval_datetime_function,
};

} // namespace

CellValue call_builtin_function(EvalContext& ctx, std::string_view name, std::span<const Expr> args)
{
    for (const FunctionFamily family : families) {
        if (std::optional<CellValue> value = family(ctx, name, args)) {
            return std::move(*value);
        }
    }
    return CellValue::error(ErrorKind::NameError);
}

} // namespace zellix
