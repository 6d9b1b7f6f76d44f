#pragma once
// Looking for a function's name in a formula's text without parsing it.

#include <string_view>

namespace zellix {

// Whether `text` holds `upper_word` (upper-case ASCII) anywhere, ASCII
// letters compared without case.
bool contains_word_ignoring_case(std::string_view text, std::string_view upper_word) noexcept;

} // namespace zellix
