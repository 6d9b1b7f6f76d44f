/*
 * Appends JSON string and number text to a caller's buffer. utf8_sequence_length is also what
 * JsonTextReader uses to accept non-ASCII bytes, so writer and reader agree on which sequences are
 * well formed.
 */
#include "actions/json_text_writer.hpp"

#include "base/unicode_text.hpp"

#include <charconv>

namespace zellix::json_text {

namespace {

constexpr std::string_view replacement_utf8 = "\xEF\xBF\xBD";

// Bytes of 0x80 and above count here so that multi-byte sequences leave the fast copy loop and get
// validated.
bool needs_escape(unsigned char b) noexcept
{
    return b < 0x20 || b == '"' || b == '\\' || b >= 0x80;
}

void append_escaped_control(std::string& out, unsigned char b)
{
    switch (b) {
    case '\b': out += "\\b"; return;
    case '\t': out += "\\t"; return;
    case '\n': out += "\\n"; return;
    case '\f': out += "\\f"; return;
    case '\r': out += "\\r"; return;
    default: break;
    }
    constexpr char hex[] = "0123456789abcdef";
    out += "\\u00";
    out += hex[b >> 4];
    out += hex[b & 0x0F];
}

} // namespace

std::size_t utf8_sequence_length(std::string_view text, std::size_t pos) noexcept
{
    std::size_t next = pos;
    const char32_t c = text::next_scalar(text, next);
    // next_scalar reports invalid bytes as replacement_char. A decoded replacement_char is
    // therefore an error only when the input bytes at pos are not themselves replacement_utf8.
    if (c == text::replacement_char && text.substr(pos, 3) != replacement_utf8) {
        return 0;
    }
    return next - pos;
}

void append_string(std::string& out, std::string_view text)
{
    out += '"';
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t run = pos;
        while (run < text.size() && !needs_escape(static_cast<unsigned char>(text[run]))) {
            ++run;
        }
        out.append(text, pos, run - pos);
        pos = run;
        if (pos == text.size()) {
            break;
        }
        const auto b = static_cast<unsigned char>(text[pos]);
        if (b < 0x80) {
            if (b == '"' || b == '\\') {
                out += '\\';
                out += static_cast<char>(b);
            } else {
                append_escaped_control(out, b);
            }
            ++pos;
            continue;
        }
        if (const std::size_t len = utf8_sequence_length(text, pos); len != 0) {
            out.append(text, pos, len);
            pos += len;
        } else {
            // Skip the maximal invalid subpart, the same span the text
            // helpers replace.
            text::next_scalar(text, pos);
            out += replacement_utf8;
        }
    }
    out += '"';
}

void append_unsigned(std::string& out, std::uint64_t value)
{
    // 24 bytes hold the at most 20 digits of any uint64_t, so to_chars always has room.
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr);
}

} // namespace zellix::json_text
