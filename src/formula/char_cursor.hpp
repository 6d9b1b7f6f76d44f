#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

// A reading position over a formula's characters (Unicode scalar values).
// Indices count characters, not bytes. A text that is all ASCII is read in
// place; any other text is decoded once (an invalid UTF-8 sequence reads as
// U+FFFD). The skip operations advance while the current character belongs
// to their class and stop at the first one that does not, or at the end.
namespace zellix {

// ASCII letters and digits, "$", "." and "_".
constexpr bool is_name_char(char32_t c) noexcept
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '$' || c == '.' ||
           c == '_';
}

class CharCursor {
public:
    // Reads `text` in place when it is ASCII: it must outlive the cursor.
    explicit CharCursor(std::string_view text);
    CharCursor(std::string&&) = delete;

    std::size_t index() const noexcept { return index_; }
    std::size_t count() const noexcept { return count_; }
    bool at_end() const noexcept { return index_ >= count_; }
    // Moves to `index`, at most to the end.
    void set_index(std::size_t index) noexcept { index_ = std::min(index, count_); }
    void advance() noexcept { index_ += index_ < count_ ? 1 : 0; }

    // The character at `index`, or U+0000 past the end.
    char32_t at(std::size_t index) const noexcept
    {
        if (index >= count_) {
            return U'\0';
        }
        return ascii_ ? static_cast<unsigned char>(bytes_[index]) : chars_[index];
    }
    char32_t current() const noexcept { return at(index_); }

    // Every character that is not a double quote.
    void skip_until_quote() noexcept
    {
        skip_while([](char32_t c) { return c != U'"'; });
    }
    // "$", ASCII digits and ASCII letters.
    void skip_reference_chars() noexcept
    {
        skip_while([](char32_t c) { return c != U'.' && c != U'_' && is_name_char(c); });
    }
    // "." and ASCII digits.
    void skip_number_chars() noexcept
    {
        skip_while([](char32_t c) { return c == U'.' || (c >= U'0' && c <= U'9'); });
    }
    void skip_digits() noexcept
    {
        skip_while([](char32_t c) { return c >= U'0' && c <= U'9'; });
    }
    void skip_name_chars() noexcept { skip_while(is_name_char); }
    // Unicode white space.
    void skip_whitespace() noexcept;

    // The characters from `start` up to the current index as UTF-8; empty
    // when `start` is not before the current index.
    std::string text_from(std::size_t start) const;

private:
    template <typename Pred>
    void skip_while(Pred pred) noexcept
    {
        if (ascii_) {
            while (index_ < count_ && pred(static_cast<char32_t>(static_cast<unsigned char>(bytes_[index_])))) {
                ++index_;
            }
        } else {
            while (index_ < count_ && pred(chars_[index_])) {
                ++index_;
            }
        }
    }

    std::string_view bytes_; // the text, read in place when it is ASCII
    std::u32string chars_;   // the decoded characters otherwise
    bool ascii_ = true;
    std::size_t count_ = 0;
    std::size_t index_ = 0;
};

} // namespace zellix
