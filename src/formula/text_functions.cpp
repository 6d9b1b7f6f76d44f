#include "formula/text_functions.hpp"

#include <utility>
#include <variant>

#include "formula/argument_values.hpp"
#include "formula/builtin_functions.hpp"
#include "formula/evaluator.hpp"
#include "formula/format_text.hpp"
#include "formula/function_arguments.hpp"
#include "formula/text_limit.hpp"
#include "formula/text_operations.hpp"
#include "formula/unicode_text.hpp"
#include "formula/values.hpp"

namespace zellix {

namespace {

// A text that may be past the bound, or nothing for one refused before it
// was built: the text's value, or #VALUE!.
CellValue text_value(std::optional<std::string> text)
{
    return text ? bounded_text(std::move(*text)) : error(ErrorKind::ValueError);
}

CellValue number_value(std::optional<double> x) { return x ? CellValue::number(*x) : error(ErrorKind::ValueError); }

// UPPER, LOWER, TRIM and PROPER: one text argument with errors passed.
template <typename Transformation>
CellValue unary_text(EvalContext& ctx, std::span<const Expr> args, Transformation transformation)
{
    if (args.empty()) {
        return error(ErrorKind::FormulaError);
    }
    const auto text = text_or_error(ctx, args, 0);
    if (!text) {
        return error(text.error());
    }
    return bounded_text(std::string(transformation(*text)));
}

// Joins the values of range arguments from `first` on: the first error met
// is the result and ends the evaluation of the arguments; blanks are empty
// pieces, left out when `ignore_empty`.
CellValue join_values(EvalContext& ctx, std::span<const Expr> args, std::size_t first,
                                        TextJoiner& joiner, bool ignore_empty)
{
    std::optional<ErrorKind> failure;
    const auto join = [&](const CellValue& value) {
        if (value.is_error()) {
            failure = value.as_error();
            return false;
        }
        if (value.is_empty()) {
            if (!ignore_empty) {
                joiner.append_empty(1);
            }
        } else if (value.is_text()) {
            joiner.append(value.as_text());
        } else {
            joiner.append(value_to_text(value));
        }
        return true;
    };
    for (std::size_t i = first; i < args.size(); ++i) {
        if (!std::holds_alternative<Expr::Range>(args[i].node)) {
            // One value, the usual CONCATENATE argument: no range to walk.
            join(eval_expression(ctx, args[i]));
        } else {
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
    return text_value(joiner.take());
}

CellValue concat_call(EvalContext& ctx, std::span<const Expr> args)
{
    TextJoiner joiner("", max_text_bytes);
    return join_values(ctx, args, 0, joiner, true);
}

CellValue textjoin_call(EvalContext& ctx, std::span<const Expr> args)
{
    if (args.size() < 3) {
        return error(ErrorKind::FormulaError);
    }
    TextJoiner joiner(text_argument(ctx, args, 0), max_text_bytes);
    const bool ignore_empty = value_is_true(eval_expression(ctx, args[1]));
    return join_values(ctx, args, 2, joiner, ignore_empty);
}

CellValue left_right_call(EvalContext& ctx, std::span<const Expr> args, bool from_start)
{
    if (args.empty()) {
        return error(ErrorKind::FormulaError);
    }
    const std::string text = text_argument(ctx, args, 0);
    return CellValue::text(left_right(text, number_argument(ctx, args, 1), from_start));
}

CellValue mid_call(EvalContext& ctx, std::span<const Expr> args)
{
    if (args.size() < 3) {
        return error(ErrorKind::FormulaError);
    }
    const std::string text = text_argument(ctx, args, 0);
    const std::optional<double> start = number_argument(ctx, args, 1);
    return CellValue::text(eval_mid(text, start, number_argument(ctx, args, 2)));
}

CellValue replace_call(EvalContext& ctx, std::span<const Expr> args)
{
    if (args.size() < 4) {
        return error(ErrorKind::FormulaError);
    }
    const std::string text = text_argument(ctx, args, 0);
    const std::optional<double> start = number_argument(ctx, args, 1);
    const std::optional<double> count = number_argument(ctx, args, 2);
    return bounded_text(eval_replace(text, start, count, text_argument(ctx, args, 3)));
}

CellValue substitute_call(EvalContext& ctx, std::span<const Expr> args)
{
    if (args.size() < 3) {
        return error(ErrorKind::FormulaError);
    }
    const std::string text = text_argument(ctx, args, 0);
    const std::string old_text = text_argument(ctx, args, 1);
    const std::string new_text = text_argument(ctx, args, 2);
    const std::optional<double> instance = number_argument(ctx, args, 3);
    return text_value(eval_substitute(text, old_text, new_text, instance, max_text_bytes));
}

CellValue find_call(EvalContext& ctx, std::span<const Expr> args, bool case_sensitive)
{
    if (args.size() < 2) {
        return error(ErrorKind::FormulaError);
    }
    const std::string needle = text_argument(ctx, args, 0);
    const std::string text = text_argument(ctx, args, 1);
    return number_value(find_text(needle, text, number_argument(ctx, args, 2), case_sensitive));
}

CellValue rept_call(EvalContext& ctx, std::span<const Expr> args)
{
    const std::string text = text_argument(ctx, args, 0);
    return text_value(repeat_text(text, number_argument(ctx, args, 1), max_text_bytes));
}

CellValue exact_call(EvalContext& ctx, std::span<const Expr> args)
{
    if (args.size() < 2) {
        return error(ErrorKind::FormulaError);
    }
    const std::string a = text_argument(ctx, args, 0);
    return CellValue::boolean(a == text_argument(ctx, args, 1));
}

CellValue char_call(EvalContext& ctx, std::span<const Expr> args)
{
    return text_value(char_from_code(number_argument(ctx, args, 0)));
}

CellValue len_call(EvalContext& ctx, std::span<const Expr> args)
{
    return CellValue::number(static_cast<double>(text::scalar_count(text_argument(ctx, args, 0))));
}

CellValue value_call(EvalContext& ctx, std::span<const Expr> args)
{
    return number_value(number_from_value_text(text_argument(ctx, args, 0)));
}

CellValue code_call(EvalContext& ctx, std::span<const Expr> args)
{
    return number_value(code_of_first(text_argument(ctx, args, 0)));
}

// TEXT: a value that converts to a number is formatted; any other keeps its
// own text, and an error is the result.
CellValue text_format_call(EvalContext& ctx, std::span<const Expr> args)
{
    if (args.size() < 2) {
        return error(ErrorKind::FormulaError);
    }
    const CellValue value = eval_expression(ctx, args[0]);
    if (value.is_error()) {
        return value;
    }
    const std::optional<double> x = value_to_number(value);
    if (!x) {
        return bounded_text(value_to_text(value));
    }
    return text_value(format_text(text_argument(ctx, args, 1), *x, max_text_bytes));
}

CellValue upper_call(EvalContext& ctx, std::span<const Expr> args)
{
    return unary_text(ctx, args, [](std::string_view s) { return text::to_upper(s); });
}

CellValue lower_call(EvalContext& ctx, std::span<const Expr> args)
{
    return unary_text(ctx, args, [](std::string_view s) { return text::to_lower(s); });
}

CellValue trim_call(EvalContext& ctx, std::span<const Expr> args)
{
    return unary_text(ctx, args, [](std::string_view s) { return text::trim_white_space(s); });
}

CellValue proper_call(EvalContext& ctx, std::span<const Expr> args) { return unary_text(ctx, args, proper_case); }

CellValue left_call(EvalContext& ctx, std::span<const Expr> args) { return left_right_call(ctx, args, true); }

CellValue right_call(EvalContext& ctx, std::span<const Expr> args) { return left_right_call(ctx, args, false); }

CellValue find_case_call(EvalContext& ctx, std::span<const Expr> args) { return find_call(ctx, args, true); }

CellValue search_call(EvalContext& ctx, std::span<const Expr> args) { return find_call(ctx, args, false); }

constexpr FunctionTable<21> text_calls{{
    {"LEN", len_call},
    {"UPPER", upper_call},
    {"LOWER", lower_call},
    {"TRIM", trim_call},
    {"PROPER", proper_call},
    {"LEFT", left_call},
    {"RIGHT", right_call},
    {"MID", mid_call},
    {"CONCAT", concat_call},
    {"CONCATENATE", concat_call},
    {"SUBSTITUTE", substitute_call},
    {"REPLACE", replace_call},
    {"FIND", find_case_call},
    {"SEARCH", search_call},
    {"REPT", rept_call},
    {"VALUE", value_call},
    {"EXACT", exact_call},
    {"CHAR", char_call},
    {"CODE", code_call},
    {"TEXTJOIN", textjoin_call},
    {"TEXT", text_format_call},
}};

} // namespace

std::optional<CellValue> eval_text_function(EvalContext& ctx, std::string_view name, std::span<const Expr> args)
{
    return call_named(text_calls, ctx, name, args);
}

} // namespace zellix
