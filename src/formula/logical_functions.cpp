#include "formula/logical_functions.hpp"

#include "formula/argument_values.hpp"
#include "formula/builtin_functions.hpp"
#include "formula/evaluator.hpp"
#include "formula/values.hpp"

namespace zellix {

namespace {

enum class Logical { If, Ifs, IfError, IfNa, Switch, True, False, Xor, And, Or, Not };

constexpr NameTable<Logical, 11> logical_names{{
    {"IF", Logical::If},
    {"IFS", Logical::Ifs},
    {"IFERROR", Logical::IfError},
    {"IFNA", Logical::IfNa},
    {"SWITCH", Logical::Switch},
    {"TRUE", Logical::True},
    {"FALSE", Logical::False},
    {"XOR", Logical::Xor},
    {"AND", Logical::And},
    {"OR", Logical::Or},
    {"NOT", Logical::Not},
}};

[[gnu::noinline]] CellValue eval_if(EvalContext& ctx, std::span<const Expr> args)
{
    if (args.size() < 2) {
        return error(ErrorKind::FormulaError);
    }
    CellValue condition = eval_expression(ctx, args[0]);
    if (condition.is_error()) {
        return condition;
    }
    if (value_is_true(condition)) {
        return eval_expression(ctx, args[1]);
    }
    return args.size() >= 3 ? eval_expression(ctx, args[2]) : CellValue::boolean(false);
}

[[gnu::noinline]] CellValue eval_ifs(EvalContext& ctx, std::span<const Expr> args)
{
    for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
        CellValue condition = eval_expression(ctx, args[i]);
        if (condition.is_error()) {
            return condition;
        }
        if (value_is_true(condition)) {
            return eval_expression(ctx, args[i + 1]);
        }
    }
    return error(ErrorKind::NotAvailable);
}

// IFERROR (every error) and IFNA (#N/A only).
[[gnu::noinline]] CellValue eval_fallback(EvalContext& ctx, std::span<const Expr> args, bool only_not_available)
{
    if (args.size() < 2) {
        return error(ErrorKind::FormulaError);
    }
    CellValue value = eval_expression(ctx, args[0]);
    const bool caught = value.is_error() && (!only_not_available || value.as_error() == ErrorKind::NotAvailable);
    return caught ? eval_expression(ctx, args[1]) : value;
}

[[gnu::noinline]] CellValue eval_switch(EvalContext& ctx, std::span<const Expr> args)
{
    if (args.empty()) {
        return error(ErrorKind::FormulaError);
    }
    const CellValue subject = eval_expression(ctx, args[0]);
    const std::size_t rest = args.size() - 1;
    for (std::size_t i = 1; i + 1 < args.size(); i += 2) {
        if (values_equal(eval_expression(ctx, args[i]), subject)) {
            return eval_expression(ctx, args[i + 1]);
        }
    }
    if (rest % 2 == 1) {
        return eval_expression(ctx, args.back());
    }
    return error(ErrorKind::NotAvailable);
}

[[gnu::noinline]] CellValue eval_not(EvalContext& ctx, std::span<const Expr> args)
{
    if (args.size() != 1) {
        return error(ErrorKind::FormulaError);
    }
    const std::optional<double> x = value_to_number(eval_expression(ctx, args[0]));
    if (!x) {
        return error(ErrorKind::ValueError);
    }
    return CellValue::boolean(*x == 0);
}

[[gnu::noinline]] CellValue eval_connective(EvalContext& ctx, Logical f, std::span<const Expr> args)
{
    const auto tally = collect_bools(ctx, args);
    if (!tally) {
        return error(tally.error());
    }
    switch (f) {
    case Logical::And:
        return CellValue::boolean(!tally->any_false);
    case Logical::Or:
        return CellValue::boolean(tally->trues > 0);
    default:
        return CellValue::boolean(tally->trues % 2 == 1);
    }
}

} // namespace

Expected<BoolTally, ErrorKind> collect_bools(EvalContext& ctx, std::span<const Expr> args)
{
    BoolTally tally;
    for (const Expr& arg : args) {
        const ArgumentValues values = argument_values(ctx, arg);
        std::optional<ErrorKind> failure;
        values.for_each(
            [&](const CellValue& v) {
                if (v.is_error()) {
                    failure = v.as_error();
                    return false;
                }
                if (const std::optional<double> x = value_to_number(v)) {
                    if (*x != 0) {
                        ++tally.trues;
                    } else {
                        tally.any_false = true;
                    }
                }
                return true;
            },
            [&](std::uint64_t) {
                tally.any_false = true; // a blank converts to 0
                return true;
            });
        if (failure) {
            return unexpected(*failure);
        }
    }
    return tally;
}

namespace {

// The value of a call the family claims (kept apart from the dispatch so that
// the dispatch's frame stays small when calls nest).
[[gnu::noinline]] CellValue evaluate_logical(EvalContext& ctx, Logical f, std::span<const Expr> args)
{
    switch (f) {
    case Logical::If:
        return eval_if(ctx, args);
    case Logical::Ifs:
        return eval_ifs(ctx, args);
    case Logical::IfError:
        return eval_fallback(ctx, args, false);
    case Logical::IfNa:
        return eval_fallback(ctx, args, true);
    case Logical::Switch:
        return eval_switch(ctx, args);
    case Logical::True:
        return CellValue::boolean(true);
    case Logical::False:
        return CellValue::boolean(false);
    case Logical::Not:
        return eval_not(ctx, args);
    default:
        return eval_connective(ctx, f, args);
    }
}

} // namespace

std::optional<CellValue> eval_logical_function(EvalContext& ctx, std::string_view name, std::span<const Expr> args)
{
    const Logical* f = named_entry(logical_names, name);
    if (!f) {
        return std::nullopt;
    }
    return evaluate_logical(ctx, *f, args);
}

} // namespace zellix
