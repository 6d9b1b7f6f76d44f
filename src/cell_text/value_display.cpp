/*
 * Turns a cell's value into the text it shows under a number format. format_cell_value decides
 * whether a cell shows its raw text or its formatted value, and format_value sends numbers by the
 * format's kind to the currency, percent, date, time, fixed or general writers, while non-numbers
 * go through value_to_text. The two local helpers assemble pieces for those writers: join_number
 * joins grouped digits with a decimal separator, and numeric_date joins zero-padded date parts.
 * The currency and percent writers check for non-finite input and fall back to the general number
 * text.
 */
#include "cell_text/value_display.hpp"

#include <cmath>
#include <cstdlib>

#include "base/checked_cast.hpp"
#include "formula/date_serial.hpp"
#include "formula/date_text.hpp"
#include "formula/number_text.hpp"
#include "formula/values.hpp"

namespace zellix {

namespace {

// The separator and fraction are added only when the fraction is non-empty, so a result without
// decimals has no trailing separator.
std::string join_number(const GroupedDigits& digits, std::string_view decimal_separator)
{
    std::string out = digits.integer;
    if (!digits.fraction.empty()) {
        out += decimal_separator;
        out += digits.fraction;
    }
    return out;
}

// One number of a date and the width it is zero-padded to.
struct DatePart {
    // Signed so a date part can be passed straight to append_padded.
    std::int64_t value;
    std::size_t width;
};

// Three parts of a date joined by `separator`: 01/02/2024, 2024-01-02.
std::string numeric_date(DatePart first, DatePart second, DatePart third, char separator)
{
    std::string out;
    append_padded(out, first.value, first.width);
    out += separator;
    append_padded(out, second.value, second.width);
    out += separator;
    append_padded(out, third.value, third.width);
    return out;
}

} // namespace

std::string format_currency(Currency currency, double x)
{
    if (!std::isfinite(x)) {
        return format_number_general(x);
    }
    // The magnitude is grouped and the sign is written separately in front of everything, so a
    // negative amount reads "-£1,234.50", not "£-1,234.50". The group and decimal characters come
    // from the currency's separators, each passed as a one-character view.
    const unsigned decimals = currency == Currency::JPY ? 0 : 2;
    const AmountSeparators separators = currency_separators(currency);
    const std::string number = join_number(group_digits(decimals, std::string_view(&separators.group, 1), std::fabs(x)),
        std::string_view(&separators.decimal, 1));
    const std::string_view symbol = currency_symbol(currency);

    std::string out = x < 0 ? "-" : "";
    // EUR and CHF put the symbol after the number with a space ("1.234,50 €"). Every other
    // currency puts it directly before the number.
    if (currency == Currency::EUR || currency == Currency::CHF) {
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
    // A finite x can still overflow when multiplied: 1e307 × 100 is infinity, which is shown as
    // the general text of that infinity followed by "%".
    if (!std::isfinite(hundredfold)) {
        return format_number_general(hundredfold) + "%";
    }
    return write_fixed(hundredfold, 2) + "%";
}

std::string format_date(DateFormat style, double serial)
{
    // Widths pad the year to four digits and the month and day to two, so 5 January 2024 in US
    // style is "01/05/2024".
    const CivilDate date = date_from_serial(serial);
    const DatePart year{date.year, 4};
    const DatePart month{date.month, 2};
    const DatePart day{date.day, 2};
    switch (style) {
    case DateFormat::US:
        return numeric_date(month, day, year, '/');
    case DateFormat::EU:
        return numeric_date(day, month, year, '/');
    case DateFormat::Long: {
        std::string out;
        append_padded(out, day.value, day.width);
        out += ' ';
        // Indexing by (month − 1) % 12 keeps the lookup inside the twelve names.
        out += short_month_names[(date.month - 1) % 12];
        out += ' ';
        append_padded(out, year.value, year.width);
        return out;
    }
    // ISO, and any style value not listed above, writes year-month-day.
    case DateFormat::ISO:
    default:
        return numeric_date(year, month, day, '-');
    }
}

std::string format_time(TimeFormat style, double serial)
{
    // The time of day of a negative serial is that of its fraction's
    // magnitude; NaN and the infinities read as midnight.
    const double fraction = std::fabs(serial - std::trunc(serial));
    // Rounding is to whole seconds. For serial 45000.75 the fraction 0.75 gives 64800 seconds, so
    // hours is 18 and minutes is 0. A fraction just under 1 rounds to 86400 seconds, and the % 24
    // turns hour 24 back into 0.
    const auto seconds = saturating_cast<std::int64_t>(std::round(fraction * 86400.0));
    const std::int64_t hours = (seconds / 3600) % 24;
    const std::int64_t minutes = (seconds % 3600) / 60;

    std::string out;
    if (style == TimeFormat::H12) {
        // Hour 0 shows as 12 AM and hour 13 as 1 PM. The hour is not padded, but minutes are
        // padded to two digits.
        const std::int64_t hour = hours % 12 == 0 ? 12 : hours % 12;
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

std::string format_cell_value(const CellValue& value, NumberFormat format, std::string_view raw)
{
    // A formula's raw text starts with "=", so a formula cell under the text format still shows
    // its computed value.
    if (format.kind == NumberFormatKind::Text && !raw.starts_with('=')) {
        return std::string(raw);
    }
    return format_value(value, format);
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
        break;
    }
    // General, Text and None all use the general number text.
    return format_number_general(x);
}

} // namespace zellix
