#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "cell_text/currency.hpp"
#include "cell_text/number_format.hpp"

namespace zellix {

// What a typed, pasted or imported text becomes: the raw text to store and
// the format the typing implies (general for none).
struct ParsedInput {
    std::string raw;
    NumberFormat format;

    friend bool operator==(const ParsedInput&, const ParsedInput&) = default;
};

// Classifies a cell's input: formula, quoted text, boolean, percent,
// currency, ISO date, slash date, time, grouped number, plain number, or
// text, in that order. Recognised numbers are stored as their canonical raw
// text. The default currency settles the shared symbols "$" and "¥". An
// amount of a currency written with "." groups and "," decimals (EUR's
// "1.234,50 €") is read that way; every other number reads "," as digit
// grouping in threes and "." as the decimal point. A date whose day is past
// its month's length is no date.
ParsedInput parse_cell_input(std::string_view text, Currency default_currency);

// The format parse_cell_input gives a text, without making its raw text;
// a plain decimal ("-12.5", "007") answers at once.
NumberFormat input_format(std::string_view text, Currency default_currency);

// Reads a number as typed: white space around it, "(5)" for -5 and commas
// grouping the whole part in threes ("1,234", "12,345,678.5") are allowed,
// any other comma is not ("2,5", "1,2,3"); the rest must be a plain decimal with at least one
// digit whose value is finite (the words inf, infinity and nan, and 1e400,
// are no numbers here).
std::optional<double> parse_number_text(std::string_view text);

// The text without its commas.
std::string strip_commas(std::string_view text);

} // namespace zellix
