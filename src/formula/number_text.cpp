#include "formula/number_text.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>

#include "base/unicode_text.hpp"

namespace zellix {

namespace {

bool is_digit(char c) noexcept { return c >= '0' && c <= '9'; }

// The decimal exponent of the leading non-zero digit of a mantissa that has
// at least one, saturated far outside the double range. Only its sign is
// needed: it tells an overflow from an underflow.
std::int64_t leading_exponent(std::string_view mantissa, std::string_view exponent) noexcept
{
    constexpr std::int64_t cap = std::int64_t{1} << 40;
    std::int64_t exp = 0;
    bool negative_exp = false;
    std::size_t i = 0;
    if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) {
        negative_exp = exponent[0] == '-';
        i = 1;
    }
    for (; i < exponent.size(); ++i) {
        if (exp < cap) {
            exp = exp * 10 + (exponent[i] - '0');
        }
    }
    if (negative_exp) {
        exp = -exp;
    }
    // Position of the first non-zero digit relative to the decimal point:
    // digits before the point count from 0 upward, digits after from -1 down.
    const std::size_t point = mantissa.find('.');
    const std::size_t int_len = point == std::string_view::npos ? mantissa.size() : point;
    const std::size_t first = mantissa.find_first_not_of("0.");
    const auto int_len_s = static_cast<std::int64_t>(int_len);
    const auto first_s = static_cast<std::int64_t>(first);
    const std::int64_t position = first < int_len ? int_len_s - 1 - first_s : int_len_s - first_s;
    return exp + position;
}

std::optional<double> special_word(std::string_view word, bool negative) noexcept
{
    if (text::ascii_iequals(word, "inf") || text::ascii_iequals(word, "infinity")) {
        const double inf = std::numeric_limits<double>::infinity();
        return negative ? -inf : inf;
    }
    if (text::ascii_iequals(word, "nan")) {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        return negative ? -nan : nan;
    }
    return std::nullopt;
}

// Writes x with exactly `decimals` decimals, correctly rounded, then drops
// trailing zeros and a trailing point. x must be finite.
std::string fixed_trimmed(double x, int decimals)
{
    // The largest double has 309 integer digits; add sign, point, decimals.
    std::array<char, 400> buf{};
    const auto result = std::to_chars(buf.data(), buf.data() + buf.size(), x, std::chars_format::fixed, decimals);
    std::string_view out(buf.data(), static_cast<std::size_t>(result.ptr - buf.data()));
    if (out.find('.') != std::string_view::npos) {
        out = out.substr(0, out.find_last_not_of('0') + 1);
        out = out.substr(0, out.find_last_not_of('.') + 1);
    }
    return std::string(out);
}

// The text of the number units / 10^10, with a leading "-" when negative,
// its decimals without trailing zeros (and no point when there are none).
std::string ten_decimal_text(bool negative, std::uint64_t units)
{
    constexpr std::uint64_t scale = 10'000'000'000;
    std::array<char, 40> buf{};
    char* out = buf.data();
    if (negative) {
        *out++ = '-';
    }
    out = std::to_chars(out, buf.data() + buf.size(), units / scale).ptr;
    std::uint64_t decimals = units % scale;
    if (decimals != 0) {
        int places = 10;
        while (decimals % 10 == 0) {
            decimals /= 10;
            --places;
        }
        *out++ = '.';
        char* const end = out + places;
        for (char* digit = end; digit != out; decimals /= 10) {
            *--digit = static_cast<char>('0' + decimals % 10);
        }
        out = end;
    }
    return std::string(buf.data(), out);
}

// Steps shared by the general and the raw text for a finite number.
std::string finite_number_text(double x)
{
    if (x == 0.0) {
        return "0";
    }
    if (std::trunc(x) == x && std::fabs(x) < 1e15) {
        std::array<char, 24> buf{};
        // |x| < 1e15, so the conversion is exact and in range.
        const auto n = static_cast<std::int64_t>(x);
        const auto result = std::to_chars(buf.data(), buf.data() + buf.size(), n);
        return std::string(buf.data(), result.ptr);
    }
    if (std::fabs(x) < 0x1p19) {
        // x * 10^10 stays below 2^53, so its nearest integer n is exact, and
        // fma gives x * 10^10 - n with a single rounding. When that is
        // below one half, n is the ten-decimal rounding of x (a tie, which
        // needs the exact digits, is left to the fixed path), and n's
        // digits with a point ten places from the right are the text.
        const double n = std::round(x * 1e10);
        if (std::fabs(std::fma(x, 1e10, -n)) < 0.5) {
            return ten_decimal_text(x < 0, static_cast<std::uint64_t>(std::fabs(n)));
        }
    }
    return fixed_trimmed(x, 10);
}

} // namespace

