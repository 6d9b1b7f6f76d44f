/*
 * Turns a scalar into the type code and encoded bytes a StoredValue keeps, and reads integers back
 * out of those bytes. Numbers are first encoded into a small stack buffer, which assign then
 * copies into the value. Text, bytes and unknown values hand their own bytes to assign directly.
 * encoded_size gives callers an upper bound to check against max_value_size before they build a
 * value.
 */
#include "automerge/stored_value.hpp"

#include "automerge/change.hpp"

#include <array>
#include <bit>
#include <type_traits>

namespace automerge::detail {

namespace {

// Encodes a value other than text or bytes into at most ten bytes.
struct SmallEncoding {
    // Ten bytes hold the longest LEB128 of a 64-bit number (64 bits in 7-bit groups need ten) and
    // also the eight bytes of an f64.
    std::array<std::uint8_t, 10> bytes{};
    std::size_t size = 0;

    // Unsigned LEB128: seven bits per byte, low group first, with the high bit set on every byte
    // but the last; 300 gives 0xac 0x02.
    void uleb(std::uint64_t v)
    {
        while (v >= 0x80) {
            bytes[size++] = static_cast<std::uint8_t>((v & 0x7f) | 0x80);
            v >>= 7;
        }
        bytes[size++] = static_cast<std::uint8_t>(v);
    }
    // Signed LEB128 stops once the bits left are all copies of the sign bit of the byte just
    // written. So -1 takes the single byte 0x7f, while 64 takes 0xc0 0x00, because 0x40 alone
    // would read back as negative.
    void sleb(std::int64_t v)
    {
        for (;;) {
            const auto byte = static_cast<std::uint8_t>(static_cast<std::uint64_t>(v) & 0x7f);
            v >>= 7;
            const bool sign = (byte & 0x40) != 0;
            if ((v == 0 && !sign) || (v == -1 && sign)) {
                bytes[size++] = byte;
                return;
            }
            bytes[size++] = byte | 0x80;
        }
    }
    ByteSpan span() const { return {bytes.data(), size}; }
};

} // namespace

std::size_t encoded_size(const ScalarValue& value)
{
    if (const auto* s = std::get_if<std::string>(&value)) {
        return s->size();
    }
    if (const auto* b = std::get_if<automerge::Bytes>(&value)) {
        return b->value.size();
    }
    if (const auto* u = std::get_if<UnknownValue>(&value)) {
        return u->bytes.size();
    }
    return 10; // numbers: at most ten bytes of LEB128 or eight of f64
}

StoredValue::StoredValue(const ScalarValue& value)
{
    SmallEncoding small;
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, Null>) {
                assign(vt_null, {});
            } else if constexpr (std::is_same_v<T, bool>) {
                assign(v ? vt_true : vt_false, {});
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                small.sleb(v);
                assign(vt_int, small.span());
            } else if constexpr (std::is_same_v<T, Uint>) {
                small.uleb(v.value);
                assign(vt_uint, small.span());
            } else if constexpr (std::is_same_v<T, double>) {
                // Stored as the eight bytes of its bit pattern, lowest byte first, whatever the
                // host byte order.
                const auto bits = std::bit_cast<std::uint64_t>(v);
                for (int i = 0; i < 8; ++i) {
                    small.bytes[small.size++] = static_cast<std::uint8_t>(bits >> (8 * i));
                }
                assign(vt_f64, small.span());
            } else if constexpr (std::is_same_v<T, std::string>) {
                assign(vt_str, as_bytes(v));
            } else if constexpr (std::is_same_v<T, automerge::Bytes>) {
                assign(vt_bytes, v.value);
            } else if constexpr (std::is_same_v<T, Counter>) {
                small.sleb(v.value);
                assign(vt_counter, small.span());
            } else if constexpr (std::is_same_v<T, Timestamp>) {
                small.sleb(v.value);
                assign(vt_timestamp, small.span());
            } else {
                static_assert(std::is_same_v<T, UnknownValue>);
                assign(v.type_code, v.bytes);
            }
        },
        value);
}

ScalarValue StoredValue::decode() const
{
    // decode_value gets the whole metadata word, so it sees the length as well as the type code.
    auto value = decode_value(meta(), raw());
    // Stored bytes were checked when they were stored.
    return value ? std::move(*value) : ScalarValue{Null{}};
}

std::int64_t StoredValue::integer() const
{
    Reader in(raw());
    switch (type()) {
    case vt_uint: {
        std::uint64_t v = 0;
        // A uint above INT64_MAX wraps to a negative number through the cast; a read that fails
        // yields 0, as non-integer types do.
        return in.uleb(v) ? static_cast<std::int64_t>(v) : 0;
    }
    case vt_int:
    case vt_counter:
    case vt_timestamp: {
        std::int64_t v = 0;
        return in.sleb(v) ? v : 0;
    }
    default:
        return 0;
    }
}

} // namespace automerge::detail
