/*
 * Decodes UTF-8 by checking each sequence with sequence_length. next_scalar wraps that check to
 * advance a position and yield U+FFFD for each maximal invalid subpart. Decoding, validity checks,
 * repair, counting, slicing and trimming all build on this one forward walk. Encoding goes through
 * append_utf8, which writes surrogates and values above U+10FFFF as U+FFFD. Case mapping takes a
 * byte-wise path for pure ASCII and otherwise repairs the text and hands it to ICU under the root
 * locale.
 */
#include "base/unicode_text.hpp"

#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/locid.h>

namespace zellix::text {

namespace {

// Continuation bytes have the bit pattern 10xxxxxx, so the top two bits must be exactly 10.
bool is_continuation(unsigned char b) noexcept { return (b & 0xC0) == 0x80; }

bool is_ascii(std::string_view s) noexcept
{
    for (unsigned char b : s) {
        if (b >= 0x80) {
            return false;
        }
    }
    return true;
}

// Length of the valid sequence starting at s[pos], or 0 when it is invalid;
// on return `bad_len` holds the length of the maximal invalid subpart.
std::size_t sequence_length(std::string_view s, std::size_t pos, std::size_t& bad_len, char32_t& value) noexcept
{
    const auto b0 = static_cast<unsigned char>(s[pos]);
    // Starts at 1 so that a bad lead byte (0x80 to 0xC1 or 0xF5 to 0xFF) is skipped as a single
    // byte.
    bad_len = 1;
    if (b0 < 0x80) {
        value = b0;
        return 1;
    }
    std::size_t need = 0;
    unsigned char lo = 0x80;
    unsigned char hi = 0xBF;
    // 0xC0 and 0xC1 are left out because they could only start overlong two-byte forms of ASCII.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
        value = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        value = b0 & 0x0F;
        // After 0xE0 the second byte must be at least 0xA0, which rules out overlong forms; after
        // 0xED it must be at most 0x9F, which keeps out the surrogates U+D800 to U+DFFF.
        if (b0 == 0xE0) {
            lo = 0xA0;
        } else if (b0 == 0xED) {
            hi = 0x9F;
        }
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        value = b0 & 0x07;
        // After 0xF0 the second byte must be at least 0x90, which rules out overlong forms; after
        // 0xF4 it must be at most 0x8F, which keeps the value at or below U+10FFFF.
        if (b0 == 0xF0) {
            lo = 0x90;
        } else if (b0 == 0xF4) {
            hi = 0x8F;
        }
    } else {
        return 0;
    }
    for (std::size_t i = 1; i <= need; ++i) {
        // A sequence cut off by the end of the text is invalid, and bad_len then covers every byte
        // matched so far, so the whole truncated prefix reads as one U+FFFD.
        if (pos + i >= s.size()) {
            return 0;
        }
        const auto b = static_cast<unsigned char>(s[pos + i]);
        const unsigned char min = i == 1 ? lo : 0x80;
        const unsigned char max = i == 1 ? hi : 0xBF;
        if (b < min || b > max) {
            return 0;
        }
        value = (value << 6) | (b & 0x3F);
        // bad_len grows only after a byte is accepted. For E2 82 41, bytes E2 and 82 pass, giving
        // bad_len 2, then 41 fails, so next_scalar skips two bytes and the next call reads 'A'.
        bad_len = i + 1;
    }
    return need + 1;
}

} // namespace

char32_t next_scalar(std::string_view s, std::size_t& pos) noexcept
{
    std::size_t bad_len = 1;
    char32_t value = 0;
    const std::size_t len = sequence_length(s, pos, bad_len, value);
    if (len == 0) {
        pos += bad_len;
        return replacement_char;
    }
    pos += len;
    return value;
}

std::u32string decode_utf8(std::string_view s)
{
    std::u32string out;
    // The byte count is an upper bound, because every scalar uses at least one byte.
    out.reserve(s.size());
    for (std::size_t pos = 0; pos < s.size();) {
        out.push_back(next_scalar(s, pos));
    }
    return out;
}

void append_utf8(std::string& out, char32_t c)
{
    // Values that UTF-8 cannot carry are written as U+FFFD (EF BF BD) instead of producing a
    // malformed sequence.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        c = replacement_char;
    }
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::string encode_utf8(std::u32string_view s)
{
    std::string out;
    // Here the reserve is only a lower bound, since each value takes one to four bytes.
    out.reserve(s.size());
    for (char32_t c : s) {
        append_utf8(out, c);
    }
    return out;
}

bool is_valid_utf8(std::string_view s) noexcept
{
    for (std::size_t pos = 0; pos < s.size();) {
        std::size_t bad_len = 1;
        char32_t value = 0;
        const std::size_t len = sequence_length(s, pos, bad_len, value);
        if (len == 0) {
            return false;
        }
        pos += len;
    }
    return true;
}

