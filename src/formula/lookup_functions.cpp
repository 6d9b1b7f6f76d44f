#include "formula/lookup_functions.hpp"

#include <cstdint>

#include "formula/argument_values.hpp"
#include "formula/builtin_functions.hpp"
#include "formula/checked_cast.hpp"
#include "formula/evaluator.hpp"
#include "formula/lookup_index.hpp"
#include "formula/values.hpp"

namespace zellix {

namespace {

enum class Lookup { VLookup, HLookup, Index, Match, Choose };

constexpr NameTable<Lookup, 5> lookup_names{{
    {"VLOOKUP", Lookup::VLookup},
    {"HLOOKUP", Lookup::HLookup},
    {"INDEX", Lookup::Index},
    {"MATCH", Lookup::Match},
    {"CHOOSE", Lookup::Choose},
}};

// An argument evaluated, converted and truncated toward zero; nothing when
// it does not convert.
std::optional<std::int64_t> whole_number_argument(EvalContext& ctx, const Expr& arg)
{
    const std::optional<double> x = value_to_number(eval_expression(ctx, arg));
    if (!x) {
        return std::nullopt;
    }
    return saturating_cast<std::int64_t>(*x);
}

// Whether `offset` (at least 0) stays within a span of `extent` + 1 cells.
bool within(std::int64_t offset, std::uint32_t extent)
{
    return static_cast<std::uint64_t>(offset) <= extent;
}

// The first column (vertical) or the first row of a table, as a line to search.
LookupLine first_line(const RangeBounds& table, bool vertical)
{
    return vertical ? LookupLine{true, table.c0, table.r0, table.r1} : LookupLine{false, table.r0, table.c0, table.c1};
}

[[gnu::noinline]] CellValue eval_index(EvalContext& ctx, std::span<const Expr> args)
{
    if (args.empty()) {
        return error(ErrorKind::RefError);
    }
    const std::optional<RangeBounds> table = range_bounds(args[0]);
    if (!table) {
        return error(ErrorKind::RefError);
    }
    const std::int64_t row = args.size() >= 2 ? whole_number_argument(ctx, args[1]).value_or(0) : 0;
    const std::optional<std::int64_t> column = args.size() >= 3 ? whole_number_argument(ctx, args[2]) : std::nullopt;
    std::int64_t row_index = row;
    std::int64_t column_index = 1;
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
    if (!within(column_index - 1, table->c1 - table->c0) || !within(row_index - 1, table->r1 - table->r0)) {
        return error(ErrorKind::RefError);
    }
    return evaluate_cell(ctx, table->c0 + static_cast<std::uint32_t>(column_index - 1),
        table->r0 + static_cast<std::uint32_t>(row_index - 1));
}

[[gnu::noinline]] CellValue eval_match(EvalContext& ctx, std::span<const Expr> args)
{
    if (args.size() < 2) {
        return error(ErrorKind::FormulaError);
    }
    const CellValue key = eval_expression(ctx, args[0]);
    const std::optional<RangeBounds> range = range_bounds(args[1]);
    if (!range) {
        return error(ErrorKind::NotAvailable);
    }
    const LookupLine line = first_line(*range, range->r0 != range->r1);
    const std::int64_t type = args.size() >= 3 ? whole_number_argument(ctx, args[2]).value_or(1) : 1;
    const std::optional<std::uint64_t> found = type == 0 ? ctx.lookups->find_exact(ctx, line, key)
                                                         : ctx.lookups->find_ordered(ctx, line, key, type < 0);
    if (!found) {
        return error(ErrorKind::NotAvailable);
    }
    return CellValue::number(static_cast<double>(*found) + 1);
}

[[gnu::noinline]] CellValue eval_choose(EvalContext& ctx, std::span<const Expr> args)
{
    if (args.empty()) {
        return error(ErrorKind::ValueError);
    }
    const std::optional<std::int64_t> n = whole_number_argument(ctx, args[0]);
    if (!n || *n < 1 || static_cast<std::uint64_t>(*n) > args.size() - 1) {
        return error(ErrorKind::ValueError);
    }
    return eval_expression(ctx, args[static_cast<std::size_t>(*n)]);
}

// VLOOKUP (horizontal false) and HLOOKUP (horizontal true): key, table,
// index, optional approximate flag.
[[gnu::noinline]] CellValue lookup_in_range(EvalContext& ctx, std::span<const Expr> args, bool horizontal)
{
    if (args.size() < 3) {
        return error(ErrorKind::FormulaError);
    }
    const CellValue key = eval_expression(ctx, args[0]);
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
    if (!within(*n - 1, horizontal ? table->r1 - table->r0 : table->c1 - table->c0)) {
        return error(ErrorKind::RefError);
    }
    bool exact = false;
    if (args.size() >= 4) {
        const std::optional<double> flag = value_to_number(eval_expression(ctx, args[3]));
        exact = flag && *flag == 0;
    }
    const LookupLine line = first_line(*table, !horizontal);
    const std::optional<std::uint64_t> found = exact ? ctx.lookups->find_exact(ctx, line, key)
                                                     : ctx.lookups->find_ordered(ctx, line, key, false);
    if (!found) {
        return error(ErrorKind::NotAvailable);
    }
    const auto along = static_cast<std::uint32_t>(*found);
    const auto across = static_cast<std::uint32_t>(*n - 1);
    if (horizontal) {
        return evaluate_cell(ctx, table->c0 + along, table->r0 + across);
    }
    return evaluate_cell(ctx, table->c0 + across, table->r0 + along);
}

// The value of a call the family claims (kept apart from the dispatch so that
// the dispatch's frame stays small when calls nest).
[[gnu::noinline]] CellValue evaluate_lookup(EvalContext& ctx, Lookup f, std::span<const Expr> args)
{
    switch (f) {
    case Lookup::VLookup:
        return lookup_in_range(ctx, args, false);
    case Lookup::HLookup:
        return lookup_in_range(ctx, args, true);
    case Lookup::Index:
        return eval_index(ctx, args);
    case Lookup::Match:
        return eval_match(ctx, args);
    default:
        return eval_choose(ctx, args);
    }
}

} // namespace

std::optional<CellValue> eval_lookup_function(EvalContext& ctx, std::string_view name, std::span<const Expr> args)
{
    const Lookup* f = named_entry(lookup_names, name);
    if (!f) {
        return std::nullopt;
    }
    return evaluate_lookup(ctx, *f, args);
}

} // namespace zellix
