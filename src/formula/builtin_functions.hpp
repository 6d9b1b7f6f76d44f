#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <variant>

#include "formula/cell_value.hpp"
#include "formula/eval_context.hpp"
#include "formula/expr.hpp"

// The function library's entry: one table (function_table.cpp) declares
// every built-in function once, with its name, how many arguments a call may
// have and how its arguments are evaluated. The parser looks a call's name up
// there and keeps the entry in the Call node (null for a name the table
// lacks, which evaluates to #NAME?), so a call is never looked up again.
//
// Writing a function
// ------------------
// A function is a free function in the file of its kind (aggregates,
// logical, lookup, math, text, date and time), declared in that file's header
// and given one row of the table. It returns the call's value, never throws
// anything of its own and never reports a failure other than as an error
// value. The table checks the argument count before anything is evaluated: a
// function is only ever called with a count its row allows.
//
// Arguments are evaluated in one of two ways, which the row declares:
//
// - Evaluated: the first `count` arguments (those the call has) are
//   evaluated left to right, each as a single argument, before the function
//   runs, and it receives their values; arguments after them are never
//   evaluated. A bare range among them is #VALUE!. Convert with
//   value_to_number, value_to_text and value_is_true (values.hpp) or the
//   readers of function_arguments.hpp. For functions that need every argument
//   they take, whatever the others hold.
// - Lazy: the function receives the argument expressions and evaluates only
//   those it needs, in its own order (left to right unless it says
//   otherwise): conditionals (IF, IFERROR, CHOOSE ...), functions that stop
//   at the first error, and functions over ranges. Two ways to evaluate one:
//   - A single argument: eval_expression(ctx, arg) (evaluator.hpp).
//   - A range argument: argument_values(ctx, arg) (argument_values.hpp). A
//     Range node stands for every cell of its rectangle in row-major order,
//     any other expression for its one value. Only stored cells are held, so
//     walk the values with ArgumentValues::for_each, which reports each run
//     of blank (Empty) positions as one count: a function over
//     A1:XFD1048576 then costs what the stored cells cost. A function that
//     gives blanks a meaning (COUNTBLANK counts them, AND sees FALSE,
//     TEXTJOIN may join empty pieces) must handle the runs without expanding
//     them; ArgumentValues::at gives the value at one position for
//     functions that align several ranges.
//   - A cell of a table (lookups): range_bounds(arg) gives the rectangle of a
//     Range or CellRef without evaluating it, and evaluate_cell(ctx, col,
//     row) evaluates one cell.
//
// Texts: a function that builds a text must never let it grow past
// max_text_bytes (text_limit.hpp); bounded_text(s) turns a text into its
// value, #VALUE! past the bound. Check the size before building very long
// texts (REPT, TEXTJOIN over large ranges) rather than after.
//
// Deeply nested calls recurse through the functions: keep each function's
// work in its own function ([[gnu::noinline]] where the compiler would merge
// them) so that a level of nesting adds little to the stack.
//
// While a pass moves a long chain of references off the stack, evaluations
// under way return at once with a placeholder error that is then dropped
// (see PassControl): a function needs no code for it, but must keep no state
// of its own between calls.
namespace zellix {

// A function over the values of its evaluated arguments, as many as the
// call has up to the row's count (possibly none).
using EvaluatedFunction = CellValue (*)(std::span<CellValue> values);

// A function that evaluates its argument expressions itself.
using LazyFunction = CellValue (*)(EvalContext& ctx, std::span<const Expr> args);

// The argument counts a call may have; any other count is `error`, and then
// nothing is evaluated.
struct Arity {
    static constexpr std::uint8_t unbounded = UINT8_MAX;

    std::uint8_t min = 0;
    std::uint8_t max = unbounded;
    ErrorKind error = ErrorKind::FormulaError;

    constexpr bool allows(std::size_t count) const noexcept
    {
        return count >= min && (max == unbounded || count <= max);
    }
};

// The most arguments a function may have evaluated before it runs.
inline constexpr std::size_t max_evaluated_arguments = 4;

// Arguments evaluated before the call: the first `count` of them.
struct EvaluatedArguments {
    std::uint8_t count;
    EvaluatedFunction function;
};

// Arguments the function evaluates itself.
struct LazyArguments {
    LazyFunction function;
};

// One row of the function table.
struct BuiltinFunction {
    std::string_view name; // upper case
    Arity arity;
    std::variant<EvaluatedArguments, LazyArguments> arguments;
};

// The entry of the function called `name` (upper-cased), or null when there
// is no such function.
const BuiltinFunction* find_builtin_function(std::string_view name) noexcept;

// Every built-in function, in the table's order.
std::span<const BuiltinFunction> builtin_functions() noexcept;

// The value of a call of `function` with the argument expressions `args`:
// the row's arity error for a count it does not allow, else the function's
// value, its arguments evaluated as the row says.
CellValue call_builtin_function(EvalContext& ctx, const BuiltinFunction& function, std::span<const Expr> args);

// The same for a function known by its upper-cased name; #NAME? for a name
// that is no function's.
CellValue call_builtin_function(EvalContext& ctx, std::string_view name, std::span<const Expr> args);

// The error value of `kind`, as the functions spell it.
inline CellValue error(ErrorKind kind)
{
    return CellValue::error(kind);
}

} // namespace zellix
