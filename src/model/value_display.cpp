/*
 * Turns a cell value into its display text under a number format. Non-numbers go through
 * value_to_text. Numbers are dispatched by format kind to the currency, percent, date and time
 * writers, with general formatting as the fallback. Currency and percent send non-finite numbers
 * to general formatting. Dates are civil year, month and day from date_from_serial, zero-padded in
 * the chosen order. Times come from the fractional part of the serial.
 */
#include "model/value_display.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

#include "formula/checked_cast.hpp"
#include "formula/date_serial.hpp"
#include "formula/number_text.hpp"
#include "formula/values.hpp"

namespace zellix {

namespace {

constexpr std::array<std::string_view, 12> short_month_names{
    "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec",
};

// A whole number zero-padded to `width` characters, a minus sign counting
// as one of them: 5 to width 4 is "0005", -5 is "-005".
void append_padded(std::string& out, std::int64_t n, std::size_t width)
{
    std::array<char, 24> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), n);
    std::string_view digits(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data()));
    if (!digits.empty() && digits.front() == '-') {
        out += '-';
        digits.remove_prefix(1);
        // The minus sign takes one place of the width, which is why -5 to width 4 gives "-005".
        width = width > 0 ? width - 1 : 0;
    }
    if (digits.size() < width) {
        out.append(width - digits.size(), '0');
    }
    out += digits;
}

std::string join_number(const GroupedDigits& digits, std::string_view decimal_separator)
{
    std::string out = digits.integer;
    // With an empty fraction no decimal separator is written.
    if (!digits.fraction.empty()) {
        out += decimal_separator;
        out += digits.fraction;
    }
    return out;
}

} // namespace

std::string format_currency(Currency currency, double x)
{
    if (!std::isfinite(x)) {
        return format_number_general(x);
    }
    // JPY gets no decimals and the other currencies get two. EUR groups with "." and separates
    // decimals with ","; the other currencies do the reverse.
    const unsigned decimals = currency == Currency::JPY ? 0 : 2;
    const bool euro = currency == Currency::EUR;
    const std::string number = join_number(group_digits(decimals, euro ? "." : ",", std::fabs(x)), euro ? "," : ".");
    const std::string_view symbol = currency_symbol(currency);

    // The number is formatted from the magnitude and the sign is written first. So a negative USD
    // amount puts "-" ahead of the symbol.
    std::string out = x < 0 ? "-" : "";
    // EUR and CHF write the symbol after the number, separated by a space. Every other currency
    // writes it before the number.
    if (euro || currency == Currency::CHF) {
        out += number;
        out += ' ';
        out += symbol;
    } else {
        out += symbol;
        out += number;
    }
    return out;
}

std::string format_percent(double x)
{
    if (!std::isfinite(x)) {
        return format_number_general(x);
    }
    // Adding zero turns a negative zero into zero, so 0 never shows a sign.
    const double hundredfold = x * 100.0 + 0.0;
    // A finite x can still overflow when scaled. For example, 1e307 times 100 is infinity, which
    // is written in general form with "%" appended.
    if (!std::isfinite(hundredfold)) {
        return format_number_general(hundredfold) + "%";
    }
    return write_fixed(hundredfold, 2) + "%";
}

std::string format_date(DateFormat style, double serial)
{
    const CivilDate date = date_from_serial(serial);
    const auto month = static_cast<std::int64_t>(date.month);
    const auto day = static_cast<std::int64_t>(date.day);
    std::string out;
    switch (style) {
    case DateFormat::US:
        append_padded(out, month, 2);
        out += '/';
        append_padded(out, day, 2);
        out += '/';
        append_padded(out, date.year, 4);
        break;
    case DateFormat::EU:
        append_padded(out, day, 2);
        out += '/';
        append_padded(out, month, 2);
        out += '/';
        append_padded(out, date.year, 4);
        break;
    case DateFormat::Long:
        append_padded(out, day, 2);
        out += ' ';
        // The modulo keeps the index within the twelve month names.
        out += short_month_names[(date.month - 1) % 12];
        out += ' ';
        append_padded(out, date.year, 4);
        break;
    case DateFormat::ISO:
    // Any style not listed falls back to ISO.
    default:
        append_padded(out, date.year, 4);
        out += '-';
        append_padded(out, month, 2);
        out += '-';
        append_padded(out, day, 2);
        break;
    }
    return out;
}

std::string format_time(TimeFormat style, double serial)
{
    // The time of day of a negative serial is that of its fraction's
    // magnitude; NaN and the infinities read as midnight.
    const double fraction = std::fabs(serial - std::trunc(serial));
    // For example, serial 45000.75 has fraction 0.75, which is 64800 seconds: 18:00, or 6:00 PM in
    // the 12-hour style.
    const auto seconds = saturating_cast<std::int64_t>(std::round(fraction * 86400.0));
    // The modulo matters when a fraction just under 1 rounds up to 86400 seconds; that time then
    // reads as 00:00 instead of 24:00.
    const std::int64_t hours = (seconds / 3600) % 24;
    const std::int64_t minutes = (seconds % 3600) / 60;

    std::string out;
    if (style == TimeFormat::H12) {
        // Hours 0 and 12 are both written as 12.
        const std::int64_t hour = hours % 12 == 0 ? 12 : hours % 12;
        // A width of 1 means the 12-hour style has no leading zero, as in "6:05 PM".
        append_padded(out, hour, 1);
        out += ':';
        append_padded(out, minutes, 2);
        out += hours < 12 ? " AM" : " PM";
    } else {
        append_padded(out, hours, 2);
        out += ':';
        append_padded(out, minutes, 2);
    }
    return out;
}

std::string format_value(const CellValue& value, NumberFormat format)
{
    if (!value.is_number()) {
        return value_to_text(value);
    }
    const double x = value.as_number();
    switch (format.kind) {
    case NumberFormatKind::Number:
        return format_number_fixed(2, x);
    case NumberFormatKind::Currency:
        return format_currency(format.currency_parameter(), x);
    case NumberFormatKind::Percent:
        return format_percent(x);
    case NumberFormatKind::Date:
        return format_date(format.date_parameter(), x);
    case NumberFormatKind::Time:
        return format_time(format.time_parameter(), x);
    case NumberFormatKind::Boolean:
        // Any nonzero number shows as TRUE.
        return x != 0 ? "TRUE" : "FALSE";
    case NumberFormatKind::General:
    case NumberFormatKind::Text:
    case NumberFormatKind::None:
        // General, Text and None all fall through to general number formatting.
        break;
    }
    return format_number_general(x);
}

} // namespace zellix
