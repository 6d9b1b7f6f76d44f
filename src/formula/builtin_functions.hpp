#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "formula/cell_value.hpp"
#include "formula/eval_context.hpp"
#include "formula/expr.hpp"

// The function library's entry: a call is offered to six families in a fixed
// order (aggregates, logical, math, text, lookup, date and time); the first
// that claims the name gives the value, and a name no family claims is #NAME?.
//
// Writing a family
// ----------------
// A family is one free function in its own file, of type FunctionFamily:
// it compares the upper-cased name byte for byte with its own names (a
// NameTable read with named_entry, or a FunctionTable called with
// call_named) and returns std::nullopt for any other name, without
// evaluating anything.
// For a name it claims it returns the call's value; it never throws
// anything of its own and never reports a failure other than as an error
// value.
//
// Arguments arrive unevaluated, so a function evaluates only the arguments it
// needs, in its own order (left to right unless it says otherwise), and
// never those after the ones it uses. Two ways to evaluate one:
//
// - A single argument: eval_expression(ctx, arg) (evaluator.hpp). A bare
//   range gives #VALUE!, which the function treats like any error value.
//   Convert with value_to_number, value_to_text and value_is_true
//   (values.hpp).
// - A range argument: argument_values(ctx, arg) (argument_values.hpp). A
//   Range node stands for every cell of its rectangle in row-major order,
//   any other expression for its one value. Only stored cells are held, so
//   walk the values with ArgumentValues::for_each, which reports each run of
//   blank (Empty) positions as one count: a function over A1:XFD1048576 then
//   costs what the stored cells cost. A function that gives blanks a meaning
//   (COUNTBLANK counts them, AND sees FALSE, TEXTJOIN may join empty pieces)
//   must handle the runs without expanding them; ArgumentValues::at gives the
//   value at one position for functions that align several ranges.
// - A cell of a table (lookups): range_bounds(arg) gives the rectangle of a
//   Range or CellRef without evaluating it, and evaluate_cell(ctx, col, row)
//   evaluates one cell.
//
// Texts: a function that builds a text must never let it grow past
// max_text_bytes (text_limit.hpp); bounded_text(s) turns a text into its
// value, #VALUE! past the bound. Check the size before building very long
// texts (REPT, TEXTJOIN over large ranges) rather than after.
//
// Deeply nested calls recurse through the families: keep each function's
// work in its own function ([[gnu::noinline]] where the compiler would merge
// them) so that a family's dispatch adds little to the stack per level.
//
// While a pass moves a long chain of references off the stack, evaluations
// under way return at once with a placeholder error that is then dropped
// (see PassControl): a family needs no code for it, but must keep no state
// of its own between calls.
namespace zellix {

using FunctionFamily = std::optional<CellValue> (*)(EvalContext& ctx, std::string_view name,
    std::span<const Expr> args);

// The value of a call of a built-in function (name upper-cased).
CellValue call_builtin_function(EvalContext& ctx, std::string_view name, std::span<const Expr> args);

// A family's names, each with what it stands for in the family.
template <typename T, std::size_t N>
using NameTable = std::array<std::pair<std::string_view, T>, N>;

// What `name` stands for in `table`, or null when the table lacks it.
template <typename T, std::size_t N>
constexpr const T* named_entry(const NameTable<T, N>& table, std::string_view name)
{
    for (const auto& [n, entry] : table) {
        if (n == name) {
            return &entry;
        }
    }
    return nullptr;
}

// A family that gives each name its own function. Calls nest through the
// family: the dispatch is one lookup and one call through the table, so a
// level of nesting adds little more than the called function's own frame.
using FunctionCall = CellValue (*)(EvalContext& ctx, std::span<const Expr> args);

template <std::size_t N>
using FunctionTable = NameTable<FunctionCall, N>;

// The value of the call of `name` in `table`, or nothing when the table
// lacks it.
template <std::size_t N>
std::optional<CellValue> call_named(
    const FunctionTable<N>& table, EvalContext& ctx, std::string_view name, std::span<const Expr> args)
{
    if (const FunctionCall* call = named_entry(table, name)) {
        return (*call)(ctx, args);
    }
    return std::nullopt;
}

// The error value of `kind`, as the families spell it.
inline CellValue error(ErrorKind kind)
{
    return CellValue::error(kind);
}

} // namespace zellix
