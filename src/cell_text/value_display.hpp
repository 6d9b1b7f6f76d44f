#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "cell_text/currency.hpp"
#include "cell_text/number_format.hpp"
#include "formula/cell_value.hpp"
#include "formula/fixed_point_text.hpp"

namespace zellix {

// The text a value shows under a number format, as the grid, the clipboard,
// the status line and the exporters show it. Texts, booleans and errors show
// as themselves whatever the format; numbers follow the format's kind.
std::string format_value(const CellValue& value, NumberFormat format);

// The text a cell shows: format_value of its value, except that a typed
// value stored with the text format shows its raw text as typed ("007"
// typed as '007 shows 007, though it counts as 7 in formulas). A formula
// cell always shows its value.
std::string format_cell_value(const CellValue& value, NumberFormat format, std::string_view raw);

// group_digits and format_number_fixed come with formula/fixed_point_text.hpp.

// "$1,234.50", "-£1,234.50", "1.234,50 €", "1,234.50 CHF", "¥1,235".
std::string format_currency(Currency currency, double x);

// x × 100 with exactly two correctly rounded decimals, then "%": "12.50%".
std::string format_percent(double x);

// The serial's date: "2024-01-05" (ISO), "01/05/2024" (US), "05/01/2024"
// (EU), "05 Jan 2024" (Long).
std::string format_date(DateFormat style, double serial);

// The serial's time of day to the minute: "14:05" (H24) or "2:05 PM" (H12).
std::string format_time(TimeFormat style, double serial);

} // namespace zellix
