/*
 * Turns a criterion value such as ">=10" or "apple" into a comparison, tests cell values against
 * it, and joins range and criterion pairs into a mask over positions. The mask holds one verdict
 * for each position that some range stores, plus one verdict, elsewhere, shared by every position
 * that all ranges leave blank, so its size follows the stored cells rather than the ranges' area.
 * sum_where then merges a value range with that mask in one ordered walk, summing and counting the
 * selected numbers.
 */
#include "formula/criteria.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "base/unicode_text.hpp"
#include "formula/evaluator.hpp"
#include "formula/number_text.hpp"
#include "formula/values.hpp"

namespace zellix {

namespace {

// Whether a value's text (value_to_text) is exactly `text`, without building
// the text of texts, blanks, booleans and errors.
bool value_text_is(const CellValue& value, std::string_view text)
{
    switch (value.kind()) {
    case CellValue::Kind::Empty:
        return text.empty();
    case CellValue::Kind::Number:
        return format_number_general(value.as_number()) == text;
    case CellValue::Kind::Text:
        return value.as_text() == text;
    case CellValue::Kind::Boolean:
        return text == (value.as_bool() ? "TRUE" : "FALSE");
    default:
        return error_text(value.as_error()) == text;
    }
}

bool compare_number(Criterion::Kind kind, double v, double x)
{
    switch (kind) {
    case Criterion::Kind::LessEqual:
        return v <= x;
    case Criterion::Kind::GreaterEqual:
        return v >= x;
    case Criterion::Kind::NotEqual:
        return v != x;
    case Criterion::Kind::Less:
        return v < x;
    case Criterion::Kind::Greater:
        return v > x;
    default:
        return v == x;
    }
}

} // namespace

Criterion read_criterion(const CellValue& criterion)
{
    Criterion c;
    if (criterion.is_text()) {
        using Kind = Criterion::Kind;
        // Two-character operators come before their one-character prefixes, so "<=5" reads as
        // LessEqual 5, not as Less with the operand "=5".
        static constexpr std::array<std::pair<std::string_view, Kind>, 6> prefixes{{
            {"<=", Kind::LessEqual},
            {">=", Kind::GreaterEqual},
            {"<>", Kind::NotEqual},
            {"<", Kind::Less},
            {">", Kind::Greater},
            {"=", Kind::Equal},
        }};
        const std::string_view t = text::trim_white_space(criterion.as_text());
        for (const auto& [prefix, kind] : prefixes) {
            if (!t.starts_with(prefix)) {
                continue;
            }
            const std::string_view operand = text::trim_white_space(t.substr(prefix.size()));
            if (const std::optional<double> x = number_from_text(operand)) {
                c.kind = kind;
                c.number = *x;
            } else {
                // Only = and <> keep a text operand; an ordering operator with text, as in ">abc",
                // becomes Never and matches nothing.
                c.kind = kind == Kind::Equal ? Kind::TextEqual : kind == Kind::NotEqual ? Kind::TextDiffer : Kind::Never;
                c.text = operand;
            }
            return c;
        }
    }
    c.kind = Criterion::Kind::Plain;
    if (const std::optional<double> x = value_to_number(criterion)) {
        c.plain_has_number = true;
        c.number = *x;
    }
    c.text = value_to_text(criterion);
    return c;
}

bool criterion_matches(const Criterion& criterion, const CellValue& value)
{
    using Kind = Criterion::Kind;
    switch (criterion.kind) {
    case Kind::TextEqual:
        return value_text_is(value, criterion.text);
    case Kind::TextDiffer:
        return !value_text_is(value, criterion.text);
    case Kind::Never:
        return false;
    case Kind::Plain:
        // When both sides give numbers the numeric verdict is final: criterion 5 against value 6
        // returns false here without comparing texts.
        if (criterion.plain_has_number) {
            if (const std::optional<double> v = value_to_number(value)) {
                return *v == criterion.number;
            }
        }
        // Reached when either side gives no number; the value's text must then equal the
        // criterion's text exactly.
        return value_text_is(value, criterion.text);
    default: {
        // Ordering and numeric (in)equality need a number from the value; without one nothing
        // matches, not even NotEqual.
        const std::optional<double> v = value_to_number(value);
        return v && compare_number(criterion.kind, *v, criterion.number);
    }
    }
}

bool matches_criterion(const CellValue& value, const CellValue& criterion)
{
    // For many values against one criterion, one read_criterion and repeated criterion_matches
    // calls avoid the re-reading done here on each call.
    return criterion_matches(read_criterion(criterion), value);
}

double CriteriaMask::true_count() const
{
    if (!has_positions) {
        return 0;
    }
    double count = static_cast<double>(std::count(matches.begin(), matches.end(), true));
    // Unstored positions up to last_position take the elsewhere verdict: last_position 9, three
    // stored positions and two matches give 2 + 10 - 3 = 9.
    if (elsewhere) {
        count += static_cast<double>(last_position) + 1.0 - static_cast<double>(positions.size());
    }
    return count;
}

CriteriaMask mask_of(std::span<const ArgumentValues> ranges, std::span<const Criterion> criteria)
{
    CriteriaMask mask;
    if (ranges.empty()) {
        return mask;
    }
    mask.has_positions = true;
    mask.last_position = ranges[0].last_position();
    for (std::size_t k = 0; k < ranges.size(); ++k) {
        // The mask covers only positions that every range reaches, so the smallest last_position
        // bounds all reads.
        mask.last_position = std::min(mask.last_position, ranges[k].last_position());
        // elsewhere can stay set only if every criterion matches a blank, since positions that no
        // range stores are blank in all of them.
        mask.elsewhere = mask.elsewhere && criterion_matches(criteria[k], empty_value());
    }
    if (ranges.size() == 1) {
        const ArgumentValues& range = ranges[0];
        for (std::size_t i = 0; i < range.stored_count() && range.stored_position(i) <= mask.last_position; ++i) {
            mask.positions.push_back(range.stored_position(i));
            mask.matches.push_back(criterion_matches(criteria[0], range.stored_value(i)));
        }
        return mask;
    }
    for (const ArgumentValues& range : ranges) {
        for (std::size_t i = 0; i < range.stored_count() && range.stored_position(i) <= mask.last_position; ++i) {
            mask.positions.push_back(range.stored_position(i));
        }
    }
    // The ranges' stored positions overlap, so the union is sorted and deduplicated and each
    // position is judged once.
    std::sort(mask.positions.begin(), mask.positions.end());
    mask.positions.erase(std::unique(mask.positions.begin(), mask.positions.end()), mask.positions.end());
    mask.matches.reserve(mask.positions.size());
    for (const std::uint64_t p : mask.positions) {
        bool all = true;
        for (std::size_t k = 0; k < ranges.size() && all; ++k) {
            // Each range is read through at for p whether or not it stores p; the first failing
            // criterion stops the loop.
            all = criterion_matches(criteria[k], ranges[k].at(p));
        }
        mask.matches.push_back(all);
    }
    return mask;
}

Expected<CriteriaMask, ErrorKind> criteria_mask(EvalContext& ctx, std::span<const Expr> args)
{
    std::vector<ArgumentValues> ranges;
    std::vector<Criterion> criteria;
    // Arguments pair a range with a criterion; an unpaired last argument is ignored.
    for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
        ranges.push_back(argument_values(ctx, args[i]));
        const CellValue criterion = eval_expression(ctx, args[i + 1]);
        // An error criterion aborts the whole mask with that error, after its range has already
        // been evaluated.
        if (criterion.is_error()) {
            return unexpected(criterion.as_error());
        }
        criteria.push_back(read_criterion(criterion));
    }
    return mask_of(ranges, criteria);
}

