#include "formula/function_arguments.hpp"

#include <utility>

#include "formula/evaluator.hpp"
#include "formula/values.hpp"

namespace zellix {

std::optional<CellValue> single_argument(EvalContext& ctx, std::span<const Expr> args, std::size_t i)
{
    if (i >= args.size()) {
        return std::nullopt;
    }
    return eval_expression(ctx, args[i]);
}

std::optional<double> number_argument(EvalContext& ctx, std::span<const Expr> args, std::size_t i)
{
    const std::optional<CellValue> value = single_argument(ctx, args, i);
    return value ? value_to_number(*value) : std::nullopt;
}

Expected<double, ErrorKind> number_or_error(EvalContext& ctx, std::span<const Expr> args, std::size_t i)
{
    const CellValue value = eval_expression(ctx, args[i]);
    if (value.is_error()) {
        return unexpected(value.as_error());
    }
    const std::optional<double> x = value_to_number(value);
    if (!x) {
        return unexpected(ErrorKind::ValueError);
    }
    return *x;
}

std::string text_argument(EvalContext& ctx, std::span<const Expr> args, std::size_t i)
{
    std::optional<CellValue> value = single_argument(ctx, args, i);
    if (!value) {
        return {};
    }
    if (value->is_text()) {
        return std::move(std::get<std::string>(value->v));
    }
    return value_to_text(*value);
}

Expected<std::string, ErrorKind> text_or_error(EvalContext& ctx, std::span<const Expr> args, std::size_t i)
{
    CellValue value = eval_expression(ctx, args[i]);
    if (value.is_error()) {
        return unexpected(value.as_error());
    }
    if (value.is_text()) {
        return std::move(std::get<std::string>(value.v));
    }
    return value_to_text(value);
}

} // namespace zellix
