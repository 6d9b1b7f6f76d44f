#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zellix {

// The text of a number under a TEXT format code. A format that holds "y",
// "d", "h" or "mmm" (in any case) is a date format: its year, month, day,
// hour, minute, second and AM/PM tokens show the number as a date serial,
// and every other character is copied lower-cased. Any other format is a
// number format: the count of "0" and "#" after its first "." gives the
// decimals, "," groups the digits (rounding half up), "%" shows a
// percentage and a leading "$" a dollar sign; nothing else of it is shown.
// Nothing when the text would be longer than max_bytes.
std::optional<std::string> format_text(std::string_view format, double x, std::size_t max_bytes);

} // namespace zellix
