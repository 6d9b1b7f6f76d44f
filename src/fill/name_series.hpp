#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "fill/fill_series.hpp"

// Fills of month and weekday names.
namespace zellix {

// The four name lists, in the order in which they are tried.
inline constexpr std::array<std::string_view, 12> short_month_names = {
    "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
inline constexpr std::array<std::string_view, 12> long_month_names = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};
inline constexpr std::array<std::string_view, 7> short_day_names = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
inline constexpr std::array<std::string_view, 7> long_day_names = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                                   "Thursday", "Friday", "Saturday"};

// Sources whose texts, trimmed, are all entries of one list (ASCII case
// ignored; the first list that holds them all) continue through the list
// with the step between the first two when every pair keeps it, else one
// by one, wrapping around. Results are written as listed and take the
// formats of the sources in turn. Nothing when no list holds every text.
std::optional<std::vector<FilledCell>> fill_name_series(std::span<const FillSource> sources,
                                                        std::size_t target_count);

} // namespace zellix
