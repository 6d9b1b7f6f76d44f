#include "formula/math_functions.hpp"

#include <cmath>

#include "formula/builtin_functions.hpp"
#include "formula/evaluator.hpp"
#include "formula/function_arguments.hpp"
#include "formula/math_operations.hpp"
#include "formula/values.hpp"

namespace zellix {

namespace {

constexpr double pi = 3.141592653589793;

// The one-number functions; arguments after the first are never evaluated.
template <typename Operation>
CellValue unary_math(EvalContext& ctx, std::span<const Expr> args, Operation operation)
{
    if (args.empty()) {
        return error(ErrorKind::FormulaError);
    }
    const auto x = number_or_error(ctx, args, 0);
    if (!x) {
        return error(x.error());
    }
    return CellValue::number(operation(*x));
}

// ROUND, ROUNDDOWN, TRUNC and ROUNDUP: the digits argument is read only for
// a number that converts, and its errors are never returned.
CellValue rounding_call(EvalContext& ctx, std::span<const Expr> args, RoundMode mode)
{
    if (args.empty()) {
        return error(ErrorKind::FormulaError);
    }
    const auto x = number_or_error(ctx, args, 0);
    if (!x) {
        return error(x.error());
    }
    return CellValue::number(round_with_mode(*x, number_argument(ctx, args, 1), mode));
}

// LOG: no argument reads as 0; a base that does not convert is 10.
CellValue log_call(EvalContext& ctx, std::span<const Expr> args)
{
    double x = 0.0;
    if (!args.empty()) {
        const auto number = number_or_error(ctx, args, 0);
        if (!number) {
            return error(number.error());
        }
        x = *number;
    }
    return CellValue::number(logarithm(x, number_argument(ctx, args, 1)));
}

// MOD and POWER: exactly two arguments, both evaluated before either is
// tested.
template <typename Operation>
CellValue two_number_call(EvalContext& ctx, std::span<const Expr> args, Operation operation)
{
    if (args.size() != 2) {
        return error(ErrorKind::FormulaError);
    }
    const CellValue a = eval_expression(ctx, args[0]);
    const CellValue b = eval_expression(ctx, args[1]);
    if (a.is_error()) {
        return a;
    }
    if (b.is_error()) {
        return b;
    }
    const std::optional<double> x = value_to_number(a);
    const std::optional<double> y = value_to_number(b);
    if (!x || !y) {
        return error(ErrorKind::ValueError);
    }
    return operation(*x, *y);
}

CellValue mod_of(double number, double divisor)
{
    const std::optional<double> r = floored_mod(number, divisor);
    return r ? CellValue::number(*r) : error(ErrorKind::DivZero);
}

CellValue power_of(double base, double exponent) { return CellValue::number(std::pow(base, exponent)); }

CellValue abs_call(EvalContext& ctx, std::span<const Expr> args)
{
    return unary_math(ctx, args, [](double x) { return std::fabs(x); });
}

CellValue sqrt_call(EvalContext& ctx, std::span<const Expr> args)
{
    return unary_math(ctx, args, [](double x) { return std::sqrt(x); });
}

CellValue floor_call(EvalContext& ctx, std::span<const Expr> args)
{
    return unary_math(ctx, args, [](double x) { return std::floor(x); });
}

CellValue ceiling_call(EvalContext& ctx, std::span<const Expr> args)
{
    return unary_math(ctx, args, [](double x) { return std::ceil(x); });
}

CellValue sign_call(EvalContext& ctx, std::span<const Expr> args) { return unary_math(ctx, args, sign_of); }

CellValue exp_call(EvalContext& ctx, std::span<const Expr> args)
{
    return unary_math(ctx, args, [](double x) { return std::exp(x); });
}

CellValue ln_call(EvalContext& ctx, std::span<const Expr> args)
{
    return unary_math(ctx, args, [](double x) { return std::log(x); });
}

CellValue log10_call(EvalContext& ctx, std::span<const Expr> args)
{
    return unary_math(ctx, args, [](double x) { return std::log10(x); });
}

// PI never evaluates its arguments.
CellValue pi_call(EvalContext&, std::span<const Expr>) { return CellValue::number(pi); }

CellValue round_call(EvalContext& ctx, std::span<const Expr> args)
{
    return rounding_call(ctx, args, RoundMode::Nearest);
}

CellValue rounddown_call(EvalContext& ctx, std::span<const Expr> args)
{
    return rounding_call(ctx, args, RoundMode::TowardZero);
}

CellValue roundup_call(EvalContext& ctx, std::span<const Expr> args)
{
    return rounding_call(ctx, args, RoundMode::AwayFromZero);
}

CellValue mod_call(EvalContext& ctx, std::span<const Expr> args) { return two_number_call(ctx, args, mod_of); }

CellValue power_call(EvalContext& ctx, std::span<const Expr> args) { return two_number_call(ctx, args, power_of); }

constexpr FunctionTable<17> math_calls{{
    {"ABS", abs_call},
    {"SQRT", sqrt_call},
    {"INT", floor_call},
    {"FLOOR", floor_call},
    {"SIGN", sign_call},
    {"EXP", exp_call},
    {"LN", ln_call},
    {"LOG10", log10_call},
    {"LOG", log_call},
    {"PI", pi_call},
    {"ROUND", round_call},
    {"ROUNDDOWN", rounddown_call},
    {"TRUNC", rounddown_call},
    {"ROUNDUP", roundup_call},
    {"MOD", mod_call},
    {"POWER", power_call},
    {"CEILING", ceiling_call},
}};

} // namespace

std::optional<CellValue> eval_math_function(EvalContext& ctx, std::string_view name, std::span<const Expr> args)
{
    return call_named(math_calls, ctx, name, args);
}

} // namespace zellix
