#pragma once

#include "cell_text/currency.hpp"
#include "cell_text/number_format.hpp"

#include <cstdint>
#include <string_view>

namespace zellix {

// Units of measure; nothing depends on it yet, but a setting without it is
// not a valid Locale.
enum class Measurement : std::uint8_t { Metric, Imperial };

// The user's regional settings (`Currency`, `DateFormat` and `TimeFormat`
// are the number formats' own). Every field is required; the default is the
// first value of each.
struct Locale {
    Currency currency = Currency::USD;
    DateFormat date_format = DateFormat::ISO;
    TimeFormat time_format = TimeFormat::H24;
    Measurement measurement = Measurement::Metric;

    bool operator==(const Locale&) const = default;
};

// "Metric" or "Imperial".
std::string_view measurement_name(Measurement value) noexcept;

} // namespace zellix
