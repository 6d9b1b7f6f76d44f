#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Where a caret may stand in a UTF-8 text: character boundaries (between
// code points, read the way ICU reads UTF-8, so an invalid byte counts as
// one character of its own), grapheme-cluster boundaries and word edges.
namespace varo_ui::text_edit {

bool is_char_boundary(std::string_view text, std::size_t offset) noexcept;

// `offset` clamped to the text and moved back to a character boundary.
std::size_t floor_char_boundary(std::string_view text, std::size_t offset) noexcept;

// `text` with every invalid UTF-8 sequence replaced by U+FFFD.
std::string valid_utf8(std::string_view text);

// The grapheme-cluster boundary before `offset` (0 at the start) and after
// it (the text's size at the end); `offset` lies on a character boundary.
std::size_t previous_grapheme(std::string_view text, std::size_t offset);
std::size_t next_grapheme(std::string_view text, std::size_t offset);
bool is_grapheme_boundary(std::string_view text, std::size_t offset);

// The start of the word before `offset` and the end of the word after it,
// skipping spaces and punctuation; the text's start or end when there is
// no such word.
std::size_t previous_word_start(std::string_view text, std::size_t offset);
std::size_t next_word_end(std::string_view text, std::size_t offset);

} // namespace varo_ui::text_edit
