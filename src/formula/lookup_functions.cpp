/*
 * Implements INDEX, MATCH, CHOOSE, VLOOKUP and HLOOKUP over unevaluated argument expressions.
 * Table arguments are never evaluated: range_bounds reads their corners, and only the one cell a
 * function settles on is evaluated, through evaluate_cell. Searches go through ctx.lookups with
 * find_exact or find_ordered, using a LookupLine that first_line builds from the table's first
 * column or first row. The zero-based position they return is then added to the table's top-left
 * corner.
 */
#include "formula/lookup_functions.hpp"

#include <cstdint>

#include "base/checked_cast.hpp"
#include "formula/argument_values.hpp"
#include "formula/builtin_functions.hpp"
#include "formula/evaluator.hpp"
#include "formula/lookup_index.hpp"
#include "formula/values.hpp"

namespace zellix {

namespace {

// An argument evaluated, converted and truncated toward zero; nothing when
// it does not convert.
std::optional<std::int64_t> whole_number_argument(EvalContext& ctx, const Expr& arg)
{
    const std::optional<double> x = value_to_number(eval_expression(ctx, arg));
    if (!x) {
        return std::nullopt;
    }
    // Truncation toward zero turns 2.9 into 2 and 0.5 into 0, and callers reject 0 as below 1.
    return saturating_cast<std::int64_t>(*x);
}

// Whether `offset` (at least 0) stays within a span of `extent` + 1 cells.
bool within(std::int64_t offset, std::uint32_t extent)
{
    // Every caller checks beforehand that the offset is at least 0, so the cast cannot wrap. For
    // example, offset 2 fits an extent r1 - r0 of 2, which is a table of three rows.
    return static_cast<std::uint64_t>(offset) <= extent;
}

// The first column (vertical) or the first row of a table, as a line to search.
LookupLine first_line(const RangeBounds& table, bool vertical)
{
    // A vertical line keeps column c0 fixed and runs from row r0 to r1; a horizontal line keeps
    // row r0 fixed and runs from column c0 to c1.
    return vertical ? LookupLine{true, table.c0, table.r0, table.r1} : LookupLine{false, table.r0, table.c0, table.c1};
}

} // namespace

CellValue index_function(EvalContext& ctx, std::span<const Expr> args)
{
    const std::optional<RangeBounds> table = range_bounds(args[0]);
    if (!table) {
        return error(ErrorKind::RefError);
    }
    // A row argument that does not convert becomes 0 and so ends in #VALUE!.
    const std::int64_t row = args.size() >= 2 ? whole_number_argument(ctx, args[1]).value_or(0) : 0;
    const std::optional<std::int64_t> column = args.size() >= 3 ? whole_number_argument(ctx, args[2]) : std::nullopt;
    std::int64_t row_index = row;
    std::int64_t column_index = 1;
    // Without a column argument, a table of several rows keeps column 1, so INDEX(B2:D5, 3) reads
    // B4. Over a single row, the number moves along the row instead, so INDEX(A1:E1, 3) reads C1.
    if (column) {
        column_index = *column;
    } else if (table->r0 == table->r1) {
        // Over one row the second argument is the position along it.
        row_index = 1;
        column_index = row;
    }
    if (row_index < 1 || column_index < 1) {
        return error(ErrorKind::ValueError);
    }
    // Offsets are zero-based: column 3 of B2:D5 gives offset 2 against an extent of 2, which is
    // inside, while column 4 gives #REF!.
    if (!within(column_index - 1, table->c1 - table->c0) || !within(row_index - 1, table->r1 - table->r0)) {
        return error(ErrorKind::RefError);
    }
    return evaluate_cell(ctx, table->c0 + static_cast<std::uint32_t>(column_index - 1),
        table->r0 + static_cast<std::uint32_t>(row_index - 1));
}

CellValue match_function(EvalContext& ctx, std::span<const Expr> args)
{
    const CellValue key = eval_expression(ctx, args[0]);
    const std::optional<RangeBounds> range = range_bounds(args[1]);
    if (!range) {
        return error(ErrorKind::NotAvailable);
    }
    // A range of more than one row is searched down its first column; a single-row range is
    // searched along its row.
    const LookupLine line = first_line(*range, range->r0 != range->r1);
    // Match type 0 searches for an exact match. Any positive value, or a type that does not
    // convert, searches an ascending line; a negative value searches a descending line. In both
    // ordered cases the result is the last value that is not past the key.
    const std::int64_t type = args.size() >= 3 ? whole_number_argument(ctx, args[2]).value_or(1) : 1;
    const std::optional<std::uint64_t> found = type == 0 ? ctx.lookups->find_exact(ctx, line, key)
                                                         : ctx.lookups->find_ordered(ctx, line, key, type < 0);
    if (!found) {
        return error(ErrorKind::NotAvailable);
    }
    // The zero-based position becomes MATCH's one-based result, so a match in the third cell gives
    // 3.
    return CellValue::number(static_cast<double>(*found) + 1);
}

CellValue choose_function(EvalContext& ctx, std::span<const Expr> args)
{
    const std::optional<std::int64_t> n = whole_number_argument(ctx, args[0]);
    // The index must lie between 1 and the number of choices, args.size() - 1. In CHOOSE(2, "a",
    // "b"), the index 2 evaluates args[2] and nothing else.
    if (!n || *n < 1 || static_cast<std::uint64_t>(*n) > args.size() - 1) {
        return error(ErrorKind::ValueError);
    }
    return eval_expression(ctx, args[static_cast<std::size_t>(*n)]);
}

namespace {

// VLOOKUP (horizontal false) and HLOOKUP (horizontal true): key, table,
// index, optional approximate flag.
CellValue lookup_in_range(EvalContext& ctx, std::span<const Expr> args, bool horizontal)
{
    const CellValue key = eval_expression(ctx, args[0]);
    // An error key is returned before the table or the index is examined.
    if (key.is_error()) {
        return key;
    }
    const std::optional<RangeBounds> table = range_bounds(args[1]);
    if (!table) {
        return error(ErrorKind::RefError);
    }
    const std::optional<std::int64_t> n = whole_number_argument(ctx, args[2]);
    if (!n || *n < 1) {
        return error(ErrorKind::ValueError);
    }
    // The index counts rows for HLOOKUP and columns for VLOOKUP, and it is checked against the
    // table before any search runs.
    if (!within(*n - 1, horizontal ? table->r1 - table->r0 : table->c1 - table->c0)) {
        return error(ErrorKind::RefError);
    }
    bool exact = false;
    if (args.size() >= 4) {
        // Only a flag that converts to exactly 0 selects an exact search; a flag that does not
        // convert keeps the approximate search.
        const std::optional<double> flag = value_to_number(eval_expression(ctx, args[3]));
        exact = flag && *flag == 0;
    }
    const LookupLine line = first_line(*table, !horizontal);
    const std::optional<std::uint64_t> found = exact ? ctx.lookups->find_exact(ctx, line, key)
                                                     : ctx.lookups->find_ordered(ctx, line, key, false);
    if (!found) {
        return error(ErrorKind::NotAvailable);
    }
    // along is the match offset on the search line, and across is the chosen column or row minus
    // one. VLOOKUP with index 3 over B2:D9 and a match at offset 4 reads D6.
    const auto along = static_cast<std::uint32_t>(*found);
    const auto across = static_cast<std::uint32_t>(*n - 1);
    if (horizontal) {
        return evaluate_cell(ctx, table->c0 + along, table->r0 + across);
    }
    return evaluate_cell(ctx, table->c0 + across, table->r0 + along);
}

} // namespace

CellValue vlookup_function(EvalContext& ctx, std::span<const Expr> args) { return lookup_in_range(ctx, args, false); }

CellValue hlookup_function(EvalContext& ctx, std::span<const Expr> args) { return lookup_in_range(ctx, args, true); }

} // namespace zellix
