/*
 * Implements the out-of-line parts of the byte codecs: LEB128 sizing and writing, and the slow
 * paths of Reader's LEB128 reads with strict canonical-form checks. It also holds bounded reads of
 * raw and length-prefixed bytes and a UTF-8 validator. Every Reader failure goes through fail,
 * which keeps the first message and jumps to the end so that later reads fail too.
 */
#include "automerge/codec.hpp"

#include <cstring>

namespace automerge::detail {

// Counts 7-bit groups: 127 takes one byte, 128 takes two and UINT64_MAX takes ten.
std::size_t uleb_size(std::uint64_t value)
{
    std::size_t n = 1;
    while (value >= 0x80) {
        value >>= 7;
        ++n;
    }
    return n;
}

void put_bytes(ByteBuf& out, ByteSpan bytes)
{
    out.insert(out.end(), bytes.begin(), bytes.end());
}

void put_prefixed(ByteBuf& out, ByteSpan bytes)
{
    put_uleb(out, bytes.size());
    put_bytes(out, bytes);
}

bool Reader::uleb_slow(std::uint64_t& value)
{
    std::uint64_t result = 0;
    for (int i = 0; i < 10; ++i) {
        if (p_ == end_) {
            return fail("not enough data");
        }
        const std::uint8_t byte = *p_++;
        // The tenth byte can only carry bit 63, so any value above 1 would overflow 64 bits.
        if (i == 9 && byte > 1) {
            return fail("leb128 was too large");
        }
        result |= static_cast<std::uint64_t>(byte & 0x7f) << (7 * i);
        if ((byte & 0x80) == 0) {
            // A zero last byte after the first adds nothing, so padded forms such as 0x80 0x00 for
            // zero are rejected as non-canonical.
            if (byte == 0 && i > 0) {
                return fail("leb128 was improperly encoded");
            }
            value = result;
            return true;
        }
    }
    return fail("leb128 was too large");
}

bool Reader::sleb_slow(std::int64_t& value)
{
    std::uint64_t result = 0;
    std::uint8_t previous = 0;
    for (int i = 0; i < 10; ++i) {
        if (p_ == end_) {
            return fail("not enough data");
        }
        const std::uint8_t byte = *p_++;
        if (i == 9) {
            // Only the sign of the 64th bit may remain: 0x00 or 0x7f.
            if (byte != 0x00 && byte != 0x7f) {
                return fail("leb128 was too large");
            }
        }
        result |= static_cast<std::uint64_t>(byte & 0x7f) << (7 * i);
        if ((byte & 0x80) == 0) {
            if (i > 0) {
                // A last byte of 0x00 or 0x7f is only needed when the previous byte's bit 6 gives
                // the wrong sign; otherwise the encoding is padded and rejected.
                if ((byte == 0x00 && (previous & 0x40) == 0) || (byte == 0x7f && (previous & 0x40) != 0)) {
                    return fail("leb128 was improperly encoded");
                }
            }
            // Sign-extends from bit 6 of the last byte. For example, 0xff 0x7e gives 0x3f7f, then
            // ones fill bits 14 and up, giving -129. At i == 9 no extension is done because the
            // shift would reach 70 bits.
            if (i < 9 && (byte & 0x40) != 0) {
                result |= ~std::uint64_t{0} << (7 * (i + 1));
            }
            value = static_cast<std::int64_t>(result);
            return true;
        }
        previous = byte;
    }
    return fail("leb128 was too large");
}

bool Reader::u32(std::uint32_t& value)
{
    std::uint64_t v = 0;
    if (!uleb(v)) {
        return false;
    }
    if (v > 0xffffffffu) {
        return fail("leb128 value does not fit 32 bits");
    }
    value = static_cast<std::uint32_t>(v);
    return true;
}

bool Reader::take(std::size_t n, ByteSpan& out)
{
    if (n > remaining()) {
        return fail("not enough data");
    }
    out = {p_, n};
    p_ += n;
    return true;
}

bool Reader::prefixed(ByteSpan& out)
{
    std::uint64_t n = 0;
    if (!uleb(n)) {
        return false;
    }
    // The length is checked against the remaining bytes before the cast, so a length above
    // SIZE_MAX fails instead of wrapping.
    if (n > remaining()) {
        return fail("not enough data");
    }
    return take(static_cast<std::size_t>(n), out);
}

bool Reader::byte(std::uint8_t& value)
{
    if (p_ == end_) {
        return fail("not enough data");
    }
    value = *p_++;
    return true;
}

bool valid_utf8(std::string_view s)
{
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* end = p + s.size();
    while (p < end) {
        // ASCII eight bytes at a time.
        while (end - p >= 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, p, 8);
            // Any high bit in the word marks a non-ASCII byte; the byte-by-byte path then resumes
            // at the first of the eight.
            if ((word & 0x8080808080808080u) != 0) {
                break;
            }
            p += 8;
        }
        if (p == end) {
            break;
        }
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int len = 0;
        std::uint32_t cp = 0;
        if ((c & 0xe0) == 0xc0) {
            len = 2;
            cp = c & 0x1f;
        } else if ((c & 0xf0) == 0xe0) {
            len = 3;
            cp = c & 0x0f;
        } else if ((c & 0xf8) == 0xf0) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (end - p < len) {
            return false;
        }
        for (int i = 1; i < len; ++i) {
            if ((p[i] & 0xc0) != 0x80) {
                return false;
            }
            cp = (cp << 6) | (p[i] & 0x3f);
        }
        // Rejects overlong forms (0xc0 0x80 for U+0000), code points above U+10FFFF and UTF-16
        // surrogates.
        if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10ffff)) ||
            (cp >= 0xd800 && cp <= 0xdfff)) {
            return false;
        }
        p += len;
    }
    return true;
}

} // namespace automerge::detail
