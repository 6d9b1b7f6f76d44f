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

enum class Aggregate {
    Sum,
    Product,
    Average,
    Median,
    Min,
    Max,
    Count,
    CountA,
    CountBlank,
    SumIf,
    CountIf,
    AverageIf,
    CountIfs,
    SumIfs,
    AverageIfs,
};

constexpr NameTable<Aggregate, 15> aggregate_names{{
    {"SUM", Aggregate::Sum},
    {"PRODUCT", Aggregate::Product},
    {"AVERAGE", Aggregate::Average},
    {"MEDIAN", Aggregate::Median},
    {"MIN", Aggregate::Min},
    {"MAX", Aggregate::Max},
    {"COUNT", Aggregate::Count},
    {"COUNTA", Aggregate::CountA},
    {"COUNTBLANK", Aggregate::CountBlank},
    {"SUMIF", Aggregate::SumIf},
    {"COUNTIF", Aggregate::CountIf},
    {"AVERAGEIF", Aggregate::AverageIf},
    {"COUNTIFS", Aggregate::CountIfs},
    {"SUMIFS", Aggregate::SumIfs},
    {"AVERAGEIFS", Aggregate::AverageIfs},
}};

// SUM, PRODUCT, AVERAGE, MIN and MAX over for_each_number.
[[gnu::noinline]] CellValue fold_numbers(EvalContext& ctx, Aggregate f, std::span<const Expr> args)
{
    double sum = -0.0; // an empty sum is negative zero
    double product = 1;
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
    double count = 0;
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
    case Aggregate::Sum:
        return CellValue::number(sum);
    case Aggregate::Product:
        return CellValue::number(product);
    case Aggregate::Average:
        return count == 0 ? error(ErrorKind::DivZero) : CellValue::number(sum / count);
    case Aggregate::Min:
        return CellValue::number(count == 0 ? 0.0 : low);
    default:
        return CellValue::number(count == 0 ? 0.0 : high);
    }
}

