#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Rewriting the cell references inside a stored formula text, as text and
// without parsing. Only a raw text that starts with "=" is a formula; every
// other text comes back unchanged. String literals, function names and the
// exponent of a number are copied untouched; every other token of the form
// [$]letters[$]digits is a reference and is written back with upper-case
// letters, its "$" marks in place. The two ends of a range ("A1:B5", white
// space allowed around the ":") move by themselves, except that a deleted
// row or column takes from a range only what it covered.
namespace zellix {

// The raw text after inserting a row before the zero-based row `at`:
// references to row `at` and below move down one row (the written row
// number saturates at 4294967295).
std::string rewrite_formula_refs_insert_row(std::string_view raw, std::uint32_t at);

// The raw text after deleting the zero-based row `at`: a reference to that
// row becomes "#REF!" (the whole token, "$" marks included); references
// below it move up one row. A range loses the row: an end on it moves to
// the nearest row the range keeps ("=SUM(A1:A5)" at row 0 becomes
// "=SUM(A1:A4)"), and only a range of that row alone becomes "#REF!" (the
// whole range).
std::string rewrite_formula_refs_delete_row(std::string_view raw, std::uint32_t at);

// The column forms of the two rewrites above.
std::string rewrite_formula_refs_insert_column(std::string_view raw, std::uint32_t at);
std::string rewrite_formula_refs_delete_column(std::string_view raw, std::uint32_t at);

// The raw text moved by the given distance, as a paste or a fill moves it:
// relative columns and rows move, a "$"-marked part stays. A column is held
// at 0 to 4294967295 and a row number at 1 to 4294967295, so a reference
// pushed past the sheet's top-left edge stops there. Row number 0 ("A0") is
// read here and lands on row 1 when it moves. Unchanged when both distances
// are 0.
std::string shift_formula_references(std::string_view raw, std::int64_t column_delta, std::int64_t row_delta);

} // namespace zellix
