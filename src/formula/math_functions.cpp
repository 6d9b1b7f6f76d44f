/*
 * Adapts the math functions to the function table's two calling forms. Most take values already
 * evaluated. LOG, ROUND, ROUNDDOWN and ROUNDUP take the argument expressions with the context, so
 * a later argument is evaluated only after the first converts. Three helpers share the reading of
 * numbers and errors, and the arithmetic itself comes from math_operations.
 */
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

// The one-number functions.
template <typename Operation>
CellValue unary_math(std::span<CellValue> values, Operation operation)
{
    // Reads values[0] without a size check, so the table must supply at least one value; a failed
    // conversion returns its error instead of calling operation.
    const auto x = number_or_error(values[0]);
    if (!x) {
        return error(x.error());
    }
    return CellValue::number(operation(*x));
}

// ROUND, ROUNDDOWN, TRUNC and ROUNDUP: the digits argument is read only for
// a number that converts, and its errors are never returned.
CellValue rounding_call(EvalContext& ctx, std::span<const Expr> args, RoundMode mode)
{
    // The digits expression at index 1 is evaluated only past this check, so a first argument that
    // fails leaves it untouched.
    const auto x = number_or_error(ctx, args, 0);
    if (!x) {
        return error(x.error());
    }
    return CellValue::number(round_with_mode(*x, number_argument(ctx, args, 1), mode));
}

// MOD and POWER: both values are there before either is tested.
template <typename Operation>
CellValue two_number_call(std::span<const CellValue> values, Operation operation)
{
    const CellValue& a = values[0];
    const CellValue& b = values[1];
    // The first value's error wins over the second's when both are errors.
    if (a.is_error()) {
        return a;
    }
    if (b.is_error()) {
        return b;
    }
    const std::optional<double> x = value_to_number(a);
    const std::optional<double> y = value_to_number(b);
    // Either value failing to convert gives ValueError, once both errors are ruled out.
    if (!x || !y) {
        return error(ErrorKind::ValueError);
    }
    return operation(*x, *y);
}

} // namespace

CellValue abs_function(std::span<CellValue> values)
{
    return unary_math(values, [](double x) { return std::fabs(x); });
}

CellValue sqrt_function(std::span<CellValue> values)
{
    return unary_math(values, [](double x) { return std::sqrt(x); });
}

CellValue floor_function(std::span<CellValue> values)
{
    return unary_math(values, [](double x) { return std::floor(x); });
}

CellValue ceiling_function(std::span<CellValue> values)
{
    return unary_math(values, [](double x) { return std::ceil(x); });
}

CellValue sign_function(std::span<CellValue> values) { return unary_math(values, sign_of); }

CellValue exp_function(std::span<CellValue> values)
{
    return unary_math(values, [](double x) { return std::exp(x); });
}

CellValue ln_function(std::span<CellValue> values)
{
    return unary_math(values, [](double x) { return std::log(x); });
}

CellValue log10_function(std::span<CellValue> values)
{
    return unary_math(values, [](double x) { return std::log10(x); });
}

CellValue log_function(EvalContext& ctx, std::span<const Expr> args)
{
    // Uses number_or_zero where rounding uses number_or_error; the base at index 1 is read only
    // once the number converts, and logarithm divides the two logs.
    const auto x = number_or_zero(ctx, args, 0);
    if (!x) {
        return error(x.error());
    }
    return CellValue::number(logarithm(*x, number_argument(ctx, args, 1)));
}

CellValue pi_function(std::span<CellValue>) { return CellValue::number(pi); }

CellValue round_function(EvalContext& ctx, std::span<const Expr> args)
{
    return rounding_call(ctx, args, RoundMode::Nearest);
}

CellValue rounddown_function(EvalContext& ctx, std::span<const Expr> args)
{
    return rounding_call(ctx, args, RoundMode::TowardZero);
}

CellValue roundup_function(EvalContext& ctx, std::span<const Expr> args)
{
    return rounding_call(ctx, args, RoundMode::AwayFromZero);
}

CellValue mod_function(std::span<CellValue> values)
{
    return two_number_call(values, [](double number, double divisor) {
        // floored_mod returns nothing only for a zero divisor, so MOD(5,0) gives DivZero, while
        // MOD(-7,3) gives 2.
        const std::optional<double> r = floored_mod(number, divisor);
        return r ? CellValue::number(*r) : error(ErrorKind::DivZero);
    });
}

CellValue power_function(std::span<CellValue> values)
{
    // std::pow's domain results pass through as numbers: POWER(-8, 0.5) gives NaN.
    return two_number_call(
        values, [](double base, double exponent) { return CellValue::number(std::pow(base, exponent)); });
}

} // namespace zellix
