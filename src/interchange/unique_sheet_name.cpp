#include "interchange/unique_sheet_name.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>

#include "base/unicode_text.hpp"

namespace zellix {

std::string take_unique_sheet_name(const std::string& name, std::size_t max_characters,
                                   std::unordered_set<std::string>& taken_lower_case)
{
    if (taken_lower_case.insert(text::to_lower(name)).second) {
        return name;
    }
    const std::size_t name_characters = text::scalar_count(name);
    // Each number is tried once and every name takes one, so the search ends
    // long before the counter could overflow.
    for (std::uint64_t n = 2;; ++n) {
        std::array<char, 24> digits{};
        char* end = std::to_chars(digits.data(), digits.data() + digits.size(), n).ptr;
        const std::string suffix = " (" + std::string(digits.data(), end) + ")";
        const std::size_t kept =
            suffix.size() >= max_characters ? 0 : std::min(name_characters, max_characters - suffix.size());
        std::string candidate = text::slice_scalars(name, 0, kept) + suffix;
        if (taken_lower_case.insert(text::to_lower(candidate)).second) {
            return candidate;
        }
    }
}

} // namespace zellix
