/*
 * Recognizes UUID text in four spellings: 32 plain hex digits, the 36-character hyphenated form,
 * that form in braces, and that form after "urn:uuid:".
 */
#include "doc/uuid_text.hpp"

#include "hex_digit/hex_digit.hpp"

#include <algorithm>
#include <cstddef>

namespace zellix {
namespace {

bool is_plain(std::string_view text) noexcept
{
    return text.size() == 32 && std::all_of(text.begin(), text.end(), hex_digit::is_digit);
}

// Groups of 8, 4, 4, 4 and 12 digits joined by hyphens.
bool is_hyphenated(std::string_view text) noexcept
{
    if (text.size() != 36) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The hyphens follow the groups of 8, 4, 4 and 4 digits: 8, then 8+1+4 = 13, then 18 and
        // 23.
        const bool hyphen_place = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphen_place ? text[i] != '-' : !hex_digit::is_digit(text[i])) {
            return false;
        }
    }
    return true;
}

} // namespace

bool is_uuid_text(std::string_view text) noexcept
{
    constexpr std::string_view urn_prefix = "urn:uuid:";
    // After the URN prefix only the hyphenated form is accepted, not 32 plain digits.
    if (text.starts_with(urn_prefix)) {
        return is_hyphenated(text.substr(urn_prefix.size()));
    }
    // The braces wrap exactly the 36 hyphenated characters, so 38 in all.
    if (text.size() == 38 && text.front() == '{' && text.back() == '}') {
        return is_hyphenated(text.substr(1, 36));
    }
    return is_hyphenated(text) || is_plain(text);
}

} // namespace zellix
