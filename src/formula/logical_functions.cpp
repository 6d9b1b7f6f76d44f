/*
 * Implements the logical spreadsheet functions. The conditionals take unevaluated argument
 * expressions and call eval_expression only on the arguments their choice reaches, so a branch
 * that is not chosen never runs. AND, OR and XOR share collect_bools, which reduces the values of
 * every argument to a count of trues and a flag for any false; connective then reads its answer
 * off that tally. TRUE, FALSE and NOT receive values that are already evaluated.
 */
#include "formula/logical_functions.hpp"

#include "formula/argument_values.hpp"
#include "formula/builtin_functions.hpp"
#include "formula/evaluator.hpp"
#include "formula/values.hpp"

namespace zellix {

namespace {

// IFERROR (every error) and IFNA (#N/A only).
CellValue fallback(EvalContext& ctx, std::span<const Expr> args, bool only_not_available)
{
    CellValue value = eval_expression(ctx, args[0]);
    // For IFNA only #N/A is caught. Any other error passes through as the result, as does every
    // value that is not an error.
    const bool caught = value.is_error() && (!only_not_available || value.as_error() == ErrorKind::NotAvailable);
    return caught ? eval_expression(ctx, args[1]) : value;
}

enum class Connective { And, Or, Xor };

CellValue connective(EvalContext& ctx, Connective f, std::span<const Expr> args)
{
    const auto tally = collect_bools(ctx, args);
    if (!tally) {
        return error(tally.error());
    }
    // AND is true when no value was false, OR when at least one was true, and XOR when the count
    // of trues is odd: three TRUEs give 3 % 2 == 1, so TRUE. With no values at all, trues is 0 and
    // any_false is false, so AND gives TRUE while OR and XOR give FALSE.
    switch (f) {
    case Connective::And:
        return CellValue::boolean(!tally->any_false);
    case Connective::Or:
        return CellValue::boolean(tally->trues > 0);
    case Connective::Xor:
        break;
    }
    return CellValue::boolean(tally->trues % 2 == 1);
}

} // namespace

Expected<BoolTally, ErrorKind> collect_bools(EvalContext& ctx, std::span<const Expr> args)
{
    BoolTally tally;
    for (const Expr& arg : args) {
        const ArgumentValues values = argument_values(ctx, arg);
        // The callback stores the error in failure and returns false to stop walking this
        // argument. The check after for_each then returns before any later argument is evaluated.
        std::optional<ErrorKind> failure;
        values.for_each(
            [&](const CellValue& v) {
                if (v.is_error()) {
                    failure = v.as_error();
                    return false;
                }
                // A value that value_to_number cannot convert changes neither trues nor any_false.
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

CellValue if_function(EvalContext& ctx, std::span<const Expr> args)
{
    // An error condition becomes the result, and neither branch is evaluated.
    CellValue condition = eval_expression(ctx, args[0]);
    if (condition.is_error()) {
        return condition;
    }
    if (value_is_true(condition)) {
        return eval_expression(ctx, args[1]);
    }
    // With no else argument, a false condition yields FALSE.
    return args.size() >= 3 ? eval_expression(ctx, args[2]) : CellValue::boolean(false);
}

CellValue ifs_function(EvalContext& ctx, std::span<const Expr> args)
{
    // The test i + 1 < size keeps the pairs whole: with five arguments, i takes 0 and then 2, and
    // args[4] is never evaluated. Conditions are evaluated in order, up to the first true one.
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

CellValue iferror_function(EvalContext& ctx, std::span<const Expr> args) { return fallback(ctx, args, false); }

CellValue ifna_function(EvalContext& ctx, std::span<const Expr> args) { return fallback(ctx, args, true); }

CellValue switch_function(EvalContext& ctx, std::span<const Expr> args)
{
    const CellValue subject = eval_expression(ctx, args[0]);
    // rest counts the arguments after the subject, and an odd count means the last one is the
    // default. Four arguments (subject, case, result, default) give rest 3, and the loop stops
    // before treating the default as a case.
    const std::size_t rest = args.size() - 1;
    for (std::size_t i = 1; i + 1 < args.size(); i += 2) {
        // Cases are evaluated only until one matches; the cases and results after it are never
        // evaluated.
        if (values_equal(eval_expression(ctx, args[i]), subject)) {
            return eval_expression(ctx, args[i + 1]);
        }
    }
    if (rest % 2 == 1) {
        return eval_expression(ctx, args.back());
    }
    return error(ErrorKind::NotAvailable);
}

CellValue true_function(std::span<CellValue>) { return CellValue::boolean(true); }

CellValue false_function(std::span<CellValue>) { return CellValue::boolean(false); }

CellValue xor_function(EvalContext& ctx, std::span<const Expr> args) { return connective(ctx, Connective::Xor, args); }

CellValue and_function(EvalContext& ctx, std::span<const Expr> args) { return connective(ctx, Connective::And, args); }

CellValue or_function(EvalContext& ctx, std::span<const Expr> args) { return connective(ctx, Connective::Or, args); }

CellValue not_function(std::span<CellValue> values)
{
    // A value that does not convert gives #VALUE!, a nonzero number gives FALSE, and 0 gives TRUE.
    const std::optional<double> x = value_to_number(values[0]);
    if (!x) {
        return error(ErrorKind::ValueError);
    }
    return CellValue::boolean(*x == 0);
}

} // namespace zellix