// COUNT, COUNTA and COUNTBLANK: every argument is evaluated, errors counted
// or passed over, never returned.
[[gnu::noinline]] CellValue count_values(EvalContext& ctx, Aggregate f, std::span<const Expr> args)
{
    double count = 0;
    for (const Expr& arg : args) {
        const ArgumentValues values = argument_values(ctx, arg);
        switch (f) {
        case Aggregate::Count:
            values.for_each_stored([&](const CellValue& v) {
                count += v.is_number() ? 1 : 0;
                return true;
            });
            break;
        case Aggregate::CountA:
            values.for_each_stored([&](const CellValue& v) {
                count += v.is_empty() ? 0 : 1;
                return true;
            });
            break;
        default:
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

[[gnu::noinline]] CellValue median(EvalContext& ctx, std::span<const Expr> args)
{
    auto numbers = collect_numbers(ctx, args);
    if (!numbers) {
        return error(numbers.error());
    }
    const std::optional<double> m = median_of(*numbers);
    return m ? CellValue::number(*m) : error(ErrorKind::NumError);
}

// SUMIF, COUNTIF and AVERAGEIF: range, criterion, optional sum range. The
// ranges are evaluated before the criterion.
[[gnu::noinline]] CellValue single_criterion(EvalContext& ctx, Aggregate f, std::span<const Expr> args)
{
    if (args.size() < 2) {
        return error(ErrorKind::FormulaError);
    }
    std::vector<ArgumentValues> range;
    range.push_back(argument_values(ctx, args[0]));
    std::optional<ArgumentValues> sums;
    if (f != Aggregate::CountIf && args.size() >= 3) {
        sums.emplace(argument_values(ctx, args[2]));
    }
    const std::array<Criterion, 1> criterion{read_criterion(eval_expression(ctx, args[1]))};
    const CriteriaMask mask = mask_of(range, criterion);
    if (f == Aggregate::CountIf) {
        return CellValue::number(mask.true_count());
    }
    const MaskedSum total = sum_where(sums ? *sums : range[0], mask);
    if (f == Aggregate::SumIf) {
        return CellValue::number(total.sum);
    }
    return total.count == 0 ? error(ErrorKind::DivZero) : CellValue::number(total.sum / total.count);
}

// COUNTIFS, SUMIFS and AVERAGEIFS.
[[gnu::noinline]] CellValue several_criteria(EvalContext& ctx, Aggregate f, std::span<const Expr> args)
{
    if (f == Aggregate::CountIfs) {
        const auto mask = criteria_mask(ctx, args);
        return mask ? CellValue::number(mask->true_count()) : error(mask.error());
    }
    if (args.empty()) {
        return error(ErrorKind::FormulaError);
    }
    const ArgumentValues sums = argument_values(ctx, args[0]);
    const auto mask = criteria_mask(ctx, args.subspan(1));
    if (!mask) {
        return error(mask.error());
    }
    const MaskedSum total = sum_where(sums, *mask);
    if (f == Aggregate::SumIfs) {
        return CellValue::number(total.sum);
    }
    return total.count == 0 ? error(ErrorKind::DivZero) : CellValue::number(total.sum / total.count);
}

// The total order of doubles as unsigned keys: -NaN, -inf .. -0, +0 .. +inf, +NaN.
std::uint64_t total_order_key(double x)
{
    const auto bits = std::bit_cast<std::uint64_t>(x);
    constexpr std::uint64_t sign = std::uint64_t{1} << 63;
    return (bits & sign) != 0 ? ~bits : bits | sign;
}

} // namespace

Expected<std::vector<double>, ErrorKind> collect_numbers(EvalContext& ctx, std::span<const Expr> args)
{
    std::vector<double> numbers;
    if (const std::optional<ErrorKind> failure = for_each_number(ctx, args, [&](double x) { numbers.push_back(x); })) {
        return unexpected(*failure);
    }
    return numbers;
}

std::optional<double> median_of(std::vector<double>& numbers)
{
    if (numbers.empty()) {
        return std::nullopt;
    }
    const auto less = [](double a, double b) { return total_order_key(a) < total_order_key(b); };
    const std::size_t mid = numbers.size() / 2;
    std::nth_element(numbers.begin(), numbers.begin() + static_cast<std::ptrdiff_t>(mid), numbers.end(), less);
    const double upper = numbers[mid];
    if (numbers.size() % 2 == 1) {
        return upper;
    }
    const double lower = *std::max_element(numbers.begin(), numbers.begin() + static_cast<std::ptrdiff_t>(mid), less);
    constexpr double half_max = std::numeric_limits<double>::max() / 2;
    if (std::fabs(lower) <= half_max && std::fabs(upper) <= half_max) {
        return (lower + upper) * 0.5;
    }
    return lower * 0.5 + upper * 0.5;
}

namespace {

// The value of a call the family claims (kept apart from the dispatch so that
// the dispatch's frame stays small when calls nest).
[[gnu::noinline]] CellValue evaluate_aggregate(EvalContext& ctx, Aggregate f, std::span<const Expr> args)
{
    switch (f) {
    case Aggregate::Sum:
    case Aggregate::Product:
    case Aggregate::Average:
    case Aggregate::Min:
    case Aggregate::Max:
        return fold_numbers(ctx, f, args);
    case Aggregate::Median:
        return median(ctx, args);
    case Aggregate::Count:
    case Aggregate::CountA:
    case Aggregate::CountBlank:
        return count_values(ctx, f, args);
    case Aggregate::SumIf:
    case Aggregate::CountIf:
    case Aggregate::AverageIf:
        return single_criterion(ctx, f, args);
    default:
        return several_criteria(ctx, f, args);
    }
}

} // namespace

std::optional<CellValue> eval_aggregate_function(EvalContext& ctx, std::string_view name, std::span<const Expr> args)
{
    const Aggregate* f = named_entry(aggregate_names, name);
    if (!f) {
        return std::nullopt;
    }
    return evaluate_aggregate(ctx, *f, args);
}

} // namespace zellix
