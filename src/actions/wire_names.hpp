#pragma once

#include "actions/locale.hpp"
#include "actions/wire_schema.hpp"

#include <array>
#include <cstddef>
#include <string_view>

// The names the wire form uses for variants and enumeration values, in
// declared order. Reader messages list them in this order. The enumeration
// names are the same texts as the number formats' codes and style names.
namespace zellix {

// The variant names come from the variants' schemas.
inline constexpr auto action_variant_names = wire::variant_names<ZellixAction>;
inline constexpr auto operation_variant_names = wire::variant_names<ZellixOperation>;

inline constexpr std::array<std::string_view, 9> currency_names{
    "USD", "EUR", "GBP", "JPY", "CHF", "CAD", "AUD", "CNY", "INR"};
inline constexpr std::array<std::string_view, 4> date_format_names{"ISO", "US", "EU", "Long"};
inline constexpr std::array<std::string_view, 2> time_format_names{"H24", "H12"};
inline constexpr std::array<std::string_view, 2> measurement_names{"Metric", "Imperial"};

static_assert(currency_names.size() == currency_count);
static_assert(date_format_names.size() == date_format_count);
static_assert(time_format_names.size() == time_format_count);

// The value names of each enumeration, for code that handles them alike.
template <typename Enum>
struct EnumNames;
template <>
struct EnumNames<Currency> {
    static constexpr const auto& names = currency_names;
};
template <>
struct EnumNames<DateFormat> {
    static constexpr const auto& names = date_format_names;
};
template <>
struct EnumNames<TimeFormat> {
    static constexpr const auto& names = time_format_names;
};
template <>
struct EnumNames<Measurement> {
    static constexpr const auto& names = measurement_names;
};

} // namespace zellix
