#pragma once

#include <cstdint>
#include <optional>

// The arithmetic behind the date and time functions, on numbers already read
// from their arguments. Dates and times are serials (date_serial.hpp).
namespace zellix {

struct TimeOfDay {
    std::int64_t hour = 0;   // 0 to 23
    std::int64_t minute = 0; // 0 to 59
    std::int64_t second = 0; // 0 to 59

    friend bool operator==(const TimeOfDay&, const TimeOfDay&) = default;
};

// The time of day of a serial's fraction to the nearest second (halves away
// from zero); a negative serial gives that of its fraction's magnitude, and
// a fraction that rounds to a whole day gives 00:00:00. NaN and the
// infinities give midnight.
TimeOfDay time_of_day(double serial) noexcept;

// DATE: the serial of a year, month and day, each truncated toward zero.
// Months outside 1 ... 12 move the year, and days outside the month run
// into the months before or after it; the year is taken as written.
double eval_date(double year, double month, double day) noexcept;

// TIME: the time of day of hours, minutes and seconds (missing ones are 0,
// none is truncated), as a fraction of a day from 0 up to, not including, 1.
double eval_time(std::optional<double> hour, std::optional<double> minute, std::optional<double> second) noexcept;

// WEEKDAY: 1 (Sunday) to 7 (Saturday); with type 2 Monday is 1 to Sunday 7,
// with type 3 Monday is 0 to Sunday 6; any other type keeps the first.
double weekday_with_type(double serial, std::optional<double> type) noexcept;

} // namespace zellix
