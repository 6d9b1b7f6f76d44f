/*
 * Converts a number format to and from its stored text, `head` or `head:parameter`, and reads a
 * format's parameter byte back as a currency, date style or time style. Parsing splits the text at
 * its first colon and matches the head against the known kinds. It reads the parameter only for
 * currency, date and time, and any unknown head becomes general. number_format_name writes the
 * canonical text back, and is_valid_format_text relies on that round trip, so parsing and naming
 * must change together.
 */
#include "cell_text/number_format.hpp"

#include <array>

namespace zellix {

namespace {

// Both tables are indexed by enumeration value, so their order must match DateFormat and
// TimeFormat.
constexpr std::array<std::string_view, date_format_count> date_format_names{"ISO", "US", "EU", "Long"};
constexpr std::array<std::string_view, time_format_count> time_format_names{"H24", "H12"};

// has_parameter tells "date:" (empty parameter, true) apart from "date" (false).
struct Head {
    std::string_view head;
    std::string_view parameter;
    bool has_parameter;
};

Head split_head(std::string_view text) noexcept
{
    // Only the first colon splits, so "currency:US:D" gives the parameter "US:D", which matches no
    // code.
    const auto colon = text.find(':');
    if (colon == std::string_view::npos) {
        return {text, {}, false};
    }
    return {text.substr(0, colon), text.substr(colon + 1), true};
}

// Matching is exact and case-sensitive: "date:EU" gives index 2, EU, while "date:eu", "date:" and
// "date" all fall back to ISO.
DateFormat parse_date_style(const Head& h) noexcept
{
    if (h.has_parameter) {
        for (std::size_t i = 0; i < date_format_count; ++i) {
            if (h.parameter == date_format_names[i]) {
                return static_cast<DateFormat>(i);
            }
        }
    }
    return DateFormat::ISO;
}

TimeFormat parse_time_style(const Head& h) noexcept
{
    // Only the exact parameter "H12" gives the 12-hour style; everything else gives H24.
    return h.has_parameter && h.parameter == "H12" ? TimeFormat::H12 : TimeFormat::H24;
}

} // namespace

std::string_view date_format_name(DateFormat style) noexcept
{
    const auto i = static_cast<std::size_t>(style);
    // An out-of-range style, such as one cast from byte 9, is named as index 0, "ISO".
    return date_format_names[i < date_format_count ? i : 0];
}

std::string_view time_format_name(TimeFormat style) noexcept
{
    const auto i = static_cast<std::size_t>(style);
    return time_format_names[i < time_format_count ? i : 0];
}

Currency NumberFormat::currency_parameter() const noexcept
{
    return currency_from_index(parameter).value_or(Currency::USD);
}

DateFormat NumberFormat::date_parameter() const noexcept
{
    return parameter < date_format_count ? static_cast<DateFormat>(parameter) : DateFormat::ISO;
}

TimeFormat NumberFormat::time_parameter() const noexcept
{
    return parameter < time_format_count ? static_cast<TimeFormat>(parameter) : TimeFormat::H24;
}

NumberFormat parse_number_format(std::string_view text, std::uint8_t default_parameter) noexcept
{
    const Head h = split_head(text);
    // Plain kinds carry default_parameter, which operator== ignores except for currency, where it
    // becomes the currency of "currency" or "currency:XYZ".
    const auto plain = [&](NumberFormatKind kind) { return NumberFormat{kind, default_parameter}; };
    if (h.head == "number") {
        return plain(NumberFormatKind::Number);
    }
    if (h.head == "currency") {
        if (h.has_parameter) {
            if (const auto c = currency_from_code(h.parameter)) {
                return NumberFormat::currency(*c);
            }
        }
        return plain(NumberFormatKind::Currency);
    }
    if (h.head == "percent") {
        return plain(NumberFormatKind::Percent);
    }
    if (h.head == "date") {
        // Date and time never take default_parameter; an unknown style falls back to ISO or H24.
        return NumberFormat::date(parse_date_style(h));
    }
    if (h.head == "time") {
        return NumberFormat::time(parse_time_style(h));
    }
    if (h.head == "boolean") {
        return plain(NumberFormatKind::Boolean);
    }
    if (h.head == "text") {
        return plain(NumberFormatKind::Text);
    }
    // Unknown heads, including the empty text and "none", give general, so parsing never yields
    // the None kind.
    return plain(NumberFormatKind::General);
}

NumberFormat parse_number_format_text(std::string_view text) noexcept
{
    return parse_number_format(text, 0);
}

std::string number_format_name(NumberFormat format)
{
    switch (format.kind) {
    case NumberFormatKind::Number:
        return "number";
    case NumberFormatKind::Currency:
        // The parameter is read through currency_parameter, so an unknown byte is written as
        // "currency:USD".
        return "currency:" + std::string(currency_code(format.currency_parameter()));
    case NumberFormatKind::Percent:
        return "percent";
    case NumberFormatKind::Date:
        return "date:" + std::string(date_format_name(format.date_parameter()));
    case NumberFormatKind::Time:
        return "time:" + std::string(time_format_name(format.time_parameter()));
    case NumberFormatKind::Boolean:
        return "boolean";
    case NumberFormatKind::Text:
        return "text";
    case NumberFormatKind::General:
    case NumberFormatKind::None:
        break;
    }
    return "general";
}

std::string number_format_display_name(NumberFormat format)
{
    switch (format.kind) {
    case NumberFormatKind::Number:
        return "Number";
    case NumberFormatKind::Currency:
        return "Currency (" + std::string(currency_code(format.currency_parameter())) + ")";
    case NumberFormatKind::Percent:
        return "Percent";
    case NumberFormatKind::Date:
        return "Date";
    case NumberFormatKind::Time:
        return "Time";
    case NumberFormatKind::Boolean:
        return "Boolean";
    case NumberFormatKind::Text:
        return "Text";
    case NumberFormatKind::General:
    case NumberFormatKind::None:
        break;
    }
    return "General";
}

bool is_valid_format_text(std::string_view text)
{
    // "date:EU" reads back to itself and passes. "date" reads as ISO and is named "date:ISO", so
    // it fails, as does "" (named "general").
    return number_format_name(parse_number_format_text(text)) == text;
}

} // namespace zellix
