/*
 * Splits a formula into tokens. tokenize checks whether the text is all ASCII and runs the same
 * loop, tokenize_with, over either an AsciiCursor that reads bytes in place or a CharCursor over
 * decoded characters, so both paths follow the same token rules. The loop branches on the first
 * character of each token: numbers with an optional exponent, quoted texts, punctuation,
 * comparison operators (two-character ones tried first), names, "#REF!" as a name, and whitespace,
 * which produces no token. Any other character, an unclosed quote, an unreadable number or a
 * formula with no tokens gives FormulaError.
 */
#include "formula/tokenizer.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "base/unicode_text.hpp"
#include "formula/char_cursor.hpp"
#include "formula/number_text.hpp"

namespace zellix {

namespace {

bool is_ascii_digit(char32_t c) noexcept { return c >= U'0' && c <= U'9'; }

bool is_ascii_letter(char32_t c) noexcept { return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z'); }

// The characters that become Punct tokens. "<", ">" and "=" are handled separately because they
// can combine into two-character operators.
bool is_punct(char32_t c) noexcept
{
    switch (c) {
    case U'%':
    case U'&':
    case U'(':
    case U')':
    case U'*':
    case U'+':
    case U',':
    case U'-':
    case U'/':
    case U':':
    case U'^':
        return true;
    default:
        return false;
    }
}

// is_name_char for every byte, looked up rather than tested.
constexpr std::array<bool, 256> name_byte_table = [] {
    // Built at compile time, so is_name_char must be usable in a constant expression. Entries for
    // bytes 0x80 and above are never read, since AsciiCursor is used only on all-ASCII text.
    std::array<bool, 256> table{};
    for (std::size_t b = 0; b < table.size(); ++b) {
        table[b] = is_name_char(static_cast<char32_t>(b));
    }
    return table;
}();

// The tokenizer's view of an all-ASCII formula: the CharCursor operations
// it needs, reading bytes in place. Most formulas take this path.
class AsciiCursor {
public:
    explicit AsciiCursor(std::string_view text) : text_(text) {}

    std::size_t index() const noexcept { return index_; }
    bool at_end() const noexcept { return index_ >= text_.size(); }
    void set_index(std::size_t index) noexcept { index_ = index; }
    void advance() noexcept { ++index_; }
    char32_t current() const noexcept
    {
        // Past the end, current gives U'\0', so lookahead after the last character matches
        // nothing. For example, a trailing "<" becomes Less.
        return index_ < text_.size() ? static_cast<unsigned char>(text_[index_]) : U'\0';
    }
    void skip_until_quote() noexcept
    {
        // Without a closing quote the cursor goes to the end, which the caller turns into an
        // error.
        const std::size_t quote = text_.find('"', index_);
        index_ = quote == std::string_view::npos ? text_.size() : quote;
    }
    void skip_number_chars() noexcept
    {
        // Dots and digits are taken in any order, so "1.2.3" is one run, left for the number
        // reading to accept or refuse.
        while (index_ < text_.size() && (text_[index_] == '.' || (text_[index_] >= '0' && text_[index_] <= '9'))) {
            ++index_;
        }
    }
    void skip_digits() noexcept
    {
        while (index_ < text_.size() && text_[index_] >= '0' && text_[index_] <= '9') {
            ++index_;
        }
    }
    void skip_name_chars() noexcept
    {
        while (index_ < text_.size() && name_byte_table[static_cast<unsigned char>(text_[index_])]) {
            ++index_;
        }
    }
    void skip_whitespace() noexcept
    {
        while (index_ < text_.size() && text::is_white_space(static_cast<unsigned char>(text_[index_]))) {
            ++index_;
        }
    }
    std::string_view view_from(std::size_t start) const noexcept { return text_.substr(start, index_ - start); }
    std::string text_from(std::size_t start) const { return std::string(view_from(start)); }

private:
    std::string_view text_;
    std::size_t index_ = 0;
};

bool is_ascii(std::string_view text) noexcept
{
    // Bytes below 0x80 are ASCII. One byte at 0x80 or above sends the whole formula down the
    // decoding path.
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Reads the number run from `start` to the cursor. Its characters are all
// ASCII (digits, ".", "e", a sign).
std::optional<double> read_number_run(const AsciiCursor& cursor, std::size_t start)
{
    const std::string_view run = cursor.view_from(start);
    // Up to 15 digits: an integer below 2^53, which a double holds exactly.
    if (run.size() <= 15 && std::all_of(run.begin(), run.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        std::int64_t value = 0;
        for (char c : run) {
            // Digits accumulate left to right; for example, "123" goes 1, 12, 123.
            value = value * 10 + (c - '0');
        }
        return static_cast<double>(value);
    }
    // Fractions, exponents and runs longer than 15 digits go through the general number reading.
    return number_from_text(run);
}

std::optional<double> read_number_run(const CharCursor& cursor, std::size_t start)
{
    // Every character of a number run is ASCII, so each one fits in a char.
    const std::size_t length = cursor.index() - start;
    // Runs of up to 64 characters are copied into a stack buffer; longer ones use a heap string.
    std::array<char, 64> small{};
    std::string large;
    char* out = small.data();
    if (length > small.size()) {
        large.resize(length);
        out = large.data();
    }
    for (std::size_t i = 0; i < length; ++i) {
        out[i] = static_cast<char>(cursor.at(start + i));
    }
    return number_from_text(std::string_view(out, length));
}

// Steps over an exponent ("e" or "E", an optional sign, digits) when one
// follows; otherwise leaves the cursor where it was.
template <typename Cursor>
void skip_exponent(Cursor& cursor) noexcept
{
    const char32_t e = cursor.current();
    if (e != U'e' && e != U'E') {
        return;
    }
    // The mark lets the cursor rewind when no digit follows. For example, "2e" reads as Number 2
    // followed by Name "e".
    const std::size_t mark = cursor.index();
    cursor.advance();
    if (cursor.current() == U'+' || cursor.current() == U'-') {
        cursor.advance();
    }
    if (is_ascii_digit(cursor.current())) {
        cursor.skip_digits();
    } else {
        cursor.set_index(mark);
    }
}

// Whether the cursor stands at "#REF!", in any case.
template <typename Cursor>
bool at_reference_error(Cursor& cursor) noexcept
{
    // The cursor is always restored; the caller advances past the text itself when it matches.
    const std::size_t mark = cursor.index();
    bool found = true;
    for (const char expected : reference_error_text) {
        char32_t c = cursor.current();
        // ASCII lower-case letters are upper-cased before comparing, so any mix of case matches.
        if (c >= U'a' && c <= U'z') {
            c = c - U'a' + U'A';
        }
        if (cursor.at_end() || c != static_cast<char32_t>(expected)) {
            found = false;
            break;
        }
        cursor.advance();
    }
    cursor.set_index(mark);
    return found;
}

// Appends a token built in place (no temporary variant to move from).
template <typename Alternative>
void emit(std::vector<Token>& tokens, Alternative alternative)
{
    // The Token is default-constructed in the vector, then its variant is switched to the
    // alternative.
    tokens.emplace_back().v.template emplace<Alternative>(std::move(alternative));
}

template <typename Cursor>
Expected<std::vector<Token>, ErrorKind> tokenize_with(Cursor& cursor, std::size_t count)
{
    const auto error = [] { return unexpected(ErrorKind::FormulaError); };
    std::vector<Token> tokens;
    // A formula has at most one token per character; short ones never grow.
    tokens.reserve(std::min<std::size_t>(count, 64));
    while (!cursor.at_end()) {
        const char32_t c = cursor.current();
        const std::size_t start = cursor.index();
        // A leading "." also starts a number, as in ".5".
        if (is_ascii_digit(c) || c == U'.') {
            cursor.skip_number_chars();
            skip_exponent(cursor);
            const auto value = read_number_run(cursor, start);
            if (!value) {
                return error();
            }
            emit(tokens, Token::Number{*value});
        } else if (c == U'"') {
            cursor.advance();
            // The text runs to the next quote with no escapes. A doubled quote ends this text and
            // opens another, so "a""b" gives two Text tokens.
            const std::size_t body = cursor.index();
            cursor.skip_until_quote();
            if (cursor.at_end()) {
                return error();
            }
            emit(tokens, Token::Text{cursor.text_from(body)});
            // Steps over the closing quote.
            cursor.advance();
        } else if (is_punct(c)) {
            emit(tokens, Token::Punct{static_cast<char>(c)});
            cursor.advance();
        } else if (c == U'<') {
            // "<=" and "<>" are tried before a lone "<".
            cursor.advance();
            if (cursor.current() == U'=') {
                emit(tokens, Token::LessEqual{});
                cursor.advance();
            } else if (cursor.current() == U'>') {
                emit(tokens, Token::NotEqual{});
                cursor.advance();
            } else {
                emit(tokens, Token::Less{});
            }
        } else if (c == U'>') {
            cursor.advance();
            if (cursor.current() == U'=') {
                emit(tokens, Token::GreaterEqual{});
                cursor.advance();
            } else {
                emit(tokens, Token::Greater{});
            }
        } else if (c == U'=') {
            emit(tokens, Token::Equal{});
            cursor.advance();
        } else if (c == U'$' || c == U'_' || is_ascii_letter(c)) {
            // A name starts with "$", "_" or a letter and continues over name characters, so
            // "$A$1" and "SUM" are single names, while A1:B2 gives three tokens because ":" is
            // punctuation.
            cursor.skip_name_chars();
            emit(tokens, Token::Name{cursor.text_from(start)});
        } else if (c == U'#' && at_reference_error(cursor)) {
            for (std::size_t i = 0; i < reference_error_text.size(); ++i) {
                cursor.advance();
            }
            emit(tokens, Token::Name{std::string(reference_error_text)});
        } else if (text::is_white_space(c)) {
            cursor.skip_whitespace();
        } else {
            // Any other character fails the whole formula, including a "#" that does not begin
            // "#REF!".
            return error();
        }
    }
    // An empty or whitespace-only formula has no tokens and is an error.
    if (tokens.empty()) {
        return error();
    }
    return tokens;
}

} // namespace

Expected<std::vector<Token>, ErrorKind> tokenize(std::string_view text)
{
    // On the ASCII path, bytes equal characters, so the text size serves as the count that limits
    // the token reservation.
    if (is_ascii(text)) {
        AsciiCursor cursor(text);
        return tokenize_with(cursor, text.size());
    }
    CharCursor cursor(text);
    return tokenize_with(cursor, cursor.count());
}

} // namespace zellix
