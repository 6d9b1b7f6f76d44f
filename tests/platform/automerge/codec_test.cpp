/*
 * Pins the byte-level codecs: signed and unsigned LEB128, including minimal forms and the
 * rejection of overlong or oversized input. It also covers the run-length encoder for optional
 * unsigned values and strings, delta encoding, and boolean run encoding. Each encoder is checked
 * against exact bytes and, where a decoder is shown, read back value by value.
 */
#include "automerge/codec.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

namespace automerge::detail {
namespace {

using test::hex_bytes;

TEST(Leb128, MinimalEncodingsRoundTrip)
{
    struct Case {
        std::int64_t value;
        const char* hex;
    };
    // Worked example: 300 is 0b100101100. Its low seven bits give 0x2c, and the continuation bit
    // makes that 0xac; the remaining 2 gives 0x02, hence "ac02". In signed form, 64 needs two
    // bytes because a single byte 0x40 has the sign bit set and would read as -64.
    for (const Case& c : {Case{0, "00"}, Case{1, "01"}, Case{-1, "7f"}, Case{63, "3f"}, Case{64, "c000"},
                          Case{-64, "40"}, Case{-65, "bf7f"}, Case{100, "e400"}, Case{127, "ff00"},
                          Case{300, "ac02"}, Case{INT64_MIN, "8080808080808080807f"},
                          Case{INT64_MAX, "ffffffffffffffffff00"}}) {
        ByteBuf out;
        put_sleb(out, c.value);
        EXPECT_EQ(out, hex_bytes(c.hex)) << c.value;
        Reader in(out);
        std::int64_t back = 0;
        ASSERT_TRUE(in.sleb(back));
        EXPECT_EQ(back, c.value);
        EXPECT_TRUE(in.at_end());
    }
    // Unsigned forms have no sign bit, so 127 fits in one byte and 128 spills into a second byte,
    // 0x01.
    for (auto [value, hex] : {std::pair<std::uint64_t, const char*>{127, "7f"}, {128, "8001"}, {300, "ac02"},
                              {(std::uint64_t{1} << 53) - 1, "ffffffffffffff0f"}, {UINT64_MAX, "ffffffffffffffffff01"}}) {
        ByteBuf out;
        put_uleb(out, value);
        EXPECT_EQ(out, hex_bytes(hex));
        Reader in(out);
        std::uint64_t back = 0;
        ASSERT_TRUE(in.uleb(back));
        EXPECT_EQ(back, value);
    }
}

TEST(Leb128, RejectsOverlongAndOversizedEncodings)
{
    // "8000" is overlong because its final zero byte adds nothing. "81" ends in the middle of a
    // number. The ten-byte forms either exceed 64 bits or never reach a final byte.
    for (const char* hex : {"8000", "ffffffffffffffffff02", "80808080808080808080", "81"}) {
        const auto bytes = hex_bytes(hex);
        Reader in(bytes);
        std::uint64_t v = 0;
        EXPECT_FALSE(in.uleb(v)) << hex;
    }
    for (const char* hex : {"8000", "ff7f", "c000ff", "ffffffffffffffffff01", "808080808080808080ff"}) {
        const auto bytes = hex_bytes(hex);
        Reader in(bytes);
        std::int64_t v = 0;
        // A signed value also fails if bytes follow it. "c000ff", for example, holds a complete 64
        // followed by a stray byte, and "ff7f" is an overlong -1, since "7f" alone would do.
        EXPECT_FALSE(in.sleb(v) && in.at_end()) << hex;
    }
}

// Feeds the values in order, with nullopt standing for a null, and returns the finished column
// bytes.
ByteBuf encode_uints(const std::vector<std::optional<std::uint64_t>>& values)
{
    UintEncoder enc;
    for (const auto& v : values) {
        enc.append(v);
    }
    return enc.finish();
}

TEST(Rle, CanonicalForms)
{
    const auto n = std::nullopt;
    using V = std::vector<std::optional<std::uint64_t>>;
    // A count byte of 0x7f is signed LEB -1 and marks one literal value. "0300" is a run of three
    // zeros, and a 0x00 count starts a null run whose length follows ("0009" is nine nulls).
    EXPECT_EQ(encode_uints(V{5}), hex_bytes("7f05"));
    EXPECT_EQ(encode_uints(V{0, 0, 0}), hex_bytes("0300"));
    EXPECT_EQ(encode_uints(V{1, 2, 2, 3}), hex_bytes("7f0102027f03"));
    EXPECT_EQ(encode_uints(V{n, n, n, n, n, n, n, n, n, 0, 0, 0, 0, 0, 0, 0, 0, 1}), hex_bytes("000908007f01"));
    // A column made only of nulls encodes to no bytes, yet a null after a value still gets its
    // "0001" null run.
    EXPECT_EQ(encode_uints(V{n, n}), ByteBuf{});
    EXPECT_EQ(encode_uints(V{1, n}), hex_bytes("7f010001"));
    // The first count, 0x7d, is -3: a literal of the three distinct values, then one null, then a
    // run of two 4s.
    EXPECT_EQ(encode_uints(V{1, 2, 3, n, 4, 4}), hex_bytes("7d01020300010204"));

    // Strings use the same framing, each written as a length and then its bytes: a literal marker,
    // length 1, then the byte of "a".
    StringEncoder strings;
    strings.append(std::string_view("a"));
    EXPECT_EQ(strings.finish(), hex_bytes("7f0161"));
}

TEST(Rle, DecodesWhatItEncodes)
{
    // Nulls, a repeat run, literals and a trailing pair are mixed so that each kind of run is
    // decoded. done() then confirms that nothing is left over.
    const std::vector<std::optional<std::uint64_t>> values{std::nullopt, 3, 3, 3, 7, 8, std::nullopt, 9, 9, 1};
    const auto bytes = encode_uints(values);
    UintDecoder dec(bytes);
    for (const auto& v : values) {
        std::optional<std::uint64_t> got;
        ASSERT_TRUE(dec.next(got));
        EXPECT_EQ(got, v);
    }
    EXPECT_TRUE(dec.done());
}

TEST(Delta, EncodesDifferences)
{
    DeltaEncoder enc;
    for (std::int64_t v : {100, 101, 102}) {
        enc.append(v);
    }
    const auto bytes = enc.finish();
    // The first value, 100, is stored as its delta from 0 in a literal (100 needs two signed bytes
    // because bit 6 is set). The two following deltas of 1 form the run "0201".
    EXPECT_EQ(bytes, hex_bytes("7fe4000201"));
    DeltaDecoder dec(bytes);
    for (std::int64_t v : {100, 101, 102}) {
        std::optional<std::int64_t> got;
        ASSERT_TRUE(dec.next(got));
        EXPECT_EQ(got, v);
    }
}

TEST(Boolean, AlternatingRuns)
{
    auto encode = [](std::initializer_list<bool> values) {
        BooleanEncoder enc;
        for (bool b : values) {
            enc.append(b);
        }
        return enc.finish();
    };
    // Runs alternate starting with false. {false, false, true} is a false run of 2 then a true run
    // of 1. {true} needs a leading false run of 0, and an empty input gives no bytes.
    EXPECT_EQ(encode({false, false, true}), hex_bytes("0201"));
    EXPECT_EQ(encode({true}), hex_bytes("0001"));
    EXPECT_EQ(encode({false}), hex_bytes("01"));
    EXPECT_EQ(encode({}), ByteBuf{});
    const auto bytes = hex_bytes("0201");
    BooleanDecoder dec(bytes);
    bool b = true;
    // The three reads in one condition must give false, false, true in that order.
    ASSERT_TRUE(dec.next(b) && !b && dec.next(b) && !b && dec.next(b) && b);
    EXPECT_TRUE(dec.done());
}

} // namespace
} // namespace automerge::detail
