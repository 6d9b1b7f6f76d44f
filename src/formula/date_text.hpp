#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The pieces that dates and times are written with, in English.
namespace zellix {

inline constexpr std::array<std::string_view, 12> month_names{
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December",
};

inline constexpr std::array<std::string_view, 12> short_month_names{
    "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec",
};

// A whole number zero-padded to `width` characters, a minus sign counting
// as one of them: 5 to width 4 is "0005", -5 is "-005".
void append_padded(std::string& out, std::int64_t n, std::size_t width);

} // namespace zellix
