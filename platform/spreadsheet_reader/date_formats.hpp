#pragma once

#include <cstdint>
#include <string_view>

namespace spreadsheet_reader::detail {

// What an XLSX number format shows of a serial number.
enum class DateDisplay : std::uint8_t {
    NotDate,
    Date,     // a date, with or without a time of day
    TimeOnly, // a time of day or a duration, no date
};

// The built-in format ids that show dates or times.
DateDisplay builtin_date_display(std::uint32_t id) noexcept;

// A custom format code: a date when date letters (y, d, or m not standing
// for minutes) appear outside quoted text, escapes and brackets, a time
// when only time letters (h, s, minutes, AM/PM) or elapsed-time brackets
// ([h], [mm], [ss]) do. Only the first section decides.
DateDisplay custom_date_display(std::string_view code) noexcept;

} // namespace spreadsheet_reader::detail
