#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "formula/cell_value.hpp"
#include "formula/token.hpp"

// Conversions and comparisons of cell values. All are pure and never fail.
namespace zellix {

// "#DIV/0!", "#NAME?", "#REF!", "#VALUE!", "#N/A", "#NUM!", "#CYCLE!", "#ERROR!".
std::string_view error_text(ErrorKind kind) noexcept;

// Empty is "", a number its general text, a boolean "TRUE" or "FALSE", an
// error its error text, a text itself.
std::string value_to_text(const CellValue& value);

// Empty is 0, a boolean 1 or 0, a text its trimmed number text (or none),
// an error none.
std::optional<double> value_to_number(const CellValue& value) noexcept;

// Empty, FALSE, 0, errors, "" and the texts "FALSE" in any ASCII case are
// false; every other value (NaN and other texts included) is true.
bool value_is_true(const CellValue& value) noexcept;

// The value of a stored text that is not a formula: empty, a number, a
// percentage ("12%"), TRUE/FALSE in any case, or the text itself untrimmed.
// Only a text with digits is a number: "inf" and "NaN" stay text.
CellValue literal_value(std::string_view raw);

// The comparison operators Eq to Ge: numerically when both sides read as
// numbers (#VALUE! when either is NaN), else their texts byte by byte. Any
// other operator gives #VALUE!.
CellValue compare_values(BinaryOp op, const CellValue& left, const CellValue& right);

// Equality for SWITCH and exact lookups: numbers when both read as numbers,
// else the texts with ASCII letters compared case-insensitively.
bool values_equal(const CellValue& a, const CellValue& b);

// Ordering for approximate lookups: a <= b as numbers when both read as
// numbers (false for NaN), else their lower-cased texts byte by byte.
bool value_less_or_equal(const CellValue& a, const CellValue& b);

} // namespace zellix
