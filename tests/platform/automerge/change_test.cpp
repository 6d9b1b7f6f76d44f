/*
 * Checks change chunks against sample files. Each chunk is read, its body is decoded into a change
 * and then re-encoded, and the result must equal the original chunk bytes and its checksum. A
 * fixed hash pins sha256_chunk, and decode_value cases pin which value encodings are rejected and
 * that an unrecognised type code keeps its raw bytes.
 */
#include "automerge/change.hpp"
#include "automerge/chunk.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

namespace automerge::detail {
namespace {

// Decodes every change chunk of the file, re-encodes it and compares bytes.
void expect_changes_reencode(const std::filesystem::path& path)
{
    const auto bytes = test::read_file(path);
    ASSERT_FALSE(bytes.empty()) << path;
    Reader in(bytes);
    int count = 0;
    while (!in.at_end()) {
        auto raw = read_chunk(in);
        ASSERT_TRUE(raw) << raw.error().message;
        ASSERT_EQ(raw->type, ChunkType::change);
        // The budget is declared inside the loop, so each chunk starts from the same 1 << 20
        // (1,048,576).
        std::uint64_t budget = 1 << 20;
        auto change = decode_change_body(raw->body, budget);
        ASSERT_TRUE(change) << change.error().message;
        const auto encoded = encode_change(*change);
        // The whole re-encoded chunk, header included, must equal the bytes read.
        EXPECT_EQ(encoded.chunk, ByteBuf(raw->whole.begin(), raw->whole.end())) << path << " change " << count;
        // The chunk's stored checksum is compared with the first 4 bytes of the hash computed
        // during re-encoding.
        EXPECT_EQ(0, std::memcmp(encoded.hash.bytes.data(), raw->checksum.data(), 4));
        ++count;
    }
    // A file that yields no change chunk would pass the loop without testing anything, so at least
    // one is required.
    EXPECT_GT(count, 0);
}

TEST(ChangeChunk, SampleChangesReencodeByteForByte)
{
    for (const char* name : {"tiny.change", "history.changes", "large.changes"}) {
        expect_changes_reencode(test::samples_dir() / name);
    }
}

TEST(ChangeChunk, TinyChangeHash)
{
    const auto bytes = test::read_file(test::samples_dir() / "tiny.change");
    Reader in(bytes);
    auto raw = read_chunk(in);
    ASSERT_TRUE(raw);
    EXPECT_EQ(sha256_chunk(ChunkType::change, raw->body).to_hex(),
              "54158e5ddde063db277f5b58e4cf7340a7777840e6810af5e761af6e5dfd6008");
}

TEST(ChangeChunk, RejectsMalformedValues)
{
    // counter value overlong (0x80 0x00) and value meta longer than its LEB
    EXPECT_FALSE(decode_value(0x28, test::hex_bytes("8000")));
    EXPECT_FALSE(decode_value(0x28, test::hex_bytes("0500")));
    EXPECT_FALSE(decode_value(0x75, test::hex_bytes("00000000000000")));
    EXPECT_FALSE(decode_value(0x16, test::hex_bytes("ff")));
    // A type code the decoder does not recognise still decodes. encode_value then returns the same
    // code, 0x2c, and writes the bytes back unchanged.
    auto unknown = decode_value(0x2c, test::hex_bytes("abcd"));
    ASSERT_TRUE(unknown);
    ByteBuf raw;
    EXPECT_EQ(encode_value(raw, *unknown), 0x2cu);
    EXPECT_EQ(raw, test::hex_bytes("abcd"));
}

} // namespace
} // namespace automerge::detail
