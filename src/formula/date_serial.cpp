/*
 * Converts between date serials and proleptic Gregorian dates by day-count arithmetic over
 * 400-year eras of 146,097 days, and derives weekdays, date validity, millisecond rounding and the
 * current time from it. serial_day floors and clamps a serial before civil_from_days or the
 * weekday reads it, and serial_from_date runs the inverse of civil_from_days with its own year
 * clamp. now_serial reads clock_now() and shifts the seconds since 1970 by the Unix epoch serial.
 */
#include "formula/date_serial.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "base/checked_cast.hpp"
#include "formula/clock.hpp"

namespace zellix {

namespace {

constexpr std::int64_t days_per_era = 146097; // 400 Gregorian years
constexpr std::int64_t year_limit = 10'000'000;

// Division rounding toward negative infinity where C++ truncates toward zero: floor_div(-1, 400)
// is -1, not 0, so days and years before the era origin fall into the era before it.
std::int64_t floor_div(std::int64_t a, std::int64_t b) noexcept
{
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// floor(serial) as a whole day, clamped to the readable range.
std::int64_t serial_day(double serial) noexcept
{
    // The floor is converted with saturation before the clamp, so a serial beyond the 64-bit range
    // cannot overflow the conversion.
    const auto day = saturating_cast<std::int64_t>(std::floor(serial));
    return std::clamp(day, -serial_day_limit, serial_day_limit);
}

} // namespace

CivilDate civil_from_days(std::int64_t days) noexcept
{
    // Years start on 1 March here, so the leap day ends a year.
    const std::int64_t z = days + 719468;
    const std::int64_t era = floor_div(z, days_per_era);
    const std::int64_t doe = z - era * days_per_era;
    // Removing the era's leap days from doe gives the March-based year within the era, 0 to 399;
    // doe 0 gives yoe 0.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // mp counts months from March as 0: doy 0 gives mp 0 (March), doy 306 gives (1532) / 153 = 10,
    // January.
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the March-based year that started the calendar year before,
    // hence the extra 1.
    const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    return {year, static_cast<std::uint32_t>(month), static_cast<std::uint32_t>(day)};
}

CivilDate date_from_serial(double serial) noexcept
{
    // The clamp applies to the serial alone: clamping the day count since
    // 1970 as well would give the lowest 25,569 serials one and the same date.
    return civil_from_days(serial_day(serial) - 25569);
}

double serial_from_date(std::int64_t year, std::uint32_t month, std::uint32_t day) noexcept
{
    // Clamping the year keeps era × days_per_era far from the 64-bit limits.
    std::int64_t y = std::clamp(year, -year_limit, year_limit);
    // January and February count as months 10 and 11 of the March-based year before, the same
    // layout civil_from_days reads.
    if (month <= 2) {
        y -= 1;
    }
    const std::int64_t era = floor_div(y, 400);
    const std::int64_t yoe = y - era * 400;
    const std::int64_t m = month <= 2 ? std::int64_t{month} + 9 : std::int64_t{month} - 3;
    const std::int64_t doy = (153 * m + 2) / 5 + std::int64_t{day} - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 693899 is 719468 − 25569: it moves the origin from 1 March of year 0 to serial 0, so
    // 1970-01-01 gives 25569.
    const std::int64_t serial = era * days_per_era + doe - 693899;
    return static_cast<double>(saturating_cast<std::int32_t>(serial));
}

int weekday_of_serial(double serial) noexcept
{
    // 25565 is four days before the Unix epoch serial, so r is 0 on Sundays: serial 25569
    // (1970-01-01) gives 4, returned as 5, Thursday.
    const std::int64_t r = (serial_day(serial) - 25565) % 7;
    // The remainder is negative for days before that Sunday; adding 7 brings it into 0 to 6.
    return static_cast<int>(r < 0 ? r + 7 : r) + 1;
}

bool is_valid_date(std::int64_t year, std::int64_t month, std::int64_t day) noexcept
{
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) {
        return false;
    }
    // February is listed as 29 and cut to 28 below in common years.
    static constexpr std::int64_t month_days[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const std::int64_t length = month == 2 && !leap ? 28 : month_days[month - 1];
    return day <= length;
}

double round_serial_to_millisecond(double serial) noexcept
{
    constexpr double milliseconds_per_day = 86'400'000.0;
    // Within the limit the product stays far below 2^53: every millisecond
    // is a whole double there.
    if (!(std::fabs(serial) <= static_cast<double>(serial_day_limit))) {
        return serial;
    }
    return std::round(serial * milliseconds_per_day) / milliseconds_per_day;
}

double now_serial() noexcept
{
    using namespace std::chrono;
    const auto since_epoch = clock_now().time_since_epoch();
    // A clock before 1970 reads as the epoch itself.
    if (since_epoch < system_clock::duration::zero()) {
        return unix_epoch_serial;
    }
    // Whole seconds and the nanosecond remainder are converted apart, so the fraction keeps its
    // precision next to a large seconds count.
    const auto whole = duration_cast<seconds>(since_epoch);
    const auto nanos = duration_cast<nanoseconds>(since_epoch - whole);
    const double secs = static_cast<double>(whole.count()) + static_cast<double>(nanos.count()) / 1e9;
    return secs / 86400.0 + unix_epoch_serial;
}

} // namespace zellix
