#include "formula/text_functions.hpp"

#include <array>
#include <utility>

#include "formula/argument_values.hpp"
#include "formula/evaluator.hpp"
#include "formula/format_text.hpp"
#include "formula/function_arguments.hpp"
#include "formula/text_limit.hpp"
#include "formula/text_operations.hpp"
#include "formula/unicode_text.hpp"
#include "formula/values.hpp"

namespace zellix {

namespace {

enum class Text {
    Len, Upper, Lower, Trim, Proper, Left, Right, Mid, Concat, Substitute,
    Replace, Find, Search, Rept, Value, Exact, Char, Code, TextJoin, TextFormat,
};

std::optional<Text> text_named(std::string_view name)
{
    static constexpr std::array<std::pair<std::string_view, Text>, 21> names{{
        {"LEN", Text::Len},
        {"UPPER", Text::Upper},
        {"LOWER", Text::Lower},
        {"TRIM", Text::Trim},
        {"PROPER", Text::Proper},
        {"LEFT", Text::Left},
        {"RIGHT", Text::Right},
        {"MID", Text::Mid},
        {"CONCAT", Text::Concat},
        {"CONCATENATE", Text::Concat},
        {"SUBSTITUTE", Text::Substitute},
        {"REPLACE", Text::Replace},
        {"FIND", Text::Find},
        {"SEARCH", Text::Search},
        {"REPT", Text::Rept},
        {"VALUE", Text::Value},
        {"EXACT", Text::Exact},
        {"CHAR", Text::Char},
        {"CODE", Text::Code},
        {"TEXTJOIN", Text::TextJoin},
        {"TEXT", Text::TextFormat},
    }};
    for (const auto& [n, f] : names) {
        if (n == name) {
            return f;
        }
    }
    return std::nullopt;
}

CellValue error(ErrorKind kind) { return CellValue::error(kind); }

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
CellValue join_values(EvalContext& ctx, std::span<const Expr> args, std::size_t first, TextJoiner& joiner,
                      bool ignore_empty)
{
    for (std::size_t i = first; i < args.size(); ++i) {
        const ArgumentValues values = argument_values(ctx, args[i]);
        std::optional<ErrorKind> failure;
        values.for_each(
            [&](const CellValue& value) {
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
            },
            [&](std::uint64_t blanks) {
                if (!ignore_empty) {
                    joiner.append_empty(blanks);
                }
                return true;
            });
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

} // namespace

std::optional<CellValue> eval_text_function(EvalContext& ctx, std::string_view name, std::span<const Expr> args)
{
    const std::optional<Text> f = text_named(name);
    if (!f) {
        return std::nullopt;
    }
    switch (*f) {
    case Text::Len:
        return CellValue::number(static_cast<double>(text::scalar_count(text_argument(ctx, args, 0))));
    case Text::Upper:
        return unary_text(ctx, args, [](std::string_view s) { return text::to_upper(s); });
    case Text::Lower:
        return unary_text(ctx, args, [](std::string_view s) { return text::to_lower(s); });
    case Text::Trim:
        return unary_text(ctx, args, [](std::string_view s) { return text::trim_white_space(s); });
    case Text::Proper:
        return unary_text(ctx, args, proper_case);
    case Text::Left:
        return left_right_call(ctx, args, true);
    case Text::Right:
        return left_right_call(ctx, args, false);
    case Text::Mid:
        return mid_call(ctx, args);
    case Text::Concat:
        return concat_call(ctx, args);
    case Text::Substitute:
        return substitute_call(ctx, args);
    case Text::Replace:
        return replace_call(ctx, args);
    case Text::Find:
        return find_call(ctx, args, true);
    case Text::Search:
        return find_call(ctx, args, false);
    case Text::Rept:
        return rept_call(ctx, args);
    case Text::Value:
        return number_value(number_from_value_text(text_argument(ctx, args, 0)));
    case Text::Exact:
        return exact_call(ctx, args);
    case Text::Char:
        return char_call(ctx, args);
    case Text::Code:
        return number_value(code_of_first(text_argument(ctx, args, 0)));
    case Text::TextJoin:
        return textjoin_call(ctx, args);
    case Text::TextFormat:
        return text_format_call(ctx, args);
    }
    return std::nullopt;
}

} // namespace zellix
