#include "automerge/chunk.hpp"

#include <openssl/evp.h>
#include <zlib.h>

#include <cstring>

namespace automerge::detail {

namespace {
constexpr std::array<std::uint8_t, 4> magic{0x85, 0x6f, 0x4a, 0x83};
}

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
    ByteBuf out;
    out.reserve(body.size() + 20);
    out.insert(out.end(), magic.begin(), magic.end());
    out.insert(out.end(), hash.bytes.begin(), hash.bytes.begin() + 4);
    out.push_back(static_cast<std::uint8_t>(type));
    put_uleb(out, body.size());
    put_bytes(out, body);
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
    z_stream zs{};
    deflateInit2(&zs, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    ByteBuf out(deflateBound(&zs, static_cast<uLong>(data.size())));
    zs.next_in = const_cast<Bytef*>(data.data());
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

Result<ByteBuf> inflate_raw(ByteSpan data, std::size_t limit)
{
    z_stream zs{};
    if (inflateInit2(&zs, -15) != Z_OK) {
        return Error{ErrorCode::parse, "could not start inflating"};
    }
    ByteBuf out;
    zs.next_in = const_cast<Bytef*>(data.data());
    zs.avail_in = static_cast<uInt>(data.size());
    std::array<std::uint8_t, 16384> buffer{};
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        zs.next_out = buffer.data();
        zs.avail_out = static_cast<uInt>(buffer.size());
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) {
            inflateEnd(&zs);
            return Error{ErrorCode::parse, "corrupt deflate stream"};
        }
        const std::size_t produced = buffer.size() - zs.avail_out;
        if (out.size() + produced > limit) {
            inflateEnd(&zs);
            return Error{ErrorCode::limit, "inflated data exceeds the size limit"};
        }
        out.insert(out.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(produced));
        if (rc == Z_OK && produced == 0 && zs.avail_in == 0) {
            inflateEnd(&zs);
            return Error{ErrorCode::parse, "corrupt deflate stream: truncated"};
        }
    }
    inflateEnd(&zs);
    return out;
}

} // namespace automerge::detail
