/*
 * Writes the digits of dates and times, zero-padded to a fixed width, for the date texts in
 * English.
 */
#include "formula/date_text.hpp"

#include <charconv>

namespace zellix {

void append_padded(std::string& out, std::int64_t n, std::size_t width)
{
    // 24 characters hold any 64-bit integer, sign included, so to_chars cannot fail here.
    std::array<char, 24> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), n);
    std::string_view digits(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data()));
    if (!digits.empty() && digits.front() == '-') {
        out += '-';
        digits.remove_prefix(1);
        // The sign takes one of the width's places: -5 to width 4 writes "-" and then "005".
        width = width > 0 ? width - 1 : 0;
    }
    if (digits.size() < width) {
        out.append(width - digits.size(), '0');
    }
    out += digits;
}

} // namespace zellix
