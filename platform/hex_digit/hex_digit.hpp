#pragma once
// Reading one hexadecimal digit, in either case: the escapes of URLs, JSON
// strings and spreadsheet part names, actor ids and change hashes all read
// their digits here.

namespace hex_digit {

// The digit's value 0 to 15, or -1 when c is not a hexadecimal digit.
constexpr int value(char c) noexcept
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

constexpr bool is_digit(char c) noexcept { return value(c) >= 0; }

} // namespace hex_digit
