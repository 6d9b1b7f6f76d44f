#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

// The one scanning rule that reference rewriting, moving and listing share.
// A formula body is walked from the start: a double quote opens a string
// literal that runs to the next double quote (or the end) and is never
// looked into; a "$" or an ASCII letter starts a token that runs over every
// following "$", ASCII digit and ASCII letter. A token right after "." or a
// digit (the "E5" of 1E5, text after a dot) and a token followed by "(",
// white space allowed between, (a function name) are not references. Every
// other token is a candidate, for the caller's rule to accept or not.
//
// The scan works on UTF-8 bytes: every character it looks for is ASCII, and
// an ASCII byte is always a character by itself, so byte offsets and the
// characters they stand for agree at every token boundary. Callers that need
// character positions count them between boundaries.
namespace zellix::reference_scan {

struct TokenSpan {
    std::size_t begin = 0; // byte offset of the token's first character
    std::size_t end = 0;   // byte offset just after its last character
};

constexpr bool is_ascii_letter(char c) noexcept { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
constexpr bool is_ascii_digit(char c) noexcept { return c >= '0' && c <= '9'; }
// "$", ASCII digits and ASCII letters.
constexpr bool is_reference_char(char c) noexcept { return c == '$' || is_ascii_letter(c) || is_ascii_digit(c); }

// The offset after the run of reference characters that starts at `pos`.
std::size_t skip_reference_chars(std::string_view text, std::size_t pos) noexcept;

// The offset after the run of Unicode white space that starts at `pos`.
std::size_t skip_whitespace(std::string_view text, std::size_t pos) noexcept;

// The first candidate token at or after byte `from`, which must not lie
// inside a string literal or a token; nothing when the text holds no more.
std::optional<TokenSpan> next_reference_candidate(std::string_view text, std::size_t from) noexcept;

// A token of the reference form: an optional "$", one or more ASCII letters,
// an optional "$", one or more ASCII digits, and nothing else. The letters
// and digits are views into the token; neither is read here.
struct ReferenceToken {
    bool column_absolute = false;
    std::string_view letters;
    bool row_absolute = false;
    std::string_view digits;
};

std::optional<ReferenceToken> split_reference_token(std::string_view token) noexcept;

} // namespace zellix::reference_scan
