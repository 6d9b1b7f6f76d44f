#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// How texts are made comparable for search: a query and an entry's text
// match when their normalised forms do.
namespace varo_ui::search::provider {

// Case-folded (so "Straße" and "STRASSE" agree), compatibility-decomposed
// (full-width digits, ligatures) and stripped of accents and other
// non-spacing marks ("Café" reads "cafe"). Invalid UTF-8 reads as U+FFFD.
std::string normalize_search_text(std::string_view text);

// The distinct words of a normalised text, sorted: runs of letters, marks
// and digits; everything else separates.
std::vector<std::string> text_tokens(std::string_view normalized);

// The distinct byte trigrams of the words of a normalised text, sorted,
// each packed into the low 24 bits of a number. A text holds a word as a
// substring only if it holds all of the word's trigrams.
std::vector<std::uint32_t> text_grams(std::string_view normalized);

// The grams of one word (no word breaks inside), in order, repeats kept.
std::vector<std::uint32_t> word_grams(std::string_view word);

} // namespace varo_ui::search::provider
