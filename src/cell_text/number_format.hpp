#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "cell_text/currency.hpp"

namespace zellix {

// Date display styles, numbered in their fixed order; named "ISO", "US",
// "EU" and "Long" in stored format texts.
enum class DateFormat : std::uint8_t {
    ISO = 0,
    US = 1,
    EU = 2,
    Long = 3,
};
inline constexpr std::size_t date_format_count = 4;

// Time display styles: "H24" (14:05) and "H12" (2:05 PM).
enum class TimeFormat : std::uint8_t {
    H24 = 0,
    H12 = 1,
};
inline constexpr std::size_t time_format_count = 2;

std::string_view date_format_name(DateFormat style) noexcept;
std::string_view time_format_name(TimeFormat style) noexcept;

enum class NumberFormatKind : std::uint8_t {
    General = 0,
    Number = 1,
    Currency = 2,
    Percent = 3,
    Date = 4,
    Time = 5,
    Boolean = 6,
    Text = 7,
    // Where a format is optional, this kind stands for "no format".
    None = 255,
};

// A cell's number format: a kind and one parameter byte, which is the
// currency, the date style or the time style for those kinds and carries no
// meaning for the others.
struct NumberFormat {
    NumberFormatKind kind = NumberFormatKind::General;
    std::uint8_t parameter = 0;

    static constexpr NumberFormat general() noexcept { return {NumberFormatKind::General, 0}; }
    static constexpr NumberFormat number() noexcept { return {NumberFormatKind::Number, 0}; }
    static constexpr NumberFormat currency(Currency c) noexcept
    {
        return {NumberFormatKind::Currency, static_cast<std::uint8_t>(c)};
    }
    static constexpr NumberFormat percent() noexcept { return {NumberFormatKind::Percent, 0}; }
    static constexpr NumberFormat date(DateFormat style) noexcept
    {
        return {NumberFormatKind::Date, static_cast<std::uint8_t>(style)};
    }
    static constexpr NumberFormat time(TimeFormat style) noexcept
    {
        return {NumberFormatKind::Time, static_cast<std::uint8_t>(style)};
    }
    static constexpr NumberFormat boolean() noexcept { return {NumberFormatKind::Boolean, 0}; }
    static constexpr NumberFormat text() noexcept { return {NumberFormatKind::Text, 0}; }
    static constexpr NumberFormat none() noexcept { return {NumberFormatKind::None, 0}; }

    constexpr bool is_none() const noexcept { return kind == NumberFormatKind::None; }
    // A date or a time of day: the number is a date serial.
    constexpr bool is_date_or_time() const noexcept
    {
        return kind == NumberFormatKind::Date || kind == NumberFormatKind::Time;
    }

    // The parameter read as its enumeration; an out-of-range byte reads as
    // the first value (USD, ISO, H24).
    Currency currency_parameter() const noexcept;
    DateFormat date_parameter() const noexcept;
    TimeFormat time_parameter() const noexcept;

    // Kinds are compared always; parameters only for currency, date and time.
    friend constexpr bool operator==(NumberFormat a, NumberFormat b) noexcept
    {
        if (a.kind != b.kind) {
            return false;
        }
        switch (a.kind) {
        case NumberFormatKind::Currency:
        case NumberFormatKind::Date:
        case NumberFormatKind::Time:
            return a.parameter == b.parameter;
        default:
            return true;
        }
    }
};

// Reads a format text; never fails. Unknown heads give general; the default
// parameter is the currency of "currency" without a known code.
NumberFormat parse_number_format(std::string_view text, std::uint8_t default_parameter) noexcept;

// parse_number_format with default parameter 0 (USD): the reading of stored
// texts and of texts to validate.
NumberFormat parse_number_format_text(std::string_view text) noexcept;

// The stored text: "general", "number", "currency:USD", "percent",
// "date:ISO", "time:H24", "boolean", "text". The none kind reads "general".
std::string number_format_name(NumberFormat format);

// The label shown in menus and the status line: "General", "Currency (USD)", ...
std::string number_format_display_name(NumberFormat format);

// True exactly for the 20 stored texts: the text must read back to itself.
bool is_valid_format_text(std::string_view text);

} // namespace zellix
