/*
 * Converts ISO 8601 text into spreadsheet serials. Dates and local date-times become days since
 * 1899-12-30, with the time of day as a fraction, and day-time durations become a day count. Small
 * cursor parsers consume a string_view from the front and leave it untouched when they fail; each
 * caller rejects anything left over.
 */
#include "spreadsheet_reader/iso_datetime.hpp"

#include <charconv>
#include <cstdint>

namespace spreadsheet_reader::detail {

namespace {

// Reads exactly `count` digits.
bool fixed_digits(std::string_view& s, std::size_t count, int& out)
{
    // On rejection both `s` and `out` are left unchanged.
    if (s.size() < count) {
        return false;
    }
    int value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (s[i] < '0' || s[i] > '9') {
            return false;
        }
        value = value * 10 + (s[i] - '0');
    }
    out = value;
    s.remove_prefix(count);
    return true;
}

bool take(std::string_view& s, char c)
{
    if (s.empty() || s.front() != c) {
        return false;
    }
    s.remove_prefix(1);
    return true;
}

// A decimal number of at least one digit, with an optional fraction.
bool decimal(std::string_view& s, double& out)
{
    std::size_t n = 0;
    // Digits and dots are taken together, and from_chars must then consume all of them, so "1.2.3"
    // or "." fails. The 40-byte cap bounds the token.
    while (n < s.size() && ((s[n] >= '0' && s[n] <= '9') || s[n] == '.')) {
        ++n;
    }
    if (n == 0 || n > 40) {
        return false;
    }
    const auto [end, ec] = std::from_chars(s.data(), s.data() + n, out, std::chars_format::fixed);
    if (ec != std::errc() || end != s.data() + n) {
        return false;
    }
    s.remove_prefix(n);
    return true;
}

std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d)
{
    // Counts years from March so that a leap day falls last in the year, and each 400-year era has
    // 146097 days. Only differences of two results are used below, so the final constant cancels
    // out.
    y -= m <= 2 ? 1 : 0;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

unsigned days_in_month(int year, int month)
{
    static constexpr unsigned lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Gregorian leap years: divisible by 4, except centuries not divisible by 400.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : lengths[month - 1];
}

} // namespace

std::optional<double> serial_from_iso_datetime(std::string_view s)
{
    int year = 0;
    int month = 0;
    int day = 0;
    if (!fixed_digits(s, 4, year) || !take(s, '-') || !fixed_digits(s, 2, month) || !take(s, '-') ||
        !fixed_digits(s, 2, day)) {
        return std::nullopt;
    }
    // The four-digit field keeps the year at most 9999. The day must exist in that month, so
    // February 29 passes only in leap years.
    if (year < 1 || month < 1 || month > 12 || day < 1 || static_cast<unsigned>(day) > days_in_month(year, month)) {
        return std::nullopt;
    }
    double fraction = 0;
    if (take(s, 'T')) {
        int hour = 0;
        int minute = 0;
        double second = 0;
        if (!fixed_digits(s, 2, hour) || !take(s, ':') || !fixed_digits(s, 2, minute)) {
            return std::nullopt;
        }
        // Seconds are optional and may carry a fraction, as in "T08:15:30.5".
        if (take(s, ':') && !decimal(s, second)) {
            return std::nullopt;
        }
        // Hour 24 is accepted, so "T24:00" gives a fraction of exactly 1.
        if (hour > 24 || minute > 59 || !(second < 60)) {
            return std::nullopt;
        }
        // "T12:00" gives (12 * 60 + 0) * 60 / 86400 = 0.5.
        fraction = ((hour * 60.0 + minute) * 60.0 + second) / 86400.0;
    }
    if (!s.empty()) {
        return std::nullopt; // a time zone or stray text
    }
    // Subtracting the two day counts gives the serial, so the day after 1899-12-30 is 1.
    const std::int64_t days = days_from_civil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) -
                              days_from_civil(1899, 12, 30);
    return static_cast<double>(days) + fraction;
}

std::optional<double> days_from_iso_duration(std::string_view s)
{
    // "P" alone is rejected here; "PT" passes this check but is rejected later for having no
    // component.
    if (!take(s, 'P') || s.empty()) {
        return std::nullopt;
    }
    double days = 0;
    bool in_time = false;
    bool any = false;
    while (!s.empty()) {
        // Only the first 'T' switches to time units; a second one reaches decimal() and fails.
        if (!in_time && take(s, 'T')) {
            in_time = true;
            continue;
        }
        double amount = 0;
        if (!decimal(s, amount) || s.empty()) {
            return std::nullopt;
        }
        const char unit = s.front();
        s.remove_prefix(1);
        // 'M' means minutes only after 'T'; before it, as with Y and W, it is rejected. Examples:
        // "P1DT2H" gives 1 + 2/24 ≈ 1.0833, and "PT13H30M00S" gives 13/24 + 30/1440 = 0.5625.
        if (!in_time && unit == 'D') {
            days += amount;
        } else if (in_time && unit == 'H') {
            days += amount / 24.0;
        } else if (in_time && unit == 'M') {
            days += amount / 1440.0;
        } else if (in_time && unit == 'S') {
            days += amount / 86400.0;
        } else {
            return std::nullopt;
        }
        any = true;
    }
    if (!any) {
        return std::nullopt;
    }
    return days;
}

} // namespace spreadsheet_reader::detail
