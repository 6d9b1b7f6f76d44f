/*
 * Reads one function argument as a number or text, either from an evaluated value list or by
 * evaluating argument i of a lazy call once. The Expected forms pass error values through; the
 * others fall back to nothing, zero or the empty text past the end.
 */
#include "formula/function_arguments.hpp"

#include <utility>

#include "formula/evaluator.hpp"
#include "formula/values.hpp"

namespace zellix {

std::optional<double> number_at(std::span<const CellValue> values, std::size_t i) noexcept
{
    return i < values.size() ? value_to_number(values[i]) : std::nullopt;
}

Expected<double, ErrorKind> number_or_error(const CellValue& value)
{
    if (value.is_error()) {
        // This is checked before conversion so that the argument's own error is returned, not
        // #VALUE!.
        return unexpected(value.as_error());
    }
    const std::optional<double> x = value_to_number(value);
    if (!x) {
        return unexpected(ErrorKind::ValueError);
    }
    return *x;
}

namespace {

std::string take_text(CellValue& value)
{
    if (value.is_text()) {
        // A text value is moved out rather than copied through value_to_text.
        return value.take_text();
    }
    return value_to_text(value);
}

} // namespace

std::string text_at(std::span<CellValue> values, std::size_t i)
{
    return i < values.size() ? take_text(values[i]) : std::string();
}

Expected<std::string, ErrorKind> text_or_error(CellValue& value)
{
    if (value.is_error()) {
        return unexpected(value.as_error());
    }
    return take_text(value);
}

std::optional<double> number_argument(EvalContext& ctx, std::span<const Expr> args, std::size_t i)
{
    // Past the end, nothing is evaluated at all.
    return i < args.size() ? value_to_number(eval_expression(ctx, args[i])) : std::nullopt;
}

Expected<double, ErrorKind> number_or_error(EvalContext& ctx, std::span<const Expr> args, std::size_t i)
{
    // There is no bounds check here, so callers must ensure i < args.size(); number_or_zero does
    // this for optional arguments.
    return number_or_error(eval_expression(ctx, args[i]));
}

Expected<double, ErrorKind> number_or_zero(EvalContext& ctx, std::span<const Expr> args, std::size_t i)
{
    if (i >= args.size()) {
        return 0.0;
    }
    return number_or_error(ctx, args, i);
}

std::string text_argument(EvalContext& ctx, std::span<const Expr> args, std::size_t i)
{
    if (i >= args.size()) {
        return {};
    }
    CellValue value = eval_expression(ctx, args[i]);
    return take_text(value);
}

} // namespace zellix
