#include "formula/math_functions.hpp"

#include <array>
#include <cmath>
#include <utility>

#include "formula/evaluator.hpp"
#include "formula/function_arguments.hpp"
#include "formula/math_operations.hpp"
#include "formula/values.hpp"

namespace zellix {

namespace {

enum class Math {
    Abs, Sqrt, Int, Floor, Sign, Exp, Ln, Log10, Log, Pi,
    Round, RoundDown, Trunc, RoundUp, Mod, Power, Ceiling,
};

std::optional<Math> math_named(std::string_view name)
{
    static constexpr std::array<std::pair<std::string_view, Math>, 17> names{{
        {"ABS", Math::Abs},
        {"SQRT", Math::Sqrt},
        {"INT", Math::Int},
        {"FLOOR", Math::Floor},
        {"SIGN", Math::Sign},
        {"EXP", Math::Exp},
        {"LN", Math::Ln},
        {"LOG10", Math::Log10},
        {"LOG", Math::Log},
        {"PI", Math::Pi},
        {"ROUND", Math::Round},
        {"ROUNDDOWN", Math::RoundDown},
        {"TRUNC", Math::Trunc},
        {"ROUNDUP", Math::RoundUp},
        {"MOD", Math::Mod},
        {"POWER", Math::Power},
        {"CEILING", Math::Ceiling},
    }};
    for (const auto& [n, f] : names) {
        if (n == name) {
            return f;
        }
    }
    return std::nullopt;
}

constexpr double pi = 3.141592653589793;

CellValue error(ErrorKind kind) { return CellValue::error(kind); }

// The first argument as a number: its error, or #VALUE! when it does not
// convert. The call must have a first argument.
Expected<double, ErrorKind> first_number(EvalContext& ctx, std::span<const Expr> args)
{
    const CellValue value = eval_expression(ctx, args[0]);
    if (value.is_error()) {
        return unexpected(value.as_error());
    }
    const std::optional<double> x = value_to_number(value);
    if (!x) {
        return unexpected(ErrorKind::ValueError);
    }
    return *x;
}

// The one-number functions; arguments after the first are never evaluated.
template <typename Operation>
CellValue unary_math(EvalContext& ctx, std::span<const Expr> args, Operation operation)
{
    if (args.empty()) {
        return error(ErrorKind::FormulaError);
    }
    const auto x = first_number(ctx, args);
    if (!x) {
        return error(x.error());
    }
    return CellValue::number(operation(*x));
}

// ROUND, ROUNDDOWN, TRUNC and ROUNDUP: the digits argument is read only for
// a number that converts, and its errors are never returned.
CellValue round_call(EvalContext& ctx, std::span<const Expr> args, RoundMode mode)
{
    if (args.empty()) {
        return error(ErrorKind::FormulaError);
    }
    const auto x = first_number(ctx, args);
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
        const auto number = first_number(ctx, args);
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

} // namespace

std::optional<CellValue> eval_math_function(EvalContext& ctx, std::string_view name, std::span<const Expr> args)
{
    const std::optional<Math> f = math_named(name);
    if (!f) {
        return std::nullopt;
    }
    switch (*f) {
    case Math::Abs:
        return unary_math(ctx, args, [](double x) { return std::fabs(x); });
    case Math::Sqrt:
        return unary_math(ctx, args, [](double x) { return std::sqrt(x); });
    case Math::Int:
    case Math::Floor:
        return unary_math(ctx, args, [](double x) { return std::floor(x); });
    case Math::Ceiling:
        return unary_math(ctx, args, [](double x) { return std::ceil(x); });
    case Math::Sign:
        return unary_math(ctx, args, sign_of);
    case Math::Exp:
        return unary_math(ctx, args, [](double x) { return std::exp(x); });
    case Math::Ln:
        return unary_math(ctx, args, [](double x) { return std::log(x); });
    case Math::Log10:
        return unary_math(ctx, args, [](double x) { return std::log10(x); });
    case Math::Log:
        return log_call(ctx, args);
    case Math::Pi:
        return CellValue::number(pi);
    case Math::Round:
        return round_call(ctx, args, RoundMode::Nearest);
    case Math::RoundDown:
    case Math::Trunc:
        return round_call(ctx, args, RoundMode::TowardZero);
    case Math::RoundUp:
        return round_call(ctx, args, RoundMode::AwayFromZero);
    case Math::Mod:
        return two_number_call(ctx, args, mod_of);
    case Math::Power:
        return two_number_call(ctx, args, power_of);
    }
    return std::nullopt;
}

} // namespace zellix
