#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "formula/cell_value.hpp"
#include "formula/eval_context.hpp"
#include "formula/expected.hpp"
#include "formula/expr.hpp"

// Reading single arguments of a call the ways the math, text and date and
// time functions take them. Each reads argument `i` only when the call has
// it, and evaluates it then, once.
namespace zellix {

// The argument's value, or nothing when the call has no argument `i`.
std::optional<CellValue> single_argument(EvalContext& ctx, std::span<const Expr> args, std::size_t i);

// A count, position or other optional number: what the argument converts to
// with value_to_number, or nothing when it is absent or does not convert (an
// error value included, which is never returned).
std::optional<double> number_argument(EvalContext& ctx, std::span<const Expr> args, std::size_t i);

// A number argument with errors passed: an error value stays an error, a
// value that does not convert with value_to_number is #VALUE!. The call must
// have argument `i`.
Expected<double, ErrorKind> number_or_error(EvalContext& ctx, std::span<const Expr> args, std::size_t i);

// A text argument with errors converted: value_to_text of the argument (an
// error becomes its text); the empty text when it is absent.
std::string text_argument(EvalContext& ctx, std::span<const Expr> args, std::size_t i);

// A text argument with errors passed: an error value stays an error, any
// other value becomes its text. The call must have argument `i`.
Expected<std::string, ErrorKind> text_or_error(EvalContext& ctx, std::span<const Expr> args, std::size_t i);

} // namespace zellix
