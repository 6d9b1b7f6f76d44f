#include "recalc/formula_words.hpp"

namespace zellix {

bool contains_word_ignoring_case(std::string_view text, std::string_view upper_word) noexcept
{
    if (text.size() < upper_word.size()) {
        return false;
    }
    for (std::size_t at = 0; at + upper_word.size() <= text.size(); ++at) {
        bool same = true;
        for (std::size_t i = 0; i < upper_word.size() && same; ++i) {
            char c = text[at + i];
            if (c >= 'a' && c <= 'z') {
                c = static_cast<char>(c - 'a' + 'A');
            }
            same = c == upper_word[i];
        }
        if (same) {
            return true;
        }
    }
    return false;
}

} // namespace zellix
