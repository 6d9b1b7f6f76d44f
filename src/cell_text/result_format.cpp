/*
 * Infers the number format in which a formula's result is shown when its cell has no format of its
 * own. The parsed expression is walked iteratively: references take their cell's format from the
 * FormatIndex, calls take a format from their function's family, and binary operators join their
 * operands through combine_inferred_formats. leaf_format and infer_function_result_format recurse
 * into each other for nested calls. cell_display_entry prefers an explicit format, then the
 * inferred one, then general, and renders the value with it.
 */
#include "cell_text/result_format.hpp"

#include <array>
#include <variant>

#include "cell_text/value_display.hpp"
#include "formula/parser.hpp"

namespace zellix {

namespace {

enum class FunctionFamily { MergesArguments, GivesDate, GivesTime, Other };

FunctionFamily function_family(std::string_view name) noexcept
{
    // Functions whose result is an amount of the same kind as their arguments.
    static constexpr std::array<std::string_view, 13> merging{
        "SUM", "AVERAGE", "MIN",       "MAX",   "MEDIAN",  "PRODUCT", "ROUND",
        "ROUNDUP", "ROUNDDOWN", "ABS", "FLOOR", "CEILING", "INT",
    };
    // Names are compared exactly, so a name must arrive spelled as in the table; "sum" would fall
    // to Other.
    for (const auto candidate : merging) {
        if (name == candidate) {
            return FunctionFamily::MergesArguments;
        }
    }
    // NOW also gives a date style, not a time style.
    if (name == "DATE" || name == "TODAY" || name == "NOW") {
        return FunctionFamily::GivesDate;
    }
    if (name == "TIME") {
        return FunctionFamily::GivesTime;
    }
    return FunctionFamily::Other;
}

// The format of a node that has no operator operands: a reference, a call,
// a literal or a range on its own.
InferredFormat leaf_format(const Expr& expr, const FormatIndex& formats)
{
    // A referenced cell without a format contributes none.
    if (const auto* ref = std::get_if<Expr::CellRef>(&expr.node)) {
        const auto format = formats.format_at(ref->col, ref->row);
        return format ? to_inferred_format(*format) : InferredFormat::none();
    }
    if (const auto* call = std::get_if<Expr::Call>(&expr.node)) {
        // Calls nest no deeper than the parser allows, so this recursion
        // stays shallow.
        return infer_function_result_format(call->name, call->args, formats);
    }
    return InferredFormat::none();
}

} // namespace

InferredFormat infer_range_format(const Expr::Range& range, const FormatIndex& formats) noexcept
{
    return formats.merged_format_in(range.c0, range.r0, range.c1, range.r1);
}

InferredFormat infer_function_result_format(std::string_view name, const std::vector<Expr>& args,
                                            const FormatIndex& formats)
{
    switch (function_family(name)) {
    case FunctionFamily::MergesArguments: {
        FormatMerge merge;
        for (const Expr& arg : args) {
            // A range is asked of the index directly, because infer_node_format gives none for a
            // bare range; a range nested inside an operator, as in SUM(A1:A3*2), therefore gives
            // none.
            if (const auto* range = std::get_if<Expr::Range>(&arg.node)) {
                merge.add(infer_range_format(*range, formats));
            } else {
                merge.add(infer_node_format(arg, formats));
            }
            // Once the merge is mixed, no further argument can change its result.
            if (merge.is_mixed()) {
                break; // nothing after this can change the result
            }
        }
        return merge.result();
    }
    case FunctionFamily::GivesDate:
        return InferredFormat::date(DateFormat::ISO);
    case FunctionFamily::GivesTime:
        return InferredFormat::time(TimeFormat::H24);
    case FunctionFamily::Other:
        break;
    }
    return InferredFormat::none();
}

InferredFormat infer_node_format(const Expr& expr, const FormatIndex& formats)
{
    // Post-order walk over the operator nodes with explicit stacks: a frame
    // holds a node and how many of its operands are done; each finished
    // node leaves its format on `results`.
    struct Frame {
        const Expr* node;
        int operands_done;
    };
    // Each Frame is updated before any push_back, since pushing may reallocate `pending` and leave
    // the reference `frame` dangling.
    std::vector<Frame> pending{{&expr, 0}};
    std::vector<InferredFormat> results;

    while (!pending.empty()) {
        Frame& frame = pending.back();
        const Expr& node = *frame.node;
        if (const auto* unary = std::get_if<Expr::Unary>(&node.node)) {
            // The first visit pushes the operand. The second pops the frame and leaves the
            // operand's result as the sign's own; a missing operand records none instead.
            if (frame.operands_done == 0 && unary->operand) {
                frame.operands_done = 1;
                pending.push_back({unary->operand.get(), 0});
                continue;
            }
            if (!unary->operand) {
                results.push_back(InferredFormat::none());
            }
            pending.pop_back(); // a sign keeps its operand's format
            continue;
        }
        if (const auto* binary = std::get_if<Expr::Binary>(&node.node)) {
            // Left and right are pushed on two successive visits, and a missing operand records
            // none, so the third visit always finds two results. They are popped right first. In
            // "A1*2", A1's format and the literal's none reach combine_inferred_formats as left
            // and right.
            if (frame.operands_done < 2) {
                const Expr* operand = frame.operands_done == 0 ? binary->left.get() : binary->right.get();
                ++frame.operands_done;
                if (operand) {
                    pending.push_back({operand, 0});
                } else {
                    results.push_back(InferredFormat::none());
                }
                continue;
            }
            const InferredFormat right = results.back();
            results.pop_back();
            const InferredFormat left = results.back();
            results.pop_back();
            results.push_back(combine_inferred_formats(binary->op, left, right));
            pending.pop_back();
            continue;
        }
        results.push_back(leaf_format(node, formats));
        pending.pop_back();
    }
    // A finished walk leaves exactly one result; the empty check is only a guard.
    return results.empty() ? InferredFormat::none() : results.back();
}

NumberFormat infer_formula_result_format(std::string_view formula, const FormatIndex& formats)
{
    // An unparsable formula gives none, which cell_display_entry replaces with general.
    const auto parsed = parse_formula(formula);
    if (!parsed) {
        return NumberFormat::none();
    }
    return from_inferred_format(infer_node_format(*parsed, formats));
}

CellDisplayEntry cell_display_entry(std::uint32_t col, std::uint32_t row, std::string_view raw,
                                    const FormatIndex& formats, const CellValue* value)
{
    NumberFormat format = NumberFormat::general();
    // A cell's explicit format wins even over a formula's inferred one; substr(1) drops the "=".
    if (const auto explicit_format = formats.format_at(col, row)) {
        format = *explicit_format;
    } else if (raw.starts_with('=')) {
        const NumberFormat inferred = infer_formula_result_format(raw.substr(1), formats);
        if (!inferred.is_none()) {
            format = inferred;
        }
    }
    // Without a value, the display text is empty; the raw text is still copied.
    return {std::string(raw), value ? format_cell_value(*value, format, raw) : std::string(), col, row};
}

} // namespace zellix
