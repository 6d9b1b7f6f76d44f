#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A1 notation of cell addresses: column letters then the 1-based row number.
// Columns and rows are zero-based 32-bit values; nothing here tests the
// grid's bounds, so XFE1 and A2000000 read like any other address.
namespace zellix {

struct A1Address {
    std::uint32_t col = 0;
    std::uint32_t row = 0;
    friend bool operator==(const A1Address&, const A1Address&) = default;
};

// Reads one address such as "B12", "$b$12" or " B012 ": white space trimmed
// at both ends, an optional "$", ASCII letters, an optional "$", then
// digits for a row number of at least 1 that fits 32 bits.
std::optional<A1Address> parse_a1(std::string_view text);

// "C10" for column 2, row 9 (the row number saturates at 4294967295).
std::string format_a1(std::uint32_t col, std::uint32_t row);

// Bijective base-26 letters: 0 "A", 25 "Z", 26 "AA", 16383 "XFD".
std::string column_letters(std::uint32_t col);

// The inverse of column_letters, case-insensitive; nothing for an empty
// text, a character other than an ASCII letter, or a value past 32 bits.
std::optional<std::uint32_t> column_from_letters(std::string_view letters) noexcept;

// Whether every character is an ASCII digit (true for the empty text).
bool is_all_digits(std::string_view text) noexcept;

} // namespace zellix
