#include "formula/datetime_functions.hpp"

#include <cmath>

#include "formula/builtin_functions.hpp"
#include "formula/checked_cast.hpp"
#include "formula/date_serial.hpp"
#include "formula/date_time_values.hpp"
#include "formula/evaluator.hpp"
#include "formula/function_arguments.hpp"
#include "formula/values.hpp"

namespace zellix {

namespace {

// YEAR, MONTH, DAY, HOUR, MINUTE and SECOND: one serial, one part of it.
template <typename Part>
CellValue serial_part(EvalContext& ctx, std::span<const Expr> args, Part part)
{
    if (args.empty()) {
        return error(ErrorKind::FormulaError);
    }
    const auto serial = number_or_error(ctx, args, 0);
    if (!serial) {
        return error(serial.error());
    }
    return CellValue::number(static_cast<double>(part(*serial)));
}

// DATE: all three arguments are evaluated; any that does not convert, an
// error included, gives #VALUE!.
CellValue date_call(EvalContext& ctx, std::span<const Expr> args)
{
    if (args.size() < 3) {
        return error(ErrorKind::FormulaError);
    }
    const std::optional<double> year = number_argument(ctx, args, 0);
    const std::optional<double> month = number_argument(ctx, args, 1);
    const std::optional<double> day = number_argument(ctx, args, 2);
    if (!year || !month || !day) {
        return error(ErrorKind::ValueError);
    }
    return CellValue::number(eval_date(*year, *month, *day));
}

CellValue time_call(EvalContext& ctx, std::span<const Expr> args)
{
    if (args.empty()) {
        return error(ErrorKind::FormulaError);
    }
    const std::optional<double> hour = number_argument(ctx, args, 0);
    const std::optional<double> minute = number_argument(ctx, args, 1);
    return CellValue::number(eval_time(hour, minute, number_argument(ctx, args, 2)));
}

// WEEKDAY: no serial reads as 0; errors in the type are ignored.
CellValue weekday_call(EvalContext& ctx, std::span<const Expr> args)
{
    double serial = 0.0;
    if (!args.empty()) {
        const auto x = number_or_error(ctx, args, 0);
        if (!x) {
            return error(x.error());
        }
        serial = *x;
    }
    return CellValue::number(weekday_with_type(serial, number_argument(ctx, args, 1)));
}

// TODAY and NOW never evaluate their arguments.
CellValue today_call(EvalContext&, std::span<const Expr>) { return CellValue::number(std::floor(now_serial())); }

CellValue now_call(EvalContext&, std::span<const Expr>) { return CellValue::number(now_serial()); }

CellValue year_call(EvalContext& ctx, std::span<const Expr> args)
{
    return serial_part(ctx, args, [](double s) { return saturating_cast<std::int32_t>(date_from_serial(s).year); });
}

CellValue month_call(EvalContext& ctx, std::span<const Expr> args)
{
    return serial_part(ctx, args, [](double s) { return date_from_serial(s).month; });
}

CellValue day_call(EvalContext& ctx, std::span<const Expr> args)
{
    return serial_part(ctx, args, [](double s) { return date_from_serial(s).day; });
}

CellValue hour_call(EvalContext& ctx, std::span<const Expr> args)
{
    return serial_part(ctx, args, [](double s) { return time_of_day(s).hour; });
}

CellValue minute_call(EvalContext& ctx, std::span<const Expr> args)
{
    return serial_part(ctx, args, [](double s) { return time_of_day(s).minute; });
}

CellValue second_call(EvalContext& ctx, std::span<const Expr> args)
{
    return serial_part(ctx, args, [](double s) { return time_of_day(s).second; });
}

constexpr FunctionTable<11> datetime_calls{{
    {"DATE", date_call},
    {"TIME", time_call},
    {"TODAY", today_call},
    {"NOW", now_call},
    {"YEAR", year_call},
    {"MONTH", month_call},
    {"DAY", day_call},
    {"HOUR", hour_call},
    {"MINUTE", minute_call},
    {"SECOND", second_call},
    {"WEEKDAY", weekday_call},
}};

} // namespace

std::optional<CellValue> eval_datetime_function(EvalContext& ctx, std::string_view name, std::span<const Expr> args)
{
    return call_named(datetime_calls, ctx, name, args);
}

} // namespace zellix
