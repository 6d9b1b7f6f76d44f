/*
 * Extends a run of date cells by whole months or by days. fill_date_series floors each source
 * serial to a whole day and turns it into a civil date. month_step then decides the kind of
 * series: dates on one day of the month with a constant, nonzero month gap continue by months, and
 * each target is built from the last source date by month_series_serial. Any other dates continue
 * their day serials through fill_step_value, rounded. Month arithmetic saturates and is clamped to
 * the years serial_from_date handles.
 */
#include "fill/date_series.hpp"

#include <algorithm>
#include <cmath>

#include "base/checked_cast.hpp"
#include "cell_text/saturating_arithmetic.hpp"
#include "fill/linear_series.hpp"
#include "formula/date_serial.hpp"
#include "formula/number_text.hpp"

namespace zellix {

namespace {

// The years serial_from_date works with; beyond them it clamps.
constexpr std::int64_t year_limit = 10'000'000;

// The Gregorian rule: 1900 is not a leap year, 2000 is.
bool is_leap_year(std::int64_t year) noexcept { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

std::int64_t floor_div(std::int64_t a, std::int64_t b) noexcept
{
    const std::int64_t q = a / b;
    // Built-in division truncates toward zero, so -1 / 12 gives 0; this steps down to -1 when the
    // signs differ and there is a remainder, so a zero-based month count of -1 splits into year
    // -1, month 12.
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// The month count year * 12 + month of a date.
std::int64_t month_count(const CivilDate& date) noexcept
{
    return saturating_add(saturating_mul(date.year, 12), date.month);
}

// The common month step of dates on one day of the month, or nothing.
std::optional<std::int64_t> month_step(std::span<const CivilDate> dates) noexcept
{
    if (dates.size() < 2) {
        return std::nullopt;
    }
    // The step comes from the first two dates, and each following pair must match it; the first
    // pair is checked again by the loop, which changes nothing.
    const std::int64_t step = saturating_add(month_count(dates[1]), -month_count(dates[0]));
    for (std::size_t i = 1; i < dates.size(); ++i) {
        const bool same_day = dates[i].day == dates[0].day;
        if (!same_day || saturating_add(month_count(dates[i]), -month_count(dates[i - 1])) != step) {
            return std::nullopt;
        }
    }
    // Repeated equal dates give step 0, which would repeat forever, so they are sent to the day
    // series instead.
    if (step == 0) {
        return std::nullopt;
    }
    return step;
}

// Target j lies (j + 1) * step months after the last date. For example, last 2024-01-31, step 1, j
// 0: month_count is 24289, zero_based is 24289, year 2024, month 2, day min(31, 29) = 29, giving
// 2024-02-29.
double month_series_serial(const CivilDate& last, std::int64_t step, std::size_t j) noexcept
{
    const std::int64_t months_on = saturating_mul(saturating_cast<std::int64_t>(j) + 1, step);
    // Months from January of year 0, held to the years dates can have.
    const std::int64_t zero_based = std::clamp(saturating_add(saturating_add(month_count(last), months_on), -1),
                                               -year_limit * 12, year_limit * 12 + 11);
    const std::int64_t year = floor_div(zero_based, 12);
    const auto month = static_cast<std::uint32_t>(zero_based - year * 12 + 1);
    // The day is clamped from the last source's day for each target, not from the previous target,
    // so Jan 31 by one month gives Feb 29 and then Mar 31.
    const std::uint32_t day = std::min(last.day, days_in_month(year, month));
    return serial_from_date(year, month, day);
}

} // namespace

// A month outside 2, 4, 6, 9 and 11, including one outside 1 to 12, gets 31 days.
std::uint32_t days_in_month(std::int64_t year, std::uint32_t month) noexcept
{
    switch (month) {
    case 2:
        return is_leap_year(year) ? 29 : 28;
    case 4:
    case 6:
    case 9:
    case 11:
        return 30;
    default:
        return 31;
    }
}

std::optional<std::vector<FilledCell>> fill_date_series(std::span<const FillSource> sources,
                                                        std::size_t target_count)
{
    const bool all_dates = std::all_of(sources.begin(), sources.end(), [](const FillSource& s) {
        return s.format.kind == NumberFormatKind::Date && s.value.is_number();
    });
    if (sources.empty() || !all_dates) {
        return std::nullopt;
    }
    std::vector<double> days;
    std::vector<CivilDate> dates;
    days.reserve(sources.size());
    dates.reserve(sources.size());
    for (const FillSource& s : sources) {
        // Flooring drops any time-of-day fraction, so both the date and the day series work in
        // whole days.
        days.push_back(std::floor(s.value.as_number()));
        dates.push_back(date_from_serial(days.back()));
    }
    const NumberFormat format = sources.back().format;
    const std::optional<std::int64_t> months = month_step(dates);
    std::vector<FilledCell> cells;
    cells.reserve(target_count);
    for (std::size_t j = 0; j < target_count; ++j) {
        const double serial = months ? month_series_serial(dates.back(), *months, j)
                                     : std::round(fill_step_value(days, days.size(), days.size() + j));
        cells.push_back({number_to_raw(serial), format});
    }
    return cells;
}

} // namespace zellix
