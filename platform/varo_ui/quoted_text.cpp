/*
 * Writes a text in double quotes on one line: quote and backslash get a backslash, control bytes
 * become lowercase \xNN, and other bytes, including those of multi-byte UTF-8 sequences, pass
 * through.
 */
#include "varo_ui/quoted_text.hpp"

namespace varo_ui {

void append_quoted(std::string& out, std::string_view text)
{
    static constexpr char digits[] = "0123456789abcdef";
    out += '"';
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte == 0x7F) {
            out += "\\x";
            // High nibble first, then low: a newline byte 0x0A comes out as \x0a.
            out += digits[byte >> 4];
            out += digits[byte & 15];
        } else {
            out += c;
        }
    }
    out += '"';
}

} // namespace varo_ui
