/*
 * Implements the aggregate spreadsheet functions: SUM, PRODUCT, AVERAGE, MIN, MAX, MEDIAN, the
 * COUNT family and the criteria functions. The public *_function entries are thin wrappers that
 * pick a mode of a shared helper. fold_numbers computes every fold in one pass and returns the one
 * requested. count_values tallies the values produced by argument_values. The IF and IFS forms
 * build a CriteriaMask and then count or sum under it. median_of orders doubles by
 * total_order_key, so NaN and signed zeros sort deterministically.
 */
#include "formula/aggregate_functions.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "formula/builtin_functions.hpp"
#include "formula/criteria.hpp"
#include "formula/evaluator.hpp"

namespace zellix {

namespace {

enum class Fold { Sum, Product, Average, Min, Max };

// SUM, PRODUCT, AVERAGE, MIN and MAX over for_each_number.
[[gnu::noinline]] CellValue fold_numbers(EvalContext& ctx, Fold f, std::span<const Expr> args)
{
    double sum = -0.0; // an empty sum is negative zero
    double product = 1;
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
    double count = 0;
    // Every accumulator is updated for every number whatever the fold; for_each_number reports an
    // error kind, and any error discards them all.
    const std::optional<ErrorKind> failure = for_each_number(ctx, args, [&](double x) {
        sum += x;
        product *= x;
        if (x < low) {
            low = x;
        }
        if (x > high) {
            high = x;
        }
        count += 1;
    });
    if (failure) {
        return error(*failure);
    }
    switch (f) {
    case Fold::Sum:
        return CellValue::number(sum);
    case Fold::Product:
        return CellValue::number(product);
    case Fold::Average:
        // AVERAGE of no numbers is a division-by-zero error, not NaN.
        return count == 0 ? error(ErrorKind::DivZero) : CellValue::number(sum / count);
    case Fold::Min:
        // MIN and MAX of no numbers give 0 rather than the infinite starting bounds.
        return CellValue::number(count == 0 ? 0.0 : low);
    case Fold::Max:
        // Max breaks out to the final return, which also keeps every path returning a value.
        break;
    }
    return CellValue::number(count == 0 ? 0.0 : high);
}

enum class Tally { Numbers, NonBlanks, Blanks };

// COUNT, COUNTA and COUNTBLANK: every argument is evaluated, errors counted
// or passed over, never returned.
[[gnu::noinline]] CellValue count_values(EvalContext& ctx, Tally f, std::span<const Expr> args)
{
    double count = 0;
    for (const Expr& arg : args) {
        const ArgumentValues values = argument_values(ctx, arg);
        switch (f) {
        case Tally::Numbers:
            // Stored values only; an error value is not a number, so COUNT skips it.
            values.for_each_stored([&](const CellValue& v) {
                count += v.is_number() ? 1 : 0;
                return true;
            });
            break;
        case Tally::NonBlanks:
            values.for_each_stored([&](const CellValue& v) {
                // An error is not empty, so COUNTA counts it.
                count += v.is_empty() ? 0 : 1;
                return true;
            });
            break;
        case Tally::Blanks:
            // The second callback receives a count of blank cells all at once, added as a whole
            // instead of one by one.
            values.for_each(
                [&](const CellValue& v) {
                    count += v.is_empty() ? 1 : 0;
                    return true;
                },
                [&](std::uint64_t blanks) {
                    count += static_cast<double>(blanks);
                    return true;
                });
            break;
        }
    }
    return CellValue::number(count);
}

[[gnu::noinline]] CellValue median_value(EvalContext& ctx, std::span<const Expr> args)
{
    // An error in the arguments is returned before any median is taken.
    auto numbers = collect_numbers(ctx, args);
    if (!numbers) {
        return error(numbers.error());
    }
    const std::optional<double> m = median_of(*numbers);
    // MEDIAN of no numbers is a NumError.
    return m ? CellValue::number(*m) : error(ErrorKind::NumError);
}

// What a criteria function makes of the values its criteria select.
enum class Selected { Count, Sum, Average };

CellValue sum_or_average(Selected f, const MaskedSum& total)
{
    if (f == Selected::Sum) {
        return CellValue::number(total.sum);
    }
    // An average over no selected cells is a division-by-zero error.
    return total.count == 0 ? error(ErrorKind::DivZero) : CellValue::number(total.sum / total.count);
}

// SUMIF, COUNTIF and AVERAGEIF: range, criterion, optional sum range. The
// ranges are evaluated before the criterion.
[[gnu::noinline]] CellValue single_criterion(EvalContext& ctx, Selected f, std::span<const Expr> args)
{
    // The range sits in a vector because mask_of takes a list of ranges, one per criterion.
    std::vector<ArgumentValues> range;
    range.push_back(argument_values(ctx, args[0]));
    std::optional<ArgumentValues> sums;
    // COUNTIF never reads a third argument; without a sum range, the criterion range itself is
    // summed.
    if (f != Selected::Count && args.size() >= 3) {
        sums.emplace(argument_values(ctx, args[2]));
    }
    // The criterion is evaluated only after the ranges.
    const std::array<Criterion, 1> criterion{read_criterion(eval_expression(ctx, args[1]))};
    const CriteriaMask mask = mask_of(range, criterion);
    if (f == Selected::Count) {
        return CellValue::number(mask.true_count());
    }
    return sum_or_average(f, sum_where(sums ? *sums : range[0], mask));
}

// SUMIFS and AVERAGEIFS: the sum range, then the pairs.
[[gnu::noinline]] CellValue several_criteria(EvalContext& ctx, Selected f, std::span<const Expr> args)
{
    const ArgumentValues sums = argument_values(ctx, args[0]);
    // The mask fails with the error criteria_mask reports for the pairs after the sum range.
    const auto mask = criteria_mask(ctx, args.subspan(1));
    if (!mask) {
        return error(mask.error());
    }
    return sum_or_average(f, sum_where(sums, *mask));
}

// The total order of doubles as unsigned keys: -NaN, -inf .. -0, +0 .. +inf, +NaN.
std::uint64_t total_order_key(double x)
{
    const auto bits = std::bit_cast<std::uint64_t>(x);
    constexpr std::uint64_t sign = std::uint64_t{1} << 63;
    // A negative number has all its bits flipped, so larger magnitudes sort lower; a positive
    // number gets its sign bit set, so it sorts above every negative. -0.0 becomes 0x7FFF... and
    // +0.0 becomes 0x8000..., so -0 < +0.
    return (bits & sign) != 0 ? ~bits : bits | sign;
}

} // namespace

Expected<std::vector<double>, ErrorKind> collect_numbers(EvalContext& ctx, std::span<const Expr> args)
{
    std::vector<double> numbers;
    // The first error aborts, and any numbers collected so far are dropped.
    if (const std::optional<ErrorKind> failure = for_each_number(ctx, args, [&](double x) { numbers.push_back(x); })) {
        return unexpected(*failure);
    }
    return numbers;
}

// The vector is reordered in place by nth_element.
std::optional<double> median_of(std::vector<double>& numbers)
{
    if (numbers.empty()) {
        return std::nullopt;
    }
    const auto less = [](double a, double b) { return total_order_key(a) < total_order_key(b); };
    const std::size_t mid = numbers.size() / 2;
    // After this call, numbers[mid] holds the element of rank mid, and no earlier element orders
    // above it.
    std::nth_element(numbers.begin(), numbers.begin() + static_cast<std::ptrdiff_t>(mid), numbers.end(), less);
    const double upper = numbers[mid];
    if (numbers.size() % 2 == 1) {
        return upper;
    }
    // For an even count, the lower middle is the largest element of the left half: {4, 1, 3, 2}
    // gives mid 2, upper 3, lower 2 and a median of 2.5.
    const double lower = *std::max_element(numbers.begin(), numbers.begin() + static_cast<std::ptrdiff_t>(mid), less);
    constexpr double half_max = std::numeric_limits<double>::max() / 2;
    // Adding two values near the largest double would overflow, so such values are halved before
    // they are added.
    if (std::fabs(lower) <= half_max && std::fabs(upper) <= half_max) {
        return (lower + upper) * 0.5;
    }
    return lower * 0.5 + upper * 0.5;
}

CellValue sum_function(EvalContext& ctx, std::span<const Expr> args) { return fold_numbers(ctx, Fold::Sum, args); }

CellValue product_function(EvalContext& ctx, std::span<const Expr> args)
{
    return fold_numbers(ctx, Fold::Product, args);
}

CellValue average_function(EvalContext& ctx, std::span<const Expr> args)
{
    return fold_numbers(ctx, Fold::Average, args);
}

CellValue median_function(EvalContext& ctx, std::span<const Expr> args) { return median_value(ctx, args); }

CellValue min_function(EvalContext& ctx, std::span<const Expr> args) { return fold_numbers(ctx, Fold::Min, args); }

CellValue max_function(EvalContext& ctx, std::span<const Expr> args) { return fold_numbers(ctx, Fold::Max, args); }

CellValue count_function(EvalContext& ctx, std::span<const Expr> args)
{
    return count_values(ctx, Tally::Numbers, args);
}

CellValue counta_function(EvalContext& ctx, std::span<const Expr> args)
{
    return count_values(ctx, Tally::NonBlanks, args);
}

CellValue countblank_function(EvalContext& ctx, std::span<const Expr> args)
{
    return count_values(ctx, Tally::Blanks, args);
}

CellValue sumif_function(EvalContext& ctx, std::span<const Expr> args)
{
    return single_criterion(ctx, Selected::Sum, args);
}

CellValue countif_function(EvalContext& ctx, std::span<const Expr> args)
{
    return single_criterion(ctx, Selected::Count, args);
}

CellValue averageif_function(EvalContext& ctx, std::span<const Expr> args)
{
    return single_criterion(ctx, Selected::Average, args);
}

// COUNTIFS has no sum range; all its arguments are criterion pairs.
CellValue countifs_function(EvalContext& ctx, std::span<const Expr> args)
{
    const auto mask = criteria_mask(ctx, args);
    return mask ? CellValue::number(mask->true_count()) : error(mask.error());
}

CellValue sumifs_function(EvalContext& ctx, std::span<const Expr> args)
{
    return several_criteria(ctx, Selected::Sum, args);
}

CellValue averageifs_function(EvalContext& ctx, std::span<const Expr> args)
{
    return several_criteria(ctx, Selected::Average, args);
}

} // namespace zellix
