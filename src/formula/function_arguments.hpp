#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "base/expected.hpp"
#include "formula/cell_value.hpp"
#include "formula/eval_context.hpp"
#include "formula/expr.hpp"

// Reading single arguments of a call the ways the math, text and date and
// time functions take them: from the values of evaluated arguments, or, for
// a lazy function, from argument `i` of the call, evaluated when the call
// has it, once.
namespace zellix {

// A count, position or other optional number: what value `i` converts to
// with value_to_number, or nothing when there are fewer values or it does
// not convert (an error value included, which is never returned).
std::optional<double> number_at(std::span<const CellValue> values, std::size_t i) noexcept;

// A number argument with errors passed: an error value stays an error, a
// value that does not convert with value_to_number is #VALUE!.
Expected<double, ErrorKind> number_or_error(const CellValue& value);

// A text argument with errors converted: value_to_text of value `i` (an
// error becomes its text, a text is moved out); the empty text when there
// are fewer values.
std::string text_at(std::span<CellValue> values, std::size_t i);

// A text argument with errors passed: an error value stays an error, any
// other value becomes its text (a text is moved out).
Expected<std::string, ErrorKind> text_or_error(CellValue& value);

// number_at, number_or_error and text_at for argument `i` of a lazy call.
// number_or_error needs the call to have argument `i`; number_or_zero reads
// an absent argument as 0.
std::optional<double> number_argument(EvalContext& ctx, std::span<const Expr> args, std::size_t i);
Expected<double, ErrorKind> number_or_error(EvalContext& ctx, std::span<const Expr> args, std::size_t i);
Expected<double, ErrorKind> number_or_zero(EvalContext& ctx, std::span<const Expr> args, std::size_t i);
std::string text_argument(EvalContext& ctx, std::span<const Expr> args, std::size_t i);

} // namespace zellix
