#pragma once

#include <span>

#include "formula/cell_value.hpp"
#include "formula/eval_context.hpp"
#include "formula/expr.hpp"

namespace zellix {

// The text functions, as the function table calls them (see
// builtin_functions.hpp). Lengths and positions count characters. A text
// argument "with errors converted" takes an error value as its text; one
// "with errors passed" makes the error the result.
//
// LEN: the length of the text (errors converted); none counts as empty.
CellValue len_function(std::span<CellValue> values);
// UPPER, LOWER, TRIM and PROPER: one text, errors passed.
CellValue upper_function(std::span<CellValue> values);
CellValue lower_function(std::span<CellValue> values);
CellValue trim_function(std::span<CellValue> values);
CellValue proper_function(std::span<CellValue> values);
// LEFT and RIGHT: text (errors converted), optional count.
CellValue left_function(std::span<CellValue> values);
CellValue right_function(std::span<CellValue> values);
// MID: text, start, count.
CellValue mid_function(std::span<CellValue> values);
// CONCAT and CONCATENATE: every value of range arguments; the first error
// is the result and ends the evaluation of the arguments.
CellValue concat_function(EvalContext& ctx, std::span<const Expr> args);
// SUBSTITUTE: text, old, new, optional instance.
CellValue substitute_function(std::span<CellValue> values);
// REPLACE: text, start, count, new.
CellValue replace_function(std::span<CellValue> values);
// FIND (case-sensitive) and SEARCH: needle, text, optional start.
CellValue find_function(std::span<CellValue> values);
CellValue search_function(std::span<CellValue> values);
// REPT: text, optional times.
CellValue rept_function(std::span<CellValue> values);
// VALUE: the number a text reads as, after removing spaces, "$" and ",".
CellValue value_function(std::span<CellValue> values);
// EXACT: two texts equal byte for byte.
CellValue exact_function(std::span<CellValue> values);
// CHAR: the character of a code point; CODE: the code point of the first
// character.
CellValue char_function(std::span<CellValue> values);
CellValue code_function(std::span<CellValue> values);
// TEXTJOIN: delimiter, ignore_empty, then range arguments.
CellValue textjoin_function(EvalContext& ctx, std::span<const Expr> args);
// TEXT: value, format; the format is evaluated only for a value that
// converts to a number.
CellValue text_function(EvalContext& ctx, std::span<const Expr> args);

} // namespace zellix
