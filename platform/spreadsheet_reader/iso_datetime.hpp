#pragma once

#include <optional>
#include <string_view>

namespace spreadsheet_reader::detail {

// The serial (days since 1899-12-30, the fraction the time of day) of an
// ISO 8601 date "YYYY-MM-DD" or local date-time "YYYY-MM-DDTHH:MM[:SS[.f]]"
// with a year from 1 to 9999; nothing for any other text (a time zone, a
// day the month does not have).
std::optional<double> serial_from_iso_datetime(std::string_view text);

// The length in days of an ISO 8601 duration made of days, hours, minutes
// and seconds ("PT13H30M00S", "P1DT2H"); nothing for years, months, a sign
// or anything else.
std::optional<double> days_from_iso_duration(std::string_view text);

} // namespace spreadsheet_reader::detail
