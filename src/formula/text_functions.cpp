/*
 * The spreadsheet text functions as the function table calls them. Most take argument values that
 * are already evaluated, read texts and numbers from them with text_at and number_at, pass them to
 * the text operations and wrap the result as a cell value. CONCAT, TEXTJOIN and TEXT take
 * unevaluated expressions instead, so they decide when each argument is evaluated and how far.
 * CONCAT and TEXTJOIN share join_values, which feeds a TextJoiner bounded by max_text_bytes.
 * Results that can outgrow their inputs go through bounded_text or text_value, so a text past the
 * bound becomes #VALUE!.
 */
#include "formula/text_functions.hpp"

#include <utility>
#include <variant>

#include "base/unicode_text.hpp"
#include "formula/argument_values.hpp"
#include "formula/builtin_functions.hpp"
#include "formula/evaluator.hpp"
#include "formula/format_text.hpp"
#include "formula/function_arguments.hpp"
#include "formula/text_limit.hpp"
#include "formula/text_operations.hpp"
#include "formula/values.hpp"

namespace zellix {

namespace {

// A text that may be past the bound, or nothing for one refused before it
// was built: the text's value, or #VALUE!.
CellValue text_value(std::optional<std::string> text)
{
    // Nothing means the operation already refused to build a text past its own bound. A text that
    // was built is still checked against max_text_bytes by bounded_text.
    return text ? bounded_text(std::move(*text)) : error(ErrorKind::ValueError);
}

// Nothing from the operation becomes #VALUE!: no match in FIND, no number in VALUE, or the empty
// text in CODE.
CellValue number_value(std::optional<double> x) { return x ? CellValue::number(*x) : error(ErrorKind::ValueError); }

// UPPER, LOWER, TRIM and PROPER: one text argument with errors passed.
template <typename Transformation>
CellValue unary_text(std::span<CellValue> values, Transformation transformation)
{
    // An argument that gives no text makes its error kind the result, so the transformation only
    // ever sees text.
    const auto text = text_or_error(values[0]);
    if (!text) {
        return error(text.error());
    }
    // The result is checked against the bound because case mapping can make a text longer than its
    // input.
    return bounded_text(std::string(transformation(*text)));
}

// Joins the values of range arguments from `first` on: the first error met
// is the result and ends the evaluation of the arguments; blanks are empty
// pieces, left out when `ignore_empty`.
CellValue join_values(EvalContext& ctx, std::span<const Expr> args, std::size_t first, TextJoiner& joiner,
    bool ignore_empty)
{
    // The join callback sets this on the first error. It is checked after each argument, so no
    // argument after the failing one is evaluated.
    std::optional<ErrorKind> failure;
    const auto join = [&](const CellValue& value) {
        if (value.is_error()) {
            failure = value.as_error();
            // The false result goes to the range walk in for_each. For a single value it is
            // unused, and the failure check after the argument ends the join.
            return false;
        }
        // A blank still counts as a piece so TEXTJOIN places its delimiter. For example, with ","
        // and ignore_empty false, the values a, blank, b give "a,,b".
        if (value.is_empty()) {
            if (!ignore_empty) {
                joiner.append_empty(1);
            }
        } else if (value.is_text()) {
            joiner.append(value.as_text());
        } else {
            // Numbers and booleans are joined as their display text.
            joiner.append(value_to_text(value));
        }
        return true;
    };
    for (std::size_t i = first; i < args.size(); ++i) {
        // Only Range nodes are walked. Any other expression is evaluated once, to one value.
        if (!std::holds_alternative<Expr::Range>(args[i].node)) {
            // One value, the usual CONCATENATE argument: no range to walk.
            join(eval_expression(ctx, args[i]));
        } else {
            // Runs of blank cells arrive as a count, so a large empty range adds its delimiters in
            // one step rather than one cell at a time.
            argument_values(ctx, args[i]).for_each(join, [&](std::uint64_t blanks) {
                if (!ignore_empty) {
                    joiner.append_empty(blanks);
                }
                return true;
            });
        }
        if (failure) {
            return error(*failure);
        }
    }
    // A joiner that passed the bound gives nothing here, which becomes #VALUE!.
    return text_value(joiner.take());
}

// LEFT and RIGHT differ only in from_start. The result is a slice of the text, so it is not
// checked against the bound.
CellValue left_right_call(std::span<CellValue> values, bool from_start)
{
    const std::string text = text_at(values, 0);
    return CellValue::text(left_right(text, number_at(values, 1), from_start));
}

// FIND and SEARCH differ only in case sensitivity. No match, or a start beyond the text, yields
// #VALUE!.
CellValue find_call(std::span<CellValue> values, bool case_sensitive)
{
    const std::string needle = text_at(values, 0);
    const std::string text = text_at(values, 1);
    return number_value(find_text(needle, text, number_at(values, 2), case_sensitive));
}

} // namespace

CellValue len_function(std::span<CellValue> values)
{
    // This counts scalar values rather than bytes, so "é" counts 1 although it takes two UTF-8
    // bytes.
    return CellValue::number(static_cast<double>(text::scalar_count(text_at(values, 0))));
}

CellValue upper_function(std::span<CellValue> values)
{
    return unary_text(values, [](std::string_view s) { return text::to_upper(s); });
}

CellValue lower_function(std::span<CellValue> values)
{
    return unary_text(values, [](std::string_view s) { return text::to_lower(s); });
}

CellValue trim_function(std::span<CellValue> values)
{
    return unary_text(values, [](std::string_view s) { return text::trim_white_space(s); });
}

CellValue proper_function(std::span<CellValue> values) { return unary_text(values, proper_case); }

CellValue left_function(std::span<CellValue> values) { return left_right_call(values, true); }

CellValue right_function(std::span<CellValue> values) { return left_right_call(values, false); }

CellValue mid_function(std::span<CellValue> values)
{
    const std::string text = text_at(values, 0);
    // The result is a slice of the text, so it needs no bound.
    return CellValue::text(eval_mid(text, number_at(values, 1), number_at(values, 2)));
}

CellValue concat_function(EvalContext& ctx, std::span<const Expr> args)
{
    // With an empty delimiter the pieces are simply concatenated, and blanks add nothing whether
    // or not they are ignored.
    TextJoiner joiner("", max_text_bytes);
    return join_values(ctx, args, 0, joiner, true);
}

CellValue substitute_function(std::span<CellValue> values)
{
    const std::string text = text_at(values, 0);
    const std::string old_text = text_at(values, 1);
    const std::string new_text = text_at(values, 2);
    // The instance (argument 3) is optional. The bound is applied while the text is built, so an
    // oversized result is never allocated.
    return text_value(eval_substitute(text, old_text, new_text, number_at(values, 3), max_text_bytes));
}

CellValue replace_function(std::span<CellValue> values)
{
    const std::string text = text_at(values, 0);
    // The replacement can lengthen the text, so the result is checked against the bound.
    return bounded_text(eval_replace(text, number_at(values, 1), number_at(values, 2), text_at(values, 3)));
}

CellValue find_function(std::span<CellValue> values) { return find_call(values, true); }

CellValue search_function(std::span<CellValue> values) { return find_call(values, false); }

CellValue rept_function(std::span<CellValue> values)
{
    const std::string text = text_at(values, 0);
    // repeat_text refuses a result past the bound before building it.
    return text_value(repeat_text(text, number_at(values, 1), max_text_bytes));
}

CellValue value_function(std::span<CellValue> values)
{
    return number_value(number_from_value_text(text_at(values, 0)));
}

CellValue exact_function(std::span<CellValue> values)
{
    const std::string a = text_at(values, 0);
    // Comparison is byte for byte, so "a" and "A" differ.
    return CellValue::boolean(a == text_at(values, 1));
}

CellValue char_function(std::span<CellValue> values) { return text_value(char_from_code(number_at(values, 0))); }

CellValue code_function(std::span<CellValue> values) { return number_value(code_of_first(text_at(values, 0))); }

CellValue textjoin_function(EvalContext& ctx, std::span<const Expr> args)
{
    // The delimiter and ignore_empty are evaluated before any value. join_values starts at index
    // 2, so neither of them is joined.
    TextJoiner joiner(text_argument(ctx, args, 0), max_text_bytes);
    const bool ignore_empty = value_is_true(eval_expression(ctx, args[1]));
    return join_values(ctx, args, 2, joiner, ignore_empty);
}

// A value that converts to a number is formatted; any other keeps its own
// text, and an error is the result.
CellValue text_function(EvalContext& ctx, std::span<const Expr> args)
{
    // An error is returned before the format argument is evaluated.
    const CellValue value = eval_expression(ctx, args[0]);
    if (value.is_error()) {
        return value;
    }
    const std::optional<double> x = value_to_number(value);
    if (!x) {
        // A value that reads as no number is returned as its own text, and the format argument is
        // never evaluated.
        return bounded_text(value_to_text(value));
    }
    return text_value(format_text(text_argument(ctx, args, 1), *x, max_text_bytes));
}

} // namespace zellix
