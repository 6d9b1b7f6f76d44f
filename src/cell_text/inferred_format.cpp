/*
 * Converts between a cell's NumberFormat and the smaller InferredFormat used for formula results.
 * It also derives the format of a binary operation's result from the formats of its two operands.
 */
#include "cell_text/inferred_format.hpp"

namespace zellix {

InferredFormat to_inferred_format(NumberFormat format) noexcept
{
    switch (format.kind) {
    case NumberFormatKind::Currency:
        return InferredFormat::currency(format.currency_parameter());
    case NumberFormatKind::Percent:
        return InferredFormat::percent();
    case NumberFormatKind::Date:
        return InferredFormat::date(format.date_parameter());
    case NumberFormatKind::Time:
        return InferredFormat::time(format.time_parameter());
    default:
        return InferredFormat::none();
    }
}

NumberFormat from_inferred_format(InferredFormat format) noexcept
{
    switch (format.kind) {
    case InferredFormat::Kind::Currency:
        return NumberFormat{NumberFormatKind::Currency, format.parameter};
    case InferredFormat::Kind::Percent:
        return NumberFormat::percent();
    case InferredFormat::Kind::Date:
        return NumberFormat{NumberFormatKind::Date, format.parameter};
    case InferredFormat::Kind::Time:
        return NumberFormat{NumberFormatKind::Time, format.parameter};
    // None and Mixed have no display format of their own, so they fall through to the none kind.
    case InferredFormat::Kind::None:
    case InferredFormat::Kind::Mixed:
        break;
    }
    return NumberFormat::none();
}

InferredFormat combine_inferred_formats(BinaryOp op, InferredFormat left, InferredFormat right) noexcept
{
    // The one operand that carries a format passes it on; two carry none.
    const auto product = [&] {
        if (left.is_none()) {
            return right;
        }
        if (right.is_none()) {
            return left;
        }
        return InferredFormat::mixed();
    };
    switch (op) {
    case BinaryOp::Add:
        // USD plus USD stays USD; USD plus EUR has two formats and so becomes Mixed.
        return left == right ? left : product();
    case BinaryOp::Sub:
        if (left == right) {
            // Two dates apart is a count of days.
            return left.kind == InferredFormat::Kind::Date ? InferredFormat::none() : left;
        }
        return product();
    case BinaryOp::Mul:
    case BinaryOp::Pow:
        return product();
    case BinaryOp::Div:
        // Two like amounts divided make a plain ratio.
        if (left == right && !left.is_none()) {
            return InferredFormat::none();
        }
        return product();
    case BinaryOp::Concat:
    case BinaryOp::Eq:
    case BinaryOp::Ne:
    case BinaryOp::Lt:
    case BinaryOp::Gt:
    case BinaryOp::Le:
    case BinaryOp::Ge:
        // Concatenation and comparisons give text or truth values, so the result has no format
        // whatever the operands are.
        break;
    }
    return InferredFormat::none();
}

} // namespace zellix
