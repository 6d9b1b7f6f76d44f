/*
 * Dispatches a call to a built-in function. The row's arity is checked before any argument is
 * evaluated. A lazy function then receives the argument expressions unevaluated. An evaluated
 * function receives the values of its leading arguments, computed left to right into a fixed-size
 * array.
 */
#include "formula/builtin_functions.hpp"

#include <algorithm>
#include <array>

#include "formula/evaluator.hpp"

namespace zellix {

namespace {

// Kept out of line so that the values live only in the frame of a call
// that evaluates its arguments first.
[[gnu::noinline]] CellValue call_with_values(EvalContext& ctx, const EvaluatedArguments& evaluated,
    std::span<const Expr> args)
{
    std::array<CellValue, max_evaluated_arguments> values;
    // Arguments past the row's count are never evaluated. A call with fewer arguments than the
    // count passes only those it has, so the span may be shorter than the count, or empty.
    const std::size_t count = std::min<std::size_t>(args.size(), evaluated.count);
    for (std::size_t i = 0; i < count; ++i) {
        values[i] = eval_expression(ctx, args[i]);
    }
    return evaluated.function(std::span<CellValue>(values.data(), count));
}

} // namespace

CellValue call_builtin_function(EvalContext& ctx, const BuiltinFunction& function, std::span<const Expr> args)
{
    if (!function.arity.allows(args.size())) {
        return CellValue::error(function.arity.error);
    }
    if (const auto* lazy = std::get_if<LazyArguments>(&function.arguments)) {
        return lazy->function(ctx, args);
    }
    return call_with_values(ctx, std::get<EvaluatedArguments>(function.arguments), args);
}

CellValue call_builtin_function(EvalContext& ctx, std::string_view name, std::span<const Expr> args)
{
    const BuiltinFunction* function = find_builtin_function(name);
    if (function == nullptr) {
        return CellValue::error(ErrorKind::NameError);
    }
    return call_builtin_function(ctx, *function, args);
}

} // namespace zellix
