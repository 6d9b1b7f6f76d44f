// The table of the 80 built-in functions: each one's name, the argument
// counts a call may have, and whether its arguments are evaluated before it
// runs or by the function itself (see builtin_functions.hpp).

#include <algorithm>
#include <array>
#include <cstdint>

#include "formula/aggregate_functions.hpp"
#include "formula/builtin_functions.hpp"
#include "formula/datetime_functions.hpp"
#include "formula/logical_functions.hpp"
#include "formula/lookup_functions.hpp"
#include "formula/math_functions.hpp"
#include "formula/text_functions.hpp"

namespace zellix {

namespace {

// Argument counts.
constexpr Arity any_count{};

constexpr Arity at_least(std::uint8_t min, ErrorKind error = ErrorKind::FormulaError)
{
    return Arity{min, Arity::unbounded, error};
}

constexpr Arity exactly(std::uint8_t count)
{
    return Arity{count, count, ErrorKind::FormulaError};
}

// How the arguments are evaluated.
constexpr EvaluatedArguments evaluated(std::uint8_t count, EvaluatedFunction function)
{
    return EvaluatedArguments{count, function};
}

constexpr LazyArguments lazy(LazyFunction function)
{
    return LazyArguments{function};
}

constexpr std::array<BuiltinFunction, 80> table{{
    // Aggregates and criteria.
    {"SUM", any_count, lazy(sum_function)},
    {"PRODUCT", any_count, lazy(product_function)},
    {"AVERAGE", any_count, lazy(average_function)},
    {"MEDIAN", any_count, lazy(median_function)},
    {"MIN", any_count, lazy(min_function)},
    {"MAX", any_count, lazy(max_function)},
    {"COUNT", any_count, lazy(count_function)},
    {"COUNTA", any_count, lazy(counta_function)},
    {"COUNTBLANK", any_count, lazy(countblank_function)},
    {"SUMIF", at_least(2), lazy(sumif_function)},
    {"COUNTIF", at_least(2), lazy(countif_function)},
    {"AVERAGEIF", at_least(2), lazy(averageif_function)},
    {"COUNTIFS", any_count, lazy(countifs_function)},
    {"SUMIFS", at_least(1), lazy(sumifs_function)},
    {"AVERAGEIFS", at_least(1), lazy(averageifs_function)},
    // Logical.
    {"IF", at_least(2), lazy(if_function)},
    {"IFS", any_count, lazy(ifs_function)},
    {"IFERROR", at_least(2), lazy(iferror_function)},
    {"IFNA", at_least(2), lazy(ifna_function)},
    {"SWITCH", at_least(1), lazy(switch_function)},
    {"TRUE", any_count, evaluated(0, true_function)},
    {"FALSE", any_count, evaluated(0, false_function)},
    {"XOR", any_count, lazy(xor_function)},
    {"AND", any_count, lazy(and_function)},
    {"OR", any_count, lazy(or_function)},
    {"NOT", exactly(1), evaluated(1, not_function)},
    // Lookup.
    {"VLOOKUP", at_least(3), lazy(vlookup_function)},
    {"HLOOKUP", at_least(3), lazy(hlookup_function)},
    {"INDEX", at_least(1, ErrorKind::RefError), lazy(index_function)},
    {"MATCH", at_least(2), lazy(match_function)},
    {"CHOOSE", at_least(1, ErrorKind::ValueError), lazy(choose_function)},
    // Math.
    {"ABS", at_least(1), evaluated(1, abs_function)},
    {"SQRT", at_least(1), evaluated(1, sqrt_function)},
    {"INT", at_least(1), evaluated(1, floor_function)},
    {"FLOOR", at_least(1), evaluated(1, floor_function)},
    {"SIGN", at_least(1), evaluated(1, sign_function)},
    {"EXP", at_least(1), evaluated(1, exp_function)},
    {"LN", at_least(1), evaluated(1, ln_function)},
    {"LOG10", at_least(1), evaluated(1, log10_function)},
    {"LOG", any_count, lazy(log_function)},
    {"PI", any_count, evaluated(0, pi_function)},
    {"ROUND", at_least(1), lazy(round_function)},
    {"ROUNDDOWN", at_least(1), lazy(rounddown_function)},
    {"TRUNC", at_least(1), lazy(rounddown_function)},
    {"ROUNDUP", at_least(1), lazy(roundup_function)},
    {"MOD", exactly(2), evaluated(2, mod_function)},
    {"POWER", exactly(2), evaluated(2, power_function)},
    {"CEILING", at_least(1), evaluated(1, ceiling_function)},
    // Text.
    {"LEN", any_count, evaluated(1, len_function)},
    {"UPPER", at_least(1), evaluated(1, upper_function)},
    {"LOWER", at_least(1), evaluated(1, lower_function)},
    {"TRIM", at_least(1), evaluated(1, trim_function)},
    {"PROPER", at_least(1), evaluated(1, proper_function)},
    {"LEFT", at_least(1), evaluated(2, left_function)},
    {"RIGHT", at_least(1), evaluated(2, right_function)},
    {"MID", at_least(3), evaluated(3, mid_function)},
    {"CONCAT", any_count, lazy(concat_function)},
    {"CONCATENATE", any_count, lazy(concat_function)},
    {"SUBSTITUTE", at_least(3), evaluated(4, substitute_function)},
    {"REPLACE", at_least(4), evaluated(4, replace_function)},
    {"FIND", at_least(2), evaluated(3, find_function)},
    {"SEARCH", at_least(2), evaluated(3, search_function)},
    {"REPT", any_count, evaluated(2, rept_function)},
    {"VALUE", any_count, evaluated(1, value_function)},
    {"EXACT", at_least(2), evaluated(2, exact_function)},
    {"CHAR", any_count, evaluated(1, char_function)},
    {"CODE", any_count, evaluated(1, code_function)},
    {"TEXTJOIN", at_least(3), lazy(textjoin_function)},
    {"TEXT", at_least(2), lazy(text_function)},
    // Date and time.
    {"DATE", at_least(3), evaluated(3, date_function)},
    {"TIME", at_least(1), evaluated(3, time_function)},
    {"TODAY", any_count, evaluated(0, today_function)},
    {"NOW", any_count, evaluated(0, now_function)},
    {"YEAR", at_least(1), evaluated(1, year_function)},
    {"MONTH", at_least(1), evaluated(1, month_function)},
    {"DAY", at_least(1), evaluated(1, day_function)},
    {"HOUR", at_least(1), evaluated(1, hour_function)},
    {"MINUTE", at_least(1), evaluated(1, minute_function)},
    {"SECOND", at_least(1), evaluated(1, second_function)},
    {"WEEKDAY", any_count, lazy(weekday_function)},
}};

// Names are found through a hash table of row numbers (0 for a free slot,
// else the row's index + 1), open addressing with linear probing. It is
// built at compile time; the table is sparse enough that a lookup mostly
// compares one name. The hash reads the length and three characters of a
// name: the parser looks up every call's name, so it must cost little.
constexpr std::uint32_t name_hash(std::string_view name) noexcept
{
    if (name.empty()) {
        return 0;
    }
    const auto at = [name](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(name[i])); };
    const std::uint32_t key = at(0) | at(name.size() / 2) << 8 | at(name.size() - 1) << 16
        | static_cast<std::uint32_t>(name.size()) << 24;
    // Multiplicative hashing, the product's top byte; this multiplier gives
    // each of the table's names a slot of its own.
    return (key * 0x86b10a8bu) >> 24;
}

constexpr std::size_t slot_count = 256;
constexpr std::size_t slot_mask = slot_count - 1;

constexpr std::array<std::uint8_t, slot_count> slots = [] {
    std::array<std::uint8_t, slot_count> out{};
    for (std::size_t row = 0; row < table.size(); ++row) {
        std::size_t slot = name_hash(table[row].name) & slot_mask;
        while (out[slot] != 0) {
            slot = (slot + 1) & slot_mask;
        }
        out[slot] = static_cast<std::uint8_t>(row + 1);
    }
    return out;
}();

// The most slots a lookup of a name in the table looks at.
constexpr std::size_t longest_probe = [] {
    std::size_t longest = 0;
    for (const BuiltinFunction& row : table) {
        std::size_t slot = name_hash(row.name) & slot_mask;
        std::size_t probes = 1;
        while (&table[slots[slot] - 1] != &row) {
            slot = (slot + 1) & slot_mask;
            ++probes;
        }
        longest = std::max(longest, probes);
    }
    return longest;
}();
static_assert(longest_probe <= 2);

constexpr bool is_upper_case_name(std::string_view name)
{
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_';
    });
}

// Every name is upper case and appears once; every evaluated row fits the
// space its call sets aside for the values.
constexpr bool table_is_sound()
{
    for (std::size_t i = 0; i < table.size(); ++i) {
        const BuiltinFunction& row = table[i];
        for (std::size_t j = 0; j < i; ++j) {
            if (table[j].name == row.name) {
                return false;
            }
        }
        if (!is_upper_case_name(row.name)) {
            return false;
        }
        if (const auto* evaluated = std::get_if<EvaluatedArguments>(&row.arguments);
            evaluated != nullptr && evaluated->count > max_evaluated_arguments) {
            return false;
        }
        if (row.arity.min > row.arity.max) {
            return false;
        }
    }
    return true;
}
static_assert(table_is_sound());

} // namespace

const BuiltinFunction* find_builtin_function(std::string_view name) noexcept
{
    std::size_t slot = name_hash(name) & slot_mask;
    while (const std::uint8_t row = slots[slot]) {
        if (table[row - 1].name == name) {
            return &table[row - 1];
        }
        slot = (slot + 1) & slot_mask;
    }
    return nullptr;
}

std::span<const BuiltinFunction> builtin_functions() noexcept
{
    return table;
}

} // namespace zellix
