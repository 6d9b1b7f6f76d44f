#pragma once
// Looking for a function's name in a formula's text without parsing it.

#include <span>
#include <string_view>

namespace zellix {

// Whether `text` holds any of `upper_words` (upper-case ASCII) anywhere,
// ASCII letters compared without case. One pass over the text, whatever the
// number of words.
bool contains_any_word_ignoring_case(std::string_view text, std::span<const std::string_view> upper_words) noexcept;

} // namespace zellix
