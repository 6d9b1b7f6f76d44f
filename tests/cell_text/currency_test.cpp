/*
 * Checks the currency table: each enum value's position, three-letter code and display symbol, and
 * the lookups back from an index, a code or a symbol. Code lookup folds ASCII case but symbol
 * lookup does not. currency_for_symbol uses a preferred default to settle symbols that several
 * currencies share.
 */
#include "cell_text/currency.hpp"

#include <gtest/gtest.h>

namespace zellix {
namespace {

TEST(CurrencyTable, CodesAndSymbols)
{
    struct Row {
        Currency currency;
        const char* code;
        const char* symbol;
    };
    // Rows are in enum order, so row i must be the currency whose underlying value is i. CAD and
    // AUD share "$" with USD, and CNY shares "¥" with JPY.
    const Row rows[] = {
        {Currency::USD, "USD", "$"},   {Currency::EUR, "EUR", "€"}, {Currency::GBP, "GBP", "£"},
        {Currency::JPY, "JPY", "¥"},   {Currency::CHF, "CHF", "CHF"}, {Currency::CAD, "CAD", "$"},
        {Currency::AUD, "AUD", "$"},   {Currency::CNY, "CNY", "¥"}, {Currency::INR, "INR", "₹"},
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const auto& r = rows[i];
        EXPECT_EQ(static_cast<std::size_t>(r.currency), i);
        EXPECT_EQ(currency_code(r.currency), r.code);
        EXPECT_EQ(currency_symbol(r.currency), r.symbol);
        EXPECT_EQ(currency_from_code(r.code), r.currency);
    }
    EXPECT_EQ(currency_from_index(8), Currency::INR);
    // The nine rows take indices 0 to 8, so 9 is the first index out of range.
    EXPECT_EQ(currency_from_index(9), std::nullopt);
}

TEST(CurrencyTable, CodeLookupFoldsAsciiCaseButDoesNotTrim)
{
    EXPECT_EQ(currency_from_code("usd"), Currency::USD);
    EXPECT_EQ(currency_from_code("Usd"), Currency::USD);
    EXPECT_EQ(currency_from_code(" USD"), std::nullopt);
    EXPECT_EQ(currency_from_code("US"), std::nullopt);
    EXPECT_EQ(currency_from_code("$"), std::nullopt);
}

TEST(CurrencyTable, SymbolLookupIsExact)
{
    // "$" reads as USD and "¥" as JPY, although CAD, AUD and CNY use the same symbols.
    EXPECT_EQ(currency_from_symbol("$"), Currency::USD);
    EXPECT_EQ(currency_from_symbol("€"), Currency::EUR);
    EXPECT_EQ(currency_from_symbol("EUR"), Currency::EUR);
    EXPECT_EQ(currency_from_symbol("£"), Currency::GBP);
    EXPECT_EQ(currency_from_symbol("¥"), Currency::JPY);
    EXPECT_EQ(currency_from_symbol("CHF"), Currency::CHF);
    EXPECT_EQ(currency_from_symbol("₹"), Currency::INR);
    EXPECT_EQ(currency_from_symbol("USD"), std::nullopt);
    EXPECT_EQ(currency_from_symbol("chf"), std::nullopt);
    EXPECT_EQ(currency_from_symbol("$ "), std::nullopt);
}

TEST(CurrencyTable, SharedSymbolsPreferTheDefaultCurrency)
{
    // The default wins only when it uses the given symbol. Otherwise the plain symbol lookup
    // decides: EUR does not use "$", so the result is USD. An unknown symbol returns the default
    // unchanged.
    EXPECT_EQ(currency_for_symbol("$", Currency::CAD), Currency::CAD);
    EXPECT_EQ(currency_for_symbol("$", Currency::AUD), Currency::AUD);
    EXPECT_EQ(currency_for_symbol("$", Currency::EUR), Currency::USD);
    EXPECT_EQ(currency_for_symbol("¥", Currency::CNY), Currency::CNY);
    EXPECT_EQ(currency_for_symbol("¥", Currency::USD), Currency::JPY);
    EXPECT_EQ(currency_for_symbol("£", Currency::INR), Currency::GBP);
    EXPECT_EQ(currency_for_symbol("?", Currency::INR), Currency::INR);
}

} // namespace
} // namespace zellix