std::string to_valid_utf8(std::string_view s)
{
    // Valid text is copied unchanged, which skips the decode and re-encode round trip.
    if (is_valid_utf8(s)) {
        return std::string(s);
    }
    std::string out;
    out.reserve(s.size() + 8);
    for (std::size_t pos = 0; pos < s.size();) {
        append_utf8(out, next_scalar(s, pos));
    }
    return out;
}

std::size_t scalar_count(std::string_view s) noexcept
{
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < s.size(); ++count) {
        // Taking the ASCII step directly gives the same count as next_scalar would, and avoids the
        // call.
        if (static_cast<unsigned char>(s[pos]) < 0x80) {
            ++pos;
        } else {
            next_scalar(s, pos);
        }
    }
    return count;
}

std::size_t byte_offset_of_scalar(std::string_view s, std::size_t index) noexcept
{
    std::size_t pos = 0;
    // The loop stops at the end of the text, so an index past the last scalar yields s.size().
    for (std::size_t i = 0; i < index && pos < s.size(); ++i) {
        next_scalar(s, pos);
    }
    return pos;
}

std::string slice_scalars(std::string_view s, std::size_t start, std::size_t count)
{
    const std::size_t begin = byte_offset_of_scalar(s, start);
    std::size_t end = begin;
    for (std::size_t i = 0; i < count && end < s.size(); ++i) {
        next_scalar(s, end);
    }
    // begin and end both fall on boundaries of the same walk, so the slice splits no sequence.
    // Repairing it makes invalid parts come out as U+FFFD.
    return to_valid_utf8(s.substr(begin, end - begin));
}

bool is_white_space(char32_t c) noexcept
{
    if (c < 0x80) {
        // In ASCII the white space is space, tab, LF, VT, FF and CR; everything above 0x7F is left
        // to ICU.
        return c == ' ' || (c >= 0x09 && c <= 0x0D);
    }
    return u_isUWhiteSpace(static_cast<UChar32>(c)) != 0;
}

std::string_view trim_white_space(std::string_view s) noexcept
{
    // Most texts start and end with a printable ASCII character: nothing to trim.
    const auto printable_ascii = [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte > ' ' && byte < 0x80;
    };
    // A printable ASCII byte at an end is a whole scalar that is not white space, so neither end
    // can be trimmed. An empty text is returned as it is.
    if (s.empty() || (printable_ascii(s.front()) && printable_ascii(s.back()))) {
        return s;
    }
    std::size_t begin = 0;
    while (begin < s.size()) {
        std::size_t next = begin;
        if (!is_white_space(next_scalar(s, next))) {
            break;
        }
        begin = next;
    }
    std::size_t end = s.size();
    while (end > begin) {
        // Step back to the start of the last scalar value: at most three
        // continuation bytes, and only when they form one valid sequence.
        std::size_t start = end - 1;
        // For a text ending in E3 80 80, start walks back from end-1 to end-3 and stops on the
        // lead byte. The bound end-start<4 allows at most three steps, enough to reach the lead of
        // a four-byte sequence.
        while (start > begin && end - start < 4 && is_continuation(static_cast<unsigned char>(s[start]))) {
            --start;
        }
        std::size_t pos = start;
        const char32_t c = next_scalar(s, pos);
        // If decoding from start does not finish exactly at end, the trailing bytes are not one
        // valid sequence; trimming stops and those bytes are kept.
        if (pos != end || !is_white_space(c)) {
            break;
        }
        end = start;
    }
    return s.substr(begin, end - begin);
}

namespace {

std::string map_case(std::string_view s, bool upper)
{
    // Repairing first means invalid input is mapped with this file's rule of one U+FFFD per
    // maximal invalid subpart.
    const std::string valid = to_valid_utf8(s);
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(valid.data(), static_cast<int32_t>(valid.size())));
    if (upper) {
        u.toUpper(icu::Locale::getRoot());
    } else {
        u.toLower(icu::Locale::getRoot());
    }
    std::string out;
    u.toUTF8String(out);
    return out;
}

} // namespace

std::string to_upper(std::string_view s)
{
    // ASCII letters map the same way under full root-locale case mapping, so the ICU round trip is
    // skipped.
    if (is_ascii(s)) {
        return ascii_upper(s);
    }
    return map_case(s, true);
}

std::string to_lower(std::string_view s)
{
    if (is_ascii(s)) {
        return ascii_lower(s);
    }
    return map_case(s, false);
}

std::string ascii_upper(std::string_view s)
{
    std::string out(s);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return out;
}

std::string ascii_lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

bool ascii_iequals(std::string_view a, std::string_view b) noexcept
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Only ASCII capitals are folded; any other byte, including each byte of a non-ASCII
        // sequence, must match exactly.
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z') {
            x = static_cast<char>(x - 'A' + 'a');
        }
        if (y >= 'A' && y <= 'Z') {
            y = static_cast<char>(y - 'A' + 'a');
        }
        if (x != y) {
            return false;
        }
    }
    return true;
}

} // namespace zellix::text
