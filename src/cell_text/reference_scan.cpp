/*
 * Implements the shared formula token scan over UTF-8 bytes. A 256-entry byte class table drives
 * next_reference_candidate, which skips string literals, tokens glued to a number or dot, and
 * function names, and returns the span of any other token. The caller resumes the scan at the
 * span's end and checks the span with split_reference_token against the `[$]letters[$]digits`
 * form. skip_whitespace accepts Unicode white space so that ranges and calls may contain it.
 */
#include "cell_text/reference_scan.hpp"

#include <array>

#include "base/unicode_text.hpp"

namespace zellix::reference_scan {

namespace {

// Byte classes for the scan's inner loop.
enum ByteClass : unsigned char { Other, Quote, Letter, Dollar, Digit };

// The table is built at compile time. Letter, Dollar and Digit are the three highest classes, so
// the `>= Letter` test in skip_reference_chars covers exactly the reference characters.
constexpr std::array<unsigned char, 256> byte_classes = [] {
    std::array<unsigned char, 256> classes{};
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        classes[b] = c == '"' ? Quote : c == '$' ? Dollar : is_ascii_letter(c) ? Letter : is_ascii_digit(c) ? Digit : Other;
    }
    return classes;
}();

unsigned char class_of(char c) noexcept { return byte_classes[static_cast<unsigned char>(c)]; }

// Space plus tab through carriage return: tab, line feed, vertical tab, form feed and carriage
// return.
bool is_ascii_white_space(char c) noexcept { return c == ' ' || (c >= '\t' && c <= '\r'); }

} // namespace

std::size_t skip_reference_chars(std::string_view text, std::size_t pos) noexcept
{
    while (pos < text.size() && class_of(text[pos]) >= Letter) {
        ++pos;
    }
    return pos;
}

std::size_t skip_whitespace(std::string_view text, std::size_t pos) noexcept
{
    while (pos < text.size()) {
        // An ASCII byte is tested directly. A multi-byte character is decoded by next_scalar,
        // which advances `next`, so `pos` skips the whole character.
        if (static_cast<unsigned char>(text[pos]) < 0x80) {
            if (!is_ascii_white_space(text[pos])) {
                break;
            }
            ++pos;
            continue;
        }
        std::size_t next = pos;
        if (!text::is_white_space(text::next_scalar(text, next))) {
            break;
        }
        pos = next;
    }
    return pos;
}

std::optional<TokenSpan> next_reference_candidate(std::string_view text, std::size_t from) noexcept
{
    std::size_t pos = from;
    while (pos < text.size()) {
        const unsigned char c = class_of(text[pos]);
        if (c == Quote) {
            // An unclosed quote hides the rest of the text. A doubled quote closes one literal and
            // opens the next, so it is skipped as well.
            const std::size_t close = text.find('"', pos + 1);
            pos = close == std::string_view::npos ? text.size() : close + 1;
            continue;
        }
        if (c != Letter && c != Dollar) {
            ++pos;
            continue;
        }
        // The token covers the whole run, so "A1B2" is one token, which split_reference_token
        // later rejects.
        const TokenSpan token{pos, skip_reference_chars(text, pos)};
        pos = token.end;
        // The "E5" of "1E5" and the "A1" of "x.A1" are skipped here.
        const bool after_number_or_dot = token.begin > 0 && (text[token.begin - 1] == '.' ||
                                                             is_ascii_digit(text[token.begin - 1]));
        if (after_number_or_dot) {
            continue;
        }
        const std::size_t after = skip_whitespace(text, token.end);
        // "SUM (" is skipped as a name too; its arguments are still scanned, because `pos` is
        // already past the name.
        if (after < text.size() && text[after] == '(') {
            continue;
        }
        return token;
    }
    return std::nullopt;
}

std::optional<ReferenceToken> split_reference_token(std::string_view token) noexcept
{
    ReferenceToken out;
    std::size_t pos = 0;
    // "$AB$12" gives column_absolute, letters "AB", row_absolute and digits "12"; "A$" and "$1"
    // fail for lack of digits or letters.
    if (pos < token.size() && token[pos] == '$') {
        out.column_absolute = true;
        ++pos;
    }
    const std::size_t letters_begin = pos;
    while (pos < token.size() && is_ascii_letter(token[pos])) {
        ++pos;
    }
    out.letters = token.substr(letters_begin, pos - letters_begin);
    if (pos < token.size() && token[pos] == '$') {
        out.row_absolute = true;
        ++pos;
    }
    const std::size_t digits_begin = pos;
    while (pos < token.size() && is_ascii_digit(token[pos])) {
        ++pos;
    }
    out.digits = token.substr(digits_begin, pos - digits_begin);
    // `pos != size` rejects anything left after the digits, as in "A1B" or "A1$".
    if (out.letters.empty() || out.digits.empty() || pos != token.size()) {
        return std::nullopt;
    }
    return out;
}

} // namespace zellix::reference_scan
