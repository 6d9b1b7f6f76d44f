#include "cell_text/typed_input.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <vector>

#include "base/unicode_text.hpp"
#include "formula/date_serial.hpp"
#include "formula/number_text.hpp"

namespace zellix {

namespace {

bool is_ascii_digit(char c) noexcept
{
    return c >= '0' && c <= '9';
}

// A whole 64-bit integer with an optional sign, white space around it
// allowed; nothing else.
std::optional<std::int64_t> parse_whole_number(std::string_view text) noexcept
{
    std::string_view t = text::trim_white_space(text);
    std::string_view digits = t;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        digits.remove_prefix(1);
    }
    if (digits.empty()) {
        return std::nullopt;
    }
    for (char c : digits) {
        if (!is_ascii_digit(c)) {
            return std::nullopt;
        }
    }
    if (t.front() == '+') {
        t.remove_prefix(1);
    }
    std::int64_t value = 0;
    const auto result = std::from_chars(t.data(), t.data() + t.size(), value);
    if (result.ec != std::errc{} || result.ptr != t.data() + t.size()) {
        return std::nullopt;
    }
    return value;
}

std::vector<std::string_view> split_all(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const auto at = text.find(separator, start);
        if (at == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

ParsedInput number_input(double value, NumberFormat format)
{
    return {number_to_raw(value), format};
}

std::optional<ParsedInput> read_percent(std::string_view t)
{
    if (!t.ends_with('%')) {
        return std::nullopt;
    }
    const auto value = parse_number_text(t.substr(0, t.size() - 1));
    if (!value) {
        return std::nullopt;
    }
    return number_input(*value / 100, NumberFormat::percent());
}

// Whether `text` is a number written with `group` between groups of three
// digits and `decimal` before the decimals, and nothing else: digits (at
// least one) or a group of one to three digits followed by whole groups,
// then optionally `decimal` and one or more digits. "1234", "1.234.567" and
// "1234,5" are such numbers for "." and ","; "1.23", ",5" and "1.234,5e3"
// are not.
bool is_grouped_amount(std::string_view text, char group, char decimal) noexcept
{
    const std::size_t point = text.find(decimal);
    std::string_view whole = text.substr(0, point);
    if (point != std::string_view::npos) {
        const std::string_view decimals = text.substr(point + 1);
        if (decimals.empty() || !std::all_of(decimals.begin(), decimals.end(), is_ascii_digit)) {
            return false;
        }
    }
    const std::size_t first_group = whole.find(group);
    const std::string_view lead = whole.substr(0, first_group);
    if (lead.empty() || !std::all_of(lead.begin(), lead.end(), is_ascii_digit)) {
        return false;
    }
    if (first_group == std::string_view::npos) {
        return true;
    }
    if (lead.size() > 3) {
        return false;
    }
    for (whole.remove_prefix(first_group); !whole.empty(); whole.remove_prefix(4)) {
        if (whole.size() < 4 || whole[0] != group || !std::all_of(whole.begin() + 1, whole.begin() + 4, is_ascii_digit)) {
            return false;
        }
    }
    return true;
}

// An amount written as a currency whose display groups digits with "." and
// writes its decimals after "," (EUR's "1.234,50"): read so when it is
// written in that convention and could not also be read in the usual one.
// "1.234" and "1,234", which read either way, and anything that fits
// neither, are left to parse_number_text. A sign and parentheses are taken
// as parse_number_text takes them.
std::optional<double> parse_decimal_comma_amount(std::string_view text)
{
    std::string_view t = text::trim_white_space(text);
    const bool negate = t.size() >= 2 && t.front() == '(' && t.back() == ')';
    if (negate) {
        t = text::trim_white_space(t.substr(1, t.size() - 2));
    }
    std::string plain;
    if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
        plain += t.front();
        t.remove_prefix(1);
    }
    if (!is_grouped_amount(t, '.', ',') || is_grouped_amount(t, ',', '.')) {
        return std::nullopt;
    }
    for (const char c : t) {
        if (c != '.') {
            plain += c == ',' ? '.' : c;
        }
    }
    const auto value = number_from_text(plain);
    if (!value || !std::isfinite(*value)) {
        return std::nullopt;
    }
    return negate ? -*value : *value;
}

// The number of a currency amount, read in the currency's own convention
// when it is written in it.
std::optional<double> parse_amount(std::string_view text, Currency currency)
{
    if (currency_separators(currency).decimal == ',') {
        if (const auto value = parse_decimal_comma_amount(text)) {
            return value;
        }
    }
    return parse_number_text(text);
}

std::optional<ParsedInput> read_currency(std::string_view t, Currency default_currency)
{
    struct Candidate {
        std::string_view text;
        std::optional<Currency> code; // none for a symbol
    };
    static constexpr std::array<Candidate, 14> candidates{{
        {"CHF", Currency::CHF},
        {"EUR", Currency::EUR},
        {"USD", Currency::USD},
        {"GBP", Currency::GBP},
        {"JPY", Currency::JPY},
        {"CAD", Currency::CAD},
        {"AUD", Currency::AUD},
        {"CNY", Currency::CNY},
        {"INR", Currency::INR},
        {"$", std::nullopt},
        {"\u20AC", std::nullopt},
        {"\u00A3", std::nullopt},
        {"\u00A5", std::nullopt},
        {"\u20B9", std::nullopt},
    }};
    for (const auto& candidate : candidates) {
        std::string_view rest;
        if (t.starts_with(candidate.text)) {
            rest = t.substr(candidate.text.size());
        } else if (t.ends_with(candidate.text)) {
            rest = t.substr(0, t.size() - candidate.text.size());
        } else {
            continue;
        }
        // The first candidate found decides; if its number does not read,
        // the text is not a currency amount at all.
        const Currency currency =
            candidate.code ? *candidate.code : currency_for_symbol(candidate.text, default_currency);
        const auto value = parse_amount(rest, currency);
        if (!value) {
            return std::nullopt;
        }
        return number_input(*value, NumberFormat::currency(currency));
    }
    return std::nullopt;
}

std::optional<ParsedInput> date_input(std::int64_t year, std::int64_t month, std::int64_t day)
{
    const double serial =
        serial_from_date(year, static_cast<std::uint32_t>(month), static_cast<std::uint32_t>(day));
    return number_input(serial, NumberFormat::date(DateFormat::ISO));
}

std::optional<ParsedInput> read_iso_date(std::string_view t)
{
    const auto first = t.find('-');
    if (first == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view rest = t.substr(first + 1);
    const auto second = rest.find('-');
    if (second == std::string_view::npos) {
        return std::nullopt;
    }
    const auto year = parse_whole_number(t.substr(0, first));
    const auto month = parse_whole_number(rest.substr(0, second));
    const auto day = parse_whole_number(rest.substr(second + 1));
    if (!year || !month || !day || !is_valid_date(*year, *month, *day)) {
        return std::nullopt;
    }
    return date_input(*year, *month, *day);
}

std::optional<ParsedInput> read_slash_date(std::string_view t)
{
    const auto parts = split_all(t, '/');
    if (parts.size() != 3) {
        return std::nullopt;
    }
    const auto a = parse_whole_number(parts[0]);
    const auto b = parse_whole_number(parts[1]);
    const auto c = parse_whole_number(parts[2]);
    if (!a || !b || !c) {
        return std::nullopt;
    }
    if (is_valid_date(*c, *a, *b)) {
        return date_input(*c, *a, *b); // month/day/year
    }
    if (is_valid_date(*c, *b, *a)) {
        return date_input(*c, *b, *a); // day/month/year
    }
    return std::nullopt;
}

std::optional<ParsedInput> read_time(std::string_view t)
{
    enum class Half { None, Am, Pm } half = Half::None;
    if (t.ends_with("PM") || t.ends_with("pm")) {
        half = Half::Pm;
    } else if (t.ends_with("AM") || t.ends_with("am")) {
        half = Half::Am;
    }
    if (half != Half::None) {
        t = text::trim_white_space(t.substr(0, t.size() - 2));
    }
    const auto parts = split_all(t, ':');
    if (parts.size() != 2 && parts.size() != 3) {
        return std::nullopt;
    }
    const auto hour = parse_whole_number(parts[0]);
    const auto minute = parse_whole_number(parts[1]);
    const auto second = parts.size() == 3 ? parse_whole_number(parts[2]) : std::optional<std::int64_t>{0};
    if (!hour || !minute || !second) {
        return std::nullopt;
    }
    if (*minute < 0 || *minute > 59 || *second < 0 || *second > 59) {
        return std::nullopt;
    }
    std::int64_t h = *hour;
    if (half == Half::None) {
        if (h < 0 || h > 23) {
            return std::nullopt;
        }
    } else {
        if (h < 1 || h > 12) {
            return std::nullopt;
        }
        if (half == Half::Pm && h != 12) {
            h += 12;
        } else if (half == Half::Am && h == 12) {
            h = 0;
        }
    }
    const auto seconds = static_cast<double>(h * 3600 + *minute * 60 + *second);
    return number_input(seconds / 86400, NumberFormat::time(TimeFormat::H24));
}

bool has_digit_grouping_comma(std::string_view t) noexcept
{
    for (std::size_t i = 1; i + 1 < t.size(); ++i) {
        if (t[i] == ',' && is_ascii_digit(t[i - 1]) && is_ascii_digit(t[i + 1])) {
            return true;
        }
    }
    return false;
}

// Whether the commas in a number, if any, only group its whole part in
// threes: "1,234", "-12,345,678.5" and "1,000e3" do; "2,5", "1,2,3",
// "1,,2", ",5", "12," and "1.5,000" do not.
bool commas_group_thousands(std::string_view t) noexcept
{
    if (t.find(',') == std::string_view::npos) {
        return true;
    }
    if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
        t.remove_prefix(1);
    }
    std::size_t end = 0;
    while (end < t.size() && (is_ascii_digit(t[end]) || t[end] == ',')) {
        ++end;
    }
    const std::string_view whole = t.substr(0, end);
    if (t.substr(end).find(',') != std::string_view::npos) {
        return false;
    }
    return is_grouped_amount(whole, ',', '.');
}

// At most one minus sign, then ASCII digits (at least one) with at most
// one point: every reading before the plain number's passes over it, and
// no more than 300 characters keep it finite. Such a number reads with
// the general format.
bool is_plain_decimal(std::string_view t) noexcept
{
    if (!t.empty() && t.front() == '-') {
        t.remove_prefix(1);
    }
    if (t.empty() || t.size() > 300) {
        return false;
    }
    bool digit = false;
    bool point = false;
    for (const char c : t) {
        if (is_ascii_digit(c)) {
            digit = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    return digit;
}

} // namespace

NumberFormat input_format(std::string_view text, Currency default_currency)
{
    if (is_plain_decimal(text)) {
        return NumberFormat::general();
    }
    return parse_cell_input(text, default_currency).format;
}

std::string strip_commas(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c != ',') {
            out += c;
        }
    }
    return out;
}

std::optional<double> parse_number_text(std::string_view text)
{
    std::string_view t = text::trim_white_space(text);
    if (t.empty()) {
        return std::nullopt;
    }
    bool negate = false;
    if (t.size() >= 2 && t.front() == '(' && t.back() == ')') {
        t = t.substr(1, t.size() - 2);
        negate = true;
    }
    if (!commas_group_thousands(text::trim_white_space(t))) {
        return std::nullopt;
    }
    const std::string without_commas = strip_commas(t);
    // Only a finite number is one here. The words inf, infinity and nan,
    // which the number grammar knows, have no digits and stay text; a number
    // beyond the double range stays as typed, a text that still reads as
    // its infinity (its canonical text "inf" would read as a word).
    const auto value = number_from_text(text::trim_white_space(without_commas));
    if (!value || !std::isfinite(*value)) {
        return std::nullopt;
    }
    return negate ? -*value : *value;
}

ParsedInput parse_cell_input(std::string_view text, Currency default_currency)
{
    const std::string_view t = text::trim_white_space(text);

    // 1. Nothing, or a formula: stored exactly as typed.
    if (t.empty() || t.front() == '=') {
        return {std::string(text), NumberFormat::general()};
    }
    // 2. A leading apostrophe forces text and is not stored.
    if (t.size() > 1 && t.front() == '\'') {
        return {std::string(t.substr(1)), NumberFormat::text()};
    }
    // 3. Booleans.
    if (text::ascii_iequals(t, "TRUE")) {
        return {"TRUE", NumberFormat::boolean()};
    }
    if (text::ascii_iequals(t, "FALSE")) {
        return {"FALSE", NumberFormat::boolean()};
    }
    // 4 to 8. Percent, currency, ISO date, slash date, time.
    if (auto parsed = read_percent(t)) {
        return *parsed;
    }
    if (auto parsed = read_currency(t, default_currency)) {
        return *parsed;
    }
    if (auto parsed = read_iso_date(t)) {
        return *parsed;
    }
    if (auto parsed = read_slash_date(t)) {
        return *parsed;
    }
    if (auto parsed = read_time(t)) {
        return *parsed;
    }
    // 9 and 10. Numbers, with the number format when digits were grouped.
    if (const auto value = parse_number_text(t)) {
        return number_input(*value, has_digit_grouping_comma(t) ? NumberFormat::number() : NumberFormat::general());
    }
    // 11. Anything else is text, stored as typed.
    return {std::string(text), NumberFormat::text()};
}

} // namespace zellix
