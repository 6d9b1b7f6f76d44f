/*
 * Adapts the date and time functions to the function table's calling forms. Most take argument
 * values already evaluated, read numbers from them and pass those to the serial arithmetic of
 * date_serial and date_time_values; WEEKDAY instead takes the unevaluated expressions with the
 * context. serial_part gives the six one-part functions one shared error rule.
 */
#include "formula/datetime_functions.hpp"

#include <cmath>

#include "base/checked_cast.hpp"
#include "formula/builtin_functions.hpp"
#include "formula/date_serial.hpp"
#include "formula/date_time_values.hpp"
#include "formula/evaluator.hpp"
#include "formula/function_arguments.hpp"
#include "formula/values.hpp"

namespace zellix {

namespace {

// YEAR, MONTH, DAY, HOUR, MINUTE and SECOND: one serial, one part of it.
template <typename Part>
CellValue serial_part(std::span<const CellValue> values, Part part)
{
    // An error argument becomes the result as it is; a value that does not convert gives the error
    // number_or_error reports.
    const auto serial = number_or_error(values[0]);
    if (!serial) {
        return error(serial.error());
    }
    return CellValue::number(static_cast<double>(part(*serial)));
}

} // namespace

CellValue date_function(std::span<CellValue> values)
{
    const std::optional<double> year = number_at(values, 0);
    const std::optional<double> month = number_at(values, 1);
    const std::optional<double> day = number_at(values, 2);
    // A missing or non-converting year, month or day gives #VALUE!, an error argument included,
    // rather than that error.
    if (!year || !month || !day) {
        return error(ErrorKind::ValueError);
    }
    return CellValue::number(eval_date(*year, *month, *day));
}

CellValue time_function(std::span<CellValue> values)
{
    // Arguments that are missing or do not convert arrive as empty optionals, which eval_time
    // counts as 0.
    return CellValue::number(eval_time(number_at(values, 0), number_at(values, 1), number_at(values, 2)));
}

// TODAY is NOW without the time of day: the floor is midnight of the current UTC date.
CellValue today_function(std::span<CellValue>) { return CellValue::number(std::floor(now_serial())); }

CellValue now_function(std::span<CellValue>) { return CellValue::number(now_serial()); }

CellValue year_function(std::span<CellValue> values)
{
    // CivilDate holds a 64-bit year; it saturates to the 32-bit range before becoming a number.
    return serial_part(values, [](double s) { return saturating_cast<std::int32_t>(date_from_serial(s).year); });
}

CellValue month_function(std::span<CellValue> values)
{
    return serial_part(values, [](double s) { return date_from_serial(s).month; });
}

CellValue day_function(std::span<CellValue> values)
{
    return serial_part(values, [](double s) { return date_from_serial(s).day; });
}

CellValue hour_function(std::span<CellValue> values)
{
    return serial_part(values, [](double s) { return time_of_day(s).hour; });
}

CellValue minute_function(std::span<CellValue> values)
{
    return serial_part(values, [](double s) { return time_of_day(s).minute; });
}

CellValue second_function(std::span<CellValue> values)
{
    return serial_part(values, [](double s) { return time_of_day(s).second; });
}

CellValue weekday_function(EvalContext& ctx, std::span<const Expr> args)
{
    const auto serial = number_or_zero(ctx, args, 0);
    if (!serial) {
        return error(serial.error());
    }
    // The type is evaluated only here, after the serial converted; an absent type leaves
    // weekday_with_type on type 1.
    return CellValue::number(weekday_with_type(*serial, number_argument(ctx, args, 1)));
}

} // namespace zellix
