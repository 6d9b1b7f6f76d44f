#include "automerge/chunk.hpp"

#include <libdeflate.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace automerge::detail {

namespace {
constexpr std::array<std::uint8_t, 4> magic{0x85, 0x6f, 0x4a, 0x83};
// Level 1 keeps saving fast; files come out a few percent larger than the
// reference's level-6 output.
constexpr int deflate_level = 1;
} // namespace

ChangeHash sha256_chunk(ChunkType type, ByteSpan body)
{
    ByteBuf header;
    header.push_back(static_cast<std::uint8_t>(type));
    put_uleb(header, body.size());
    ChangeHash hash;
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    unsigned int len = 0;
    EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr);
    EVP_DigestUpdate(ctx, header.data(), header.size());
    EVP_DigestUpdate(ctx, body.data(), body.size());
    EVP_DigestFinal_ex(ctx, hash.bytes.data(), &len);
    EVP_MD_CTX_free(ctx);
    return hash;
}

ByteBuf write_chunk(ChunkType type, ByteSpan body, const ChangeHash& hash)
{
    ByteBuf header;
    header.reserve(19);
    header.assign(magic.begin(), magic.end());
    header.insert(header.end(), hash.bytes.begin(), hash.bytes.begin() + 4);
    header.push_back(static_cast<std::uint8_t>(type));
    put_uleb(header, body.size());
    ByteBuf out(header.size() + body.size());
    std::memcpy(out.data(), header.data(), header.size());
    if (!body.empty()) {
        std::memcpy(out.data() + header.size(), body.data(), body.size());
    }
    return out;
}

Result<RawChunk> read_chunk(Reader& in)
{
    const std::uint8_t* start = in.position();
    ByteSpan m;
    ByteSpan checksum;
    std::uint8_t type = 0;
    ByteSpan body;
    if (!in.take(4, m) || std::memcmp(m.data(), magic.data(), 4) != 0) {
        return Error{ErrorCode::parse, in.ok() ? "unable to parse chunk: invalid magic bytes" : "unable to parse chunk: not enough data"};
    }
    if (!in.take(4, checksum) || !in.byte(type) || !in.prefixed(body)) {
        return Error{ErrorCode::parse, std::string("unable to parse chunk: ") + in.error};
    }
    if (type > 3) {
        return Error{ErrorCode::parse, "unable to parse chunk: unknown chunk type"};
    }
    RawChunk chunk;
    chunk.type = static_cast<ChunkType>(type);
    std::memcpy(chunk.checksum.data(), checksum.data(), 4);
    chunk.body = body;
    chunk.whole = {start, static_cast<std::size_t>(in.position() - start)};
    if (chunk.type != ChunkType::compressed_change) {
        const auto hash = sha256_chunk(chunk.type, body);
        if (std::memcmp(hash.bytes.data(), chunk.checksum.data(), 4) != 0) {
            return Error{ErrorCode::parse, "bad checksum"};
        }
    }
    return chunk;
}

ByteBuf deflate_raw(ByteSpan data)
{
    // libdeflate compresses several times faster than zlib at a similar ratio.
    static thread_local std::unique_ptr<libdeflate_compressor, void (*)(libdeflate_compressor*)> compressor(
        libdeflate_alloc_compressor(deflate_level), libdeflate_free_compressor);
    ByteBuf out(libdeflate_deflate_compress_bound(compressor.get(), data.size()));
    const std::size_t n = libdeflate_deflate_compress(compressor.get(), data.data(), data.size(), out.data(), out.size());
    out.resize(n);
    return out;
}

Result<ByteBuf> inflate_raw(ByteSpan data, std::size_t limit)
{
    // Inflate into a buffer that doubles until the data fits or the limit is
    // reached, so a DEFLATE bomb costs at most `limit` bytes.
    static thread_local std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor*)> decompressor(
        libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
    std::size_t capacity = std::min<std::size_t>(limit, std::max<std::size_t>(65536, data.size() * 8));
    ByteBuf out;
    for (;;) {
        out.resize(capacity);
        std::size_t produced = 0;
        const auto rc = libdeflate_deflate_decompress(decompressor.get(), data.data(), data.size(), out.data(),
                                                      out.size(), &produced);
        if (rc == LIBDEFLATE_SUCCESS) {
            out.resize(produced);
            return out;
        }
        if (rc != LIBDEFLATE_INSUFFICIENT_SPACE) {
            return Error{ErrorCode::parse, "corrupt deflate stream"};
        }
        if (capacity >= limit) {
            return Error{ErrorCode::limit, "inflated data exceeds the size limit"};
        }
        capacity = capacity > limit / 2 ? limit : capacity * 2;
    }
}

} // namespace automerge::detail
