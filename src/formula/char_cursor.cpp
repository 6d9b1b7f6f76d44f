/*
 * Chooses once per text between reading the raw bytes, when every byte is below 0x80, and reading
 * decoded characters, and turns a run of characters back into UTF-8.
 */
#include "formula/char_cursor.hpp"

#include "base/unicode_text.hpp"

namespace zellix {

CharCursor::CharCursor(std::string_view text) : bytes_(text)
{
    ascii_ = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii_) {
        count_ = text.size();
    } else {
        chars_ = text::decode_utf8(text);
        count_ = chars_.size();
    }
}

void CharCursor::skip_whitespace() noexcept
{
    skip_while([](char32_t c) { return text::is_white_space(c); });
}

std::string CharCursor::text_from(std::size_t start) const
{
    if (start >= index_) {
        return {};
    }
    // In ASCII mode character indices equal byte offsets, so a substring of the original bytes is
    // enough.
    if (ascii_) {
        return std::string(bytes_.substr(start, index_ - start));
    }
    return text::encode_utf8(std::u32string_view(chars_).substr(start, index_ - start));
}

} // namespace zellix