std::optional<double> number_from_text(std::string_view text) noexcept
{
    std::string_view body = text;
    bool negative = false;
    if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
        negative = body[0] == '-';
        body.remove_prefix(1);
    }
    if (body.empty()) {
        return std::nullopt;
    }
    if (!is_digit(body[0]) && body[0] != '.') {
        return special_word(body, negative);
    }

    // Mantissa: digits with at most one point and at least one digit. Its
    // digits as one integer (exact while there are at most 15 of them) and
    // how many follow the point.
    std::size_t i = 0;
    std::size_t digits = 0;
    std::size_t decimals = 0;
    std::uint64_t whole = 0;
    bool seen_point = false;
    for (; i < body.size(); ++i) {
        if (is_digit(body[i])) {
            ++digits;
            decimals += seen_point ? 1 : 0;
            whole = whole * 10 + static_cast<std::uint64_t>(body[i] - '0');
        } else if (body[i] == '.' && !seen_point) {
            seen_point = true;
        } else {
            break;
        }
    }
    if (digits == 0) {
        return std::nullopt;
    }
    const std::string_view mantissa = body.substr(0, i);
    std::string_view exponent;
    if (i < body.size()) {
        if (body[i] != 'e' && body[i] != 'E') {
            return std::nullopt;
        }
        exponent = body.substr(i + 1);
        std::size_t j = 0;
        if (j < exponent.size() && (exponent[j] == '+' || exponent[j] == '-')) {
            ++j;
        }
        if (j == exponent.size()) {
            return std::nullopt;
        }
        for (; j < exponent.size(); ++j) {
            if (!is_digit(exponent[j])) {
                return std::nullopt;
            }
        }
    }

    // The syntax is settled. Short plain decimals, the usual case, need no
    // general conversion.
    if (const std::optional<double> value = exponent.empty() ? short_decimal_value(whole, digits, decimals) : std::nullopt) {
        return negative ? -*value : *value;
    }
    // Otherwise from_chars reads exactly this form (with a leading "-" but
    // no "+"), correctly rounded and without the locale.
    const char* first = negative ? text.data() + (text.size() - body.size() - 1) : body.data();
    const char* last = text.data() + text.size();
    double value = 0.0;
    const auto result = std::from_chars(first, last, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        const bool overflow = leading_exponent(mantissa, exponent) > 0;
        const double magnitude = overflow ? std::numeric_limits<double>::infinity() : 0.0;
        return negative ? -magnitude : magnitude;
    }
    if (result.ec != std::errc{} || result.ptr != last) {
        return std::nullopt;
    }
    return value;
}

std::string format_number_general(double x)
{
    if (std::isnan(x)) {
        return "#NUM!";
    }
    if (std::isinf(x)) {
        return x > 0 ? "\u221E" : "-\u221E";
    }
    return finite_number_text(x);
}

std::string number_to_raw(double x)
{
    if (std::isnan(x)) {
        return "NaN";
    }
    if (std::isinf(x)) {
        return x > 0 ? "inf" : "-inf";
    }
    return finite_number_text(x);
}

} // namespace zellix
