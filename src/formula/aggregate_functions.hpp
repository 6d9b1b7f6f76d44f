#pragma once

#include <optional>
#include <span>
#include <vector>

#include "base/expected.hpp"
#include "formula/argument_values.hpp"
#include "formula/cell_value.hpp"
#include "formula/eval_context.hpp"
#include "formula/expr.hpp"

namespace zellix {

// The aggregates and criteria functions, as the function table calls them
// (all lazy; see builtin_functions.hpp).
//
// SUM, PRODUCT, AVERAGE, MEDIAN, MIN and MAX fold the numbers of
// for_each_number; an error among them is the result.
CellValue sum_function(EvalContext& ctx, std::span<const Expr> args);
CellValue product_function(EvalContext& ctx, std::span<const Expr> args);
CellValue average_function(EvalContext& ctx, std::span<const Expr> args);
CellValue median_function(EvalContext& ctx, std::span<const Expr> args);
CellValue min_function(EvalContext& ctx, std::span<const Expr> args);
CellValue max_function(EvalContext& ctx, std::span<const Expr> args);
// COUNT, COUNTA and COUNTBLANK evaluate every argument and never return an
// error.
CellValue count_function(EvalContext& ctx, std::span<const Expr> args);
CellValue counta_function(EvalContext& ctx, std::span<const Expr> args);
CellValue countblank_function(EvalContext& ctx, std::span<const Expr> args);
// SUMIF, COUNTIF and AVERAGEIF: range, criterion, optional sum range (at
// least two arguments).
CellValue sumif_function(EvalContext& ctx, std::span<const Expr> args);
CellValue countif_function(EvalContext& ctx, std::span<const Expr> args);
CellValue averageif_function(EvalContext& ctx, std::span<const Expr> args);
// COUNTIFS: (range, criterion) pairs. SUMIFS and AVERAGEIFS: a sum range
// (at least one argument), then the pairs.
CellValue countifs_function(EvalContext& ctx, std::span<const Expr> args);
CellValue sumifs_function(EvalContext& ctx, std::span<const Expr> args);
CellValue averageifs_function(EvalContext& ctx, std::span<const Expr> args);

// Walks the numbers of range arguments, argument by argument, each evaluated
// whole before its values are read: a Number is taken, a boolean as 1 or 0,
// blanks and texts are skipped (numeric texts too). The first error ends the
// walk, before any later argument is evaluated, and is returned.
template <typename OnNumber>
std::optional<ErrorKind> for_each_number(EvalContext& ctx, std::span<const Expr> args, OnNumber&& on_number)
{
    for (const Expr& arg : args) {
        const ArgumentValues values = argument_values(ctx, arg);
        std::optional<ErrorKind> error;
        values.for_each_stored([&](const CellValue& v) {
            if (v.is_number()) {
                on_number(v.as_number());
            } else if (v.is_bool()) {
                on_number(v.as_bool() ? 1.0 : 0.0);
            } else if (v.is_error()) {
                error = v.as_error();
                return false;
            }
            return true;
        });
        if (error) {
            return error;
        }
    }
    return std::nullopt;
}

// The numbers of for_each_number as a list.
Expected<std::vector<double>, ErrorKind> collect_numbers(EvalContext& ctx, std::span<const Expr> args);

// The median under the total order of doubles (NaN of either sign at its
// end); nothing for no numbers. Reorders `numbers`.
std::optional<double> median_of(std::vector<double>& numbers);

} // namespace zellix
