/*
 * Maps each Currency value to its code, display symbol and amount separators through a table
 * indexed by the enum's number. It also parses codes and symbols back into a Currency. When
 * symbols are shared, currency_for_symbol lets a default currency claim its own symbol before the
 * fixed symbol lookup decides.
 */
#include "cell_text/currency.hpp"

#include <array>

#include "base/unicode_text.hpp"

namespace zellix {

namespace {

struct CurrencyInfo {
    std::string_view code;
    std::string_view symbol; // UTF-8, 1 to 3 bytes
    AmountSeparators separators;
};

constexpr AmountSeparators comma_point{',', '.'};
constexpr AmountSeparators point_comma{'.', ','};

// Entries must stay in the enum's numeric order, because info and currency_from_code turn table
// positions into Currency values directly.
constexpr std::array<CurrencyInfo, currency_count> currency_table{{
    {"USD", "$", comma_point},
    {"EUR", "\u20AC", point_comma},
    {"GBP", "\u00A3", comma_point},
    {"JPY", "\u00A5", comma_point},
    {"CHF", "CHF", comma_point},
    {"CAD", "$", comma_point},
    {"AUD", "$", comma_point},
    {"CNY", "\u00A5", comma_point},
    {"INR", "\u20B9", comma_point},
}};

const CurrencyInfo& info(Currency currency) noexcept
{
    const auto index = static_cast<std::size_t>(currency);
    // An enum value outside the table falls back to entry 0 (USD) instead of reading past the
    // array.
    return currency_table[index < currency_count ? index : 0];
}

} // namespace

std::optional<Currency> currency_from_index(std::uint8_t index) noexcept
{
    if (index >= currency_count) {
        return std::nullopt;
    }
    return static_cast<Currency>(index);
}

std::string_view currency_code(Currency currency) noexcept
{
    return info(currency).code;
}

std::string_view currency_symbol(Currency currency) noexcept
{
    return info(currency).symbol;
}

AmountSeparators currency_separators(Currency currency) noexcept
{
    return info(currency).separators;
}

std::optional<Currency> currency_from_code(std::string_view text) noexcept
{
    // Every code in the table is three bytes long, so any other length cannot match and is
    // rejected without scanning.
    if (text.size() != 3) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < currency_count; ++i) {
        if (text::ascii_iequals(text, currency_table[i].code)) {
            return static_cast<Currency>(i);
        }
    }
    return std::nullopt;
}

std::optional<Currency> currency_from_symbol(std::string_view text) noexcept
{
    // Shared symbols name their first currency; EUR and CHF also answer to
    // their codes, which is how they are written after a number.
    if (text == "$") {
        return Currency::USD;
    }
    if (text == "\u20AC" || text == "EUR") {
        return Currency::EUR;
    }
    if (text == "\u00A3") {
        return Currency::GBP;
    }
    if (text == "\u00A5") {
        return Currency::JPY;
    }
    if (text == "CHF") {
        return Currency::CHF;
    }
    if (text == "\u20B9") {
        return Currency::INR;
    }
    return std::nullopt;
}

Currency currency_for_symbol(std::string_view text, Currency default_currency) noexcept
{
    // This check runs first so that a shared symbol resolves to the default that uses it. "¥"
    // gives CNY under CNY but JPY under USD, and "$" gives AUD under AUD.
    if (text == currency_symbol(default_currency)) {
        return default_currency;
    }
    return currency_from_symbol(text).value_or(default_currency);
}

} // namespace zellix
