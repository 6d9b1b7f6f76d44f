/*
 * Converts cell addresses between A1 text and zero-based column and row numbers. parse_a1 splits
 * the text into a letter run and a digit run and passes them to column_from_letters and
 * row_number; format_a1 goes the other way through column_letters. Each parse step returns nothing
 * on bad or overflowing input rather than wrapping.
 */
#include "base/a1.hpp"

#include <array>
#include <charconv>
#include <limits>

#include "base/unicode_text.hpp"

namespace zellix {

namespace {

bool is_ascii_letter(char c) noexcept { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A 32-bit row number from a run of digits, leading zeros allowed.
std::optional<std::uint32_t> row_number(std::string_view digits) noexcept
{
    std::uint32_t value = 0;
    for (char c : digits) {
        const auto digit = static_cast<std::uint32_t>(c - '0');
        // Tests value * 10 + digit <= max without overflowing: 429496729 with digit 5 is accepted
        // as 4294967295, while with digit 6 it is rejected.
        if (value > (std::numeric_limits<std::uint32_t>::max() - digit) / 10) {
            return std::nullopt;
        }
        value = value * 10 + digit;
    }
    return value;
}

} // namespace

std::optional<A1Address> parse_a1(std::string_view text)
{
    std::string_view rest = text::trim_white_space(text);
    if (!rest.empty() && rest.front() == '$') {
        rest.remove_prefix(1);
    }
    std::size_t letters = 0;
    while (letters < rest.size() && is_ascii_letter(rest[letters])) {
        ++letters;
    }
    if (letters == 0) {
        return std::nullopt;
    }
    const auto col = column_from_letters(rest.substr(0, letters));
    rest.remove_prefix(letters);
    if (!rest.empty() && rest.front() == '$') {
        rest.remove_prefix(1);
    }
    // Rejects trailing text such as "B12x", and ensures row_number only ever sees the digits 0 to
    // 9.
    if (rest.empty() || !is_all_digits(rest)) {
        return std::nullopt;
    }
    const auto number = row_number(rest);
    // Rows are 1-based in the text, so "A0" fails and "A1" becomes row 0.
    if (!col || !number || *number == 0) {
        return std::nullopt;
    }
    return A1Address{*col, *number - 1};
}

std::string format_a1(std::uint32_t col, std::uint32_t row)
{
    std::string out = column_letters(col);
    // row + 1 would wrap to 0 at the maximum, so that row prints as 4294967295 as well.
    const std::uint32_t number = row == std::numeric_limits<std::uint32_t>::max() ? row : row + 1;
    std::array<char, 10> buf{};
    const auto result = std::to_chars(buf.data(), buf.data() + buf.size(), number);
    out.append(buf.data(), result.ptr);
    return out;
}

std::string column_letters(std::uint32_t col)
{
    // At most seven letters: 26^7 > 2^32.
    std::array<char, 8> letters{};
    std::size_t count = 0;
    std::uint32_t n = col;
    while (true) {
        letters[count++] = static_cast<char>('A' + n % 26);
        if (n <= 25) {
            break;
        }
        // With no zero letter, one is subtracted after dividing. For 16383: 'D', then n = 629
        // gives 'F', then n = 23 gives 'X', read backwards as "XFD".
        n = n / 26 - 1;
    }
    std::string out;
    out.reserve(count);
    while (count > 0) {
        out.push_back(letters[--count]);
    }
    return out;
}

std::optional<std::uint32_t> column_from_letters(std::string_view letters) noexcept
{
    if (letters.empty()) {
        return std::nullopt;
    }
    constexpr std::uint32_t max = std::numeric_limits<std::uint32_t>::max();
    std::uint32_t value = 0;
    for (char c : letters) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
        if (c < 'A' || c > 'Z') {
            return std::nullopt;
        }
        const auto digit = static_cast<std::uint32_t>(c - 'A' + 1);
        // The first test stops value * 26 itself from wrapping.
        if (value > max / 26 || value * 26 > max - digit) {
            return std::nullopt;
        }
        value = value * 26 + digit;
    }
    // A counts as 1, so one is taken off; a non-empty run makes value at least 1.
    return value - 1;
}

bool is_all_digits(std::string_view text) noexcept
{
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

} // namespace zellix
