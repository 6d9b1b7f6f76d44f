/*
 * Turns a number into text under a TEXT format code. format_text lower-cases the code once and
 * picks a branch: a date code is walked token by token, reading the number as a date serial and a
 * time of day; any other code has its decimals counted and its digits written by the fixed-point
 * writers. Either result is refused when longer than max_bytes, and the number branch also refuses
 * before writing when the decimals alone exceed it.
 */
#include "formula/format_text.hpp"

#include <cmath>
#include <cstdint>
#include <limits>

#include "base/unicode_text.hpp"
#include "formula/date_serial.hpp"
#include "formula/date_text.hpp"
#include "formula/date_time_values.hpp"
#include "formula/fixed_point_text.hpp"
#include "formula/number_text.hpp"

namespace zellix {

namespace {

bool is_date_format(std::string_view lower)
{
    return lower.find_first_of("ydh") != std::string_view::npos || lower.find("mmm") != std::string_view::npos;
}

std::string format_date_code(std::string_view lower, double x)
{
    const CivilDate date = date_from_serial(x);
    const TimeOfDay time = time_of_day(x);
    const bool twelve_hour = lower.find("am/pm") != std::string_view::npos;
    // Twelve-hour display maps 0 and 12 to 12: hour 0 shows 12, hour 13 shows 1.
    const std::int64_t hour_shown = !twelve_hour ? time.hour : (time.hour % 12 == 0 ? 12 : time.hour % 12);
    const std::size_t month_index = (date.month - 1) % 12;

    std::string out;
    // Decides whether "m" means minutes or month: an hour token or a colon sets it and day, year
    // and minute tokens clear it, so "hh:mm" shows minutes and "dd/mm" shows the month.
    bool after_hour = false;
    std::size_t i = 0;
    // Consumes `token` when the rest of the code starts with it; the branches below try longer
    // tokens first, so "yyyy" is never read as two "yy".
    const auto at = [&](std::string_view token) {
        if (lower.substr(i).starts_with(token)) {
            i += token.size();
            return true;
        }
        return false;
    };
    while (i < lower.size()) {
        if (at("am/pm")) {
            out += time.hour < 12 ? "AM" : "PM";
        } else if (at("yyyy")) {
            append_padded(out, date.year, 4);
            after_hour = false;
        } else if (at("yy")) {
            // Stays non-negative for negative years: year -5 gives (-5 + 100) % 100 = 95.
            append_padded(out, ((date.year % 100) + 100) % 100, 2);
            after_hour = false;
        } else if (at("mmmm")) {
            out += month_names[month_index];
        } else if (at("mmm")) {
            out += short_month_names[month_index];
        } else if (at("hh")) {
            append_padded(out, hour_shown, 2);
            after_hour = true;
        } else if (at("h")) {
            append_padded(out, hour_shown, 1);
            after_hour = true;
        } else if (at("ss")) {
            append_padded(out, time.second, 2);
        } else if (at("dd")) {
            append_padded(out, date.day, 2);
            after_hour = false;
        } else if (at("d")) {
            append_padded(out, date.day, 1);
            after_hour = false;
        } else if (at("mm")) {
            append_padded(out, after_hour ? time.minute : std::int64_t{date.month}, 2);
            after_hour = false;
        } else if (at("m")) {
            append_padded(out, after_hour ? time.minute : std::int64_t{date.month}, 1);
            after_hour = false;
        } else {
            // Tokens are ASCII, so copying byte by byte keeps every other
            // character whole.
            const char c = lower[i++];
            out += c;
            if (c == ':') {
                after_hour = true;
            }
        }
    }
    return out;
}

std::optional<std::string> format_number_code(std::string_view format, double x, std::size_t max_bytes)
{
    const bool percent = format.find('%') != std::string_view::npos;
    if (percent) {
        // Scaling comes before rounding: 0.1234 under "0.0%" becomes 12.34, written with one
        // decimal as 12.3%.
        x *= 100.0;
    }
    std::size_t decimals = 0;
    if (const auto dot = format.find('.'); dot != std::string_view::npos) {
        // Only characters up to a second "." count: "0.0#" and "0.00.0" both give 2 decimals.
        const std::string_view fraction = format.substr(dot + 1, format.find('.', dot + 1) - (dot + 1));
        for (const char c : fraction) {
            decimals += (c == '0' || c == '#') ? 1 : 0;
        }
    }
    // Each decimal is one character of the text: a format asking for more
    // than the text may hold is refused before anything is written.
    if (decimals > max_bytes || decimals > static_cast<std::size_t>(std::numeric_limits<int>::max() / 2)) {
        return std::nullopt;
    }

    std::string out;
    const std::string_view trimmed = text::trim_white_space(format);
    if (!trimmed.empty() && trimmed.front() == '$') {
        out += '$';
    }
    if (format.find(',') != std::string_view::npos) {
        // With a comma, ties round half up; without one, write_fixed rounds ties to even on the
        // binary value.
        out += format_number_fixed(static_cast<unsigned>(decimals), x);
    } else if (!std::isfinite(x)) {
        out += format_number_general(x);
    } else {
        // Adding zero turns -0 into 0: only numbers below zero get a sign.
        out += write_fixed(x + 0.0, static_cast<unsigned>(decimals));
    }
    if (percent) {
        out += '%';
    }
    return out;
}

} // namespace

std::optional<std::string> format_text(std::string_view format, double x, std::size_t max_bytes)
{
    const std::string lower = text::to_lower(format);
    std::optional<std::string> out =
        is_date_format(lower) ? format_date_code(lower, x) : format_number_code(format, x, max_bytes);
    if (out && out->size() > max_bytes) {
        return std::nullopt;
    }
    return out;
}

} // namespace zellix
