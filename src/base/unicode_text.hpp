#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Text helpers shared by the whole program. Texts are UTF-8 byte strings;
// lengths and positions count Unicode scalar values. Decoding never fails:
// each maximal invalid byte sequence reads as one U+FFFD.
namespace zellix::text {

inline constexpr char32_t replacement_char = 0xFFFD;

// Decodes the scalar value that starts at `pos` and advances `pos` past it.
// `pos` must be below `s.size()`.
char32_t next_scalar(std::string_view s, std::size_t& pos) noexcept;

std::u32string decode_utf8(std::string_view s);
void append_utf8(std::string& out, char32_t c);
std::string encode_utf8(std::u32string_view s);

bool is_valid_utf8(std::string_view s) noexcept;
// The text with every invalid sequence replaced by U+FFFD.
std::string to_valid_utf8(std::string_view s);

// Number of scalar values (an invalid sequence counts as one).
std::size_t scalar_count(std::string_view s) noexcept;
// Byte offset of the scalar value at index `index`, or s.size() past the end.
std::size_t byte_offset_of_scalar(std::string_view s, std::size_t index) noexcept;
// Up to `count` scalar values starting at scalar index `start`; clamped to
// the text, never past its end. Invalid sequences come out as U+FFFD.
std::string slice_scalars(std::string_view s, std::size_t start, std::size_t count);

// Unicode White_Space property.
bool is_white_space(char32_t c) noexcept;
// The text without Unicode white space at either end.
std::string_view trim_white_space(std::string_view s) noexcept;

// Full Unicode case mapping, locale-independent ("ß" upper-cases to "SS").
std::string to_upper(std::string_view s);
std::string to_lower(std::string_view s);
// ASCII letters only; every other byte is kept.
std::string ascii_upper(std::string_view s);
std::string ascii_lower(std::string_view s);
bool ascii_iequals(std::string_view a, std::string_view b) noexcept;

} // namespace zellix::text
