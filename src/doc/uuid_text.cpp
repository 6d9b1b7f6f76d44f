#include "doc/uuid_text.hpp"

#include <algorithm>
#include <cstddef>

namespace zellix {
namespace {

constexpr bool is_hex_digit(char c) noexcept
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool is_plain(std::string_view text) noexcept
{
    return text.size() == 32 && std::all_of(text.begin(), text.end(), is_hex_digit);
}

// Groups of 8, 4, 4, 4 and 12 digits joined by hyphens.
bool is_hyphenated(std::string_view text) noexcept
{
    if (text.size() != 36) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool hyphen_place = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphen_place ? text[i] != '-' : !is_hex_digit(text[i])) {
            return false;
        }
    }
    return true;
}

} // namespace

bool is_uuid_text(std::string_view text) noexcept
{
    constexpr std::string_view urn_prefix = "urn:uuid:";
    if (text.starts_with(urn_prefix)) {
        return is_hyphenated(text.substr(urn_prefix.size()));
    }
    if (text.size() == 38 && text.front() == '{' && text.back() == '}') {
        return is_hyphenated(text.substr(1, 36));
    }
    return is_hyphenated(text) || is_plain(text);
}

} // namespace zellix