MaskedSum sum_where(const ArgumentValues& values, const CriteriaMask& mask)
{
    MaskedSum result;
    if (!mask.has_positions) {
        return result;
    }
    const std::uint64_t limit = std::min(values.last_position(), mask.last_position);
    // Walk, in order, every position where the values or the mask hold an
    // entry; every other position is blank in both.
    std::size_t i = 0;
    std::size_t j = 0;
    std::uint64_t walked = 0;
    for (;;) {
        const bool has_value = i < values.stored_count() && values.stored_position(i) <= limit;
        const bool has_mask = j < mask.positions.size() && mask.positions[j] <= limit;
        if (!has_value && !has_mask) {
            break;
        }
        // The smaller of the two cursors' positions comes next, so a position that both hold is
        // visited once.
        const std::uint64_t p = !has_value ? mask.positions[j]
            : !has_mask                    ? values.stored_position(i)
                                           : std::min(values.stored_position(i), mask.positions[j]);
        const CellValue& value = has_value && values.stored_position(i) == p ? values.stored_value(i++) : empty_value();
        // A position the mask does not store takes elsewhere, the verdict shared by all unstored
        // positions.
        const bool selected = has_mask && mask.positions[j] == p ? mask.matches[j++] : mask.elsewhere;
        ++walked;
        if (selected) {
            if (const std::optional<double> x = value_to_number(value)) {
                result.sum += *x;
                result.count += 1;
            }
        }
    }
    // Unwalked positions number limit + 1 - walked: with limit 4 and two walked, three blanks are
    // counted.
    if (mask.elsewhere) {
        // Blanks in both: each adds 0 (which leaves a sum that started at +0
        // unchanged) and counts.
        result.count += static_cast<double>(limit) + 1.0 - static_cast<double>(walked);
    }
    return result;
}

} // namespace zellix
