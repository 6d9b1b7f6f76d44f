#include "formula/date_time_values.hpp"

#include <cmath>
#include <limits>

#include "base/checked_cast.hpp"
#include "formula/date_serial.hpp"

namespace zellix {

namespace {

constexpr double seconds_per_day = 86400.0;

// a + b, held at the 64-bit limits instead of overflowing.
std::int64_t saturating_add(std::int64_t a, std::int64_t b) noexcept
{
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) {
        return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    }
    return sum;
}

} // namespace

TimeOfDay time_of_day(double serial) noexcept
{
    const double fraction = std::fabs(serial - std::trunc(serial));
    const auto s = saturating_cast<std::int64_t>(std::round(fraction * seconds_per_day));
    return {(s / 3600) % 24, (s % 3600) / 60, s % 60};
}

double eval_date(double year, double month, double day) noexcept
{
    // Month m of year y is month m - 1 counted from January of y; split that
    // count into whole years and a month without computing m - 1, which
    // could overflow.
    const auto m = saturating_cast<std::int64_t>(month);
    std::int64_t year_shift = m / 12;
    std::int64_t month_index = m % 12; // m = 12 × year_shift + month_index
    if (month_index < 0) {
        month_index += 12;
        year_shift -= 1;
    }
    if (month_index == 0) {
        month_index = 12;
        year_shift -= 1;
    }
    const std::int64_t y = saturating_add(saturating_cast<std::int64_t>(year), year_shift);
    const auto d = saturating_cast<std::int64_t>(day);
    const std::int64_t day_offset = d == std::numeric_limits<std::int64_t>::min() ? d : d - 1;
    const auto days_after_first = saturating_cast<std::int32_t>(day_offset);
    return serial_from_date(y, static_cast<std::uint32_t>(month_index), 1) + static_cast<double>(days_after_first);
}

double eval_time(std::optional<double> hour, std::optional<double> minute, std::optional<double> second) noexcept
{
    const double seconds = hour.value_or(0.0) * 3600.0 + minute.value_or(0.0) * 60.0 + second.value_or(0.0);
    // The fractional part of seconds / 86400, taken from the exact remainder
    // so that whole days drop out without rounding: TIME(25, 0, 0) is 1/24.
    double fraction = std::fmod(seconds, seconds_per_day) / seconds_per_day;
    if (fraction < 0) {
        fraction += 1.0;
    }
    // A tiny negative fraction plus 1 rounds to 1, which is the next midnight.
    return fraction >= 1.0 ? 0.0 : fraction;
}

double weekday_with_type(double serial, std::optional<double> type) noexcept
{
    const int w = weekday_of_serial(serial); // 1 Sunday ... 7 Saturday
    const std::int64_t t = type ? saturating_cast<std::int64_t>(*type) : 1;
    const int monday_first = w == 1 ? 7 : w - 1;
    switch (t) {
    case 2:
        return monday_first;
    case 3:
        return monday_first - 1;
    default:
        return w;
    }
}

} // namespace zellix
