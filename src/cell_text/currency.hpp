#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace zellix {

// The nine currencies a workbook can use, numbered in their fixed order.
enum class Currency : std::uint8_t {
    USD = 0,
    EUR = 1,
    GBP = 2,
    JPY = 3,
    CHF = 4,
    CAD = 5,
    AUD = 6,
    CNY = 7,
    INR = 8,
};

inline constexpr std::size_t currency_count = 9;

// The currency with this index, or none when the index is out of range.
std::optional<Currency> currency_from_index(std::uint8_t index) noexcept;

// The three-letter code ("USD") and the display symbol ("$", "€", "CHF").
std::string_view currency_code(Currency currency) noexcept;
std::string_view currency_symbol(Currency currency) noexcept;

// How a currency's amounts are written: the character between groups of
// three digits and the one before the decimals. EUR writes "1.234,50"; every
// other currency "1,234.50".
struct AmountSeparators {
    char group;
    char decimal;
};
AmountSeparators currency_separators(Currency currency) noexcept;

// The currency whose code equals the text after ASCII upper-casing; no
// trimming ("usd" is USD, " USD" is none).
std::optional<Currency> currency_from_code(std::string_view text) noexcept;

// The currency a whole text names as a symbol: "$" USD, "€" or "EUR" EUR,
// "£" GBP, "¥" JPY, "CHF" CHF, "₹" INR; anything else none.
std::optional<Currency> currency_from_symbol(std::string_view text) noexcept;

// The currency a typed symbol stands for under a default currency: the
// default when the symbol is the default's own (so "$" is CAD under CAD),
// else the symbol's currency, else the default.
Currency currency_for_symbol(std::string_view text, Currency default_currency) noexcept;

} // namespace zellix
