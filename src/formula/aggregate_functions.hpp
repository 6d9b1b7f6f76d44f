#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "formula/argument_values.hpp"
#include "formula/cell_value.hpp"
#include "formula/eval_context.hpp"
#include "formula/expected.hpp"
#include "formula/expr.hpp"

namespace zellix {

// The aggregate family: SUM, PRODUCT, AVERAGE, MEDIAN, MIN, MAX, COUNT,
// COUNTA, COUNTBLANK, SUMIF, COUNTIF, AVERAGEIF, COUNTIFS, SUMIFS, AVERAGEIFS.
std::optional<CellValue> eval_aggregate_function(EvalContext& ctx, std::string_view name, std::span<const Expr> args);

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
