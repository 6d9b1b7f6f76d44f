/*
 * Finds whether any of several upper-case words occurs in a text, ignoring ASCII case, by
 * filtering each position on a bitmask of the words' first letters before comparing the rest.
 */
#include "recalc/formula_words.hpp"

#include <cstdint>

namespace zellix {

namespace {

char upper_ascii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool word_at(std::string_view text, std::size_t at, std::string_view upper_word)
{
    if (text.size() - at < upper_word.size()) {
        return false;
    }
    // Starts at 1 because the caller has already matched the first letter.
    for (std::size_t i = 1; i < upper_word.size(); ++i) {
        if (upper_ascii(text[at + i]) != upper_word[i]) {
            return false;
        }
    }
    return true;
}

} // namespace

bool contains_any_word_ignoring_case(std::string_view text, std::span<const std::string_view> upper_words) noexcept
{
    // The words' first letters as bits, so most positions cost one test
    // (all bits when a word starts with anything else).
    std::uint32_t first_letters = 0;
    bool letters_first = true;
    for (const std::string_view word : upper_words) {
        if (word.empty()) {
            // An empty word occurs in any text, even an empty one.
            return true;
        }
        if (word.front() >= 'A' && word.front() <= 'Z') {
            first_letters |= std::uint32_t{1} << (word.front() - 'A');
        } else {
            letters_first = false;
        }
    }
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = upper_ascii(text[at]);
        // For example, the words DATE and NOW set bits 3 and 13, so a text letter 'x' tests bit 23
        // and is skipped.
        const bool may_start = c >= 'A' && c <= 'Z' ? (first_letters >> (c - 'A') & 1) != 0 : !letters_first;
        if (!may_start) {
            continue;
        }
        for (const std::string_view word : upper_words) {
            if (c == word.front() && word_at(text, at, word)) {
                return true;
            }
        }
    }
    return false;
}

} // namespace zellix
