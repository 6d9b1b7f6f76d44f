#pragma once

#include <cstdint>

namespace zellix {

// Date serials count days since 1899-12-30 as a 64-bit float: serial 0 is
// 1899-12-30, 25569 is 1970-01-01; the fraction is the time of day. Dates
// are proleptic Gregorian with a year 0 and negative years.

inline constexpr double unix_epoch_serial = 25569.0;
// Serials are read as dates only within this many days either side of 0.
inline constexpr std::int64_t serial_day_limit = 4'000'000;

struct CivilDate {
    std::int64_t year = 0;
    std::uint32_t month = 1; // 1 to 12
    std::uint32_t day = 1;   // 1 to 31

    friend bool operator==(const CivilDate&, const CivilDate&) = default;
};

// The calendar date of a count of days since 1970-01-01 (any value whose
// magnitude stays far from the 64-bit limits; callers clamp first).
CivilDate civil_from_days(std::int64_t days) noexcept;

// The calendar date of a serial's day: floor(serial), clamped to
// ±4,000,000; NaN reads as serial 0.
CivilDate date_from_serial(double serial) noexcept;

// The serial of a date. Month and day are not checked (31 February is in
// March); the year is clamped to ±10,000,000 and the result saturates to
// the 32-bit signed range.
double serial_from_date(std::int64_t year, std::uint32_t month, std::uint32_t day) noexcept;

// 1 (Sunday) to 7 (Saturday) for the serial's day, clamped as above.
int weekday_of_serial(double serial) noexcept;

// Year 1 to 9999, month 1 to 12, day 1 to the month's length (Gregorian
// leap years).
bool is_valid_date(std::int64_t year, std::int64_t month, std::int64_t day) noexcept;

// The serial rounded to the nearest millisecond, so that a time stored to
// ten decimals (12:30 as 0.5208333333) is the time it shows; a serial
// outside ±serial_day_limit, NaN or an infinity is returned as it is.
double round_serial_to_millisecond(double serial) noexcept;

// The current UTC time as a serial, read from clock_now().
double now_serial() noexcept;

} // namespace zellix
