#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "fill/fill_series.hpp"

// Date fills: sources that all hold a number under a date format.
namespace zellix {

// Days in a month of the proleptic Gregorian calendar (month 1 to 12).
std::uint32_t days_in_month(std::int64_t year, std::uint32_t month) noexcept;

// Dates on one day of the month, a whole number of months apart (not 0),
// continue by that many months, the day lowered to each month's length;
// other dates continue by days (a single date by one day). Every result
// takes the last source's format. Nothing when a source is not a number
// under a date format.
std::optional<std::vector<FilledCell>> fill_date_series(std::span<const FillSource> sources,
                                                        std::size_t target_count);

} // namespace zellix
