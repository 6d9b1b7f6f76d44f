#pragma once

#include <span>

#include "formula/cell_value.hpp"
#include "formula/eval_context.hpp"
#include "formula/expr.hpp"

namespace zellix {

// The date and time functions, as the function table calls them (see
// builtin_functions.hpp). Dates and times are serial numbers.
//
// DATE: year, month, day; any value that does not convert, an error
// included, gives #VALUE!.
CellValue date_function(std::span<CellValue> values);
// TIME: hour, optional minute, optional second; a value that does not
// convert counts 0.
CellValue time_function(std::span<CellValue> values);
// TODAY and NOW take no argument's value.
CellValue today_function(std::span<CellValue> values);
CellValue now_function(std::span<CellValue> values);
// YEAR, MONTH, DAY, HOUR, MINUTE and SECOND: one serial (an error is the
// result, a value that does not convert #VALUE!), one part of it.
CellValue year_function(std::span<CellValue> values);
CellValue month_function(std::span<CellValue> values);
CellValue day_function(std::span<CellValue> values);
CellValue hour_function(std::span<CellValue> values);
CellValue minute_function(std::span<CellValue> values);
CellValue second_function(std::span<CellValue> values);
// WEEKDAY: serial (0 when absent), optional type, evaluated only for a
// serial that converts and whose errors are ignored.
CellValue weekday_function(EvalContext& ctx, std::span<const Expr> args);

} // namespace zellix
