/*
 * Frames, hashes and compresses chunks. A chunk is the magic bytes, the first four bytes of its
 * SHA-256 hash, a type byte, a ULEB body length and the body, and the hash covers only the type,
 * length and body. sha256_chunk and ChunkWriter share one digest context per thread, lent to one
 * user at a time; an overlapping user gets a fresh context. read_chunk parses and verifies this
 * framing, and write_chunk builds it from a known hash. deflate_raw and inflate_raw handle
 * headerless DEFLATE, with inflation bounded by the caller's byte budget.
 */
#include "automerge/chunk.hpp"

#include <libdeflate.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace automerge::detail {

namespace {
// The four bytes that open every chunk; read_chunk rejects input that starts otherwise.
constexpr std::array<std::uint8_t, 4> magic{0x85, 0x6f, 0x4a, 0x83};
// Level 1 keeps saving fast; files come out a few percent larger than the
// reference's level-6 output.
constexpr int deflate_level = 1;

// A hash state per thread, made once (changes are hashed by the thousand),
// and whether a chunk writer holds it.
struct ThreadDigest {
    // Allocated once per thread on first use; thread_digest turns a null context from a failed
    // allocation into bad_alloc on every access.
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx{EVP_MD_CTX_new(), EVP_MD_CTX_free};
    // True while sha256_chunk or a ChunkWriter uses ctx, so an overlapping user on the same thread
    // gets its own context instead of resetting one mid-hash.
    bool lent = false;
};

ThreadDigest& thread_digest()
{
    static thread_local ThreadDigest digest;
    if (!digest.ctx) {
        throw std::bad_alloc();
    }
    return digest;
}

// The thread's hash state when no writer holds it, else one of its own.
EVP_MD_CTX* borrow_digest(bool& own)
{
    ThreadDigest& digest = thread_digest();
    // When own is true the caller must free the returned context; otherwise it must clear lent
    // when done, as sha256_chunk and ~ChunkWriter do.
    own = digest.lent;
    if (!own) {
        digest.lent = true;
        return digest.ctx.get();
    }
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    if (ctx == nullptr) {
        throw std::bad_alloc();
    }
    return ctx;
}

} // namespace

ChangeHash sha256_chunk(ChunkType type, ByteSpan body)
{
    ByteBuf header;
    // The hash covers the type byte and ULEB length before the body, never the magic or checksum,
    // so a chunk's checksum is a prefix of the hash of the bytes after it.
    header.push_back(static_cast<std::uint8_t>(type));
    put_uleb(header, body.size());
    ChangeHash hash;
    // Never held across a call, so never in a writer's way (a writer holds
    // the state only while its chunk is written).
    bool own = false;
    EVP_MD_CTX* ctx = borrow_digest(own);
    unsigned int len = 0;
    EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr);
    EVP_DigestUpdate(ctx, header.data(), header.size());
    EVP_DigestUpdate(ctx, body.data(), body.size());
    EVP_DigestFinal_ex(ctx, hash.bytes.data(), &len);
    if (own) {
        EVP_MD_CTX_free(ctx);
    } else {
        thread_digest().lent = false;
    }
    return hash;
}

ChunkWriter::ChunkWriter(ChunkType type, std::size_t body_size, bool keep_bytes)
    : keep_bytes_(keep_bytes), digest_(borrow_digest(own_digest_))
{
    ByteBuf type_and_length;
    type_and_length.push_back(static_cast<std::uint8_t>(type));
    put_uleb(type_and_length, body_size);
    if (keep_bytes_) {
        // Room for the magic, four checksum bytes, type, length and the declared body, so
        // appending exactly body_size bytes never reallocates.
        chunk_.reserve(magic.size() + 4 + type_and_length.size() + body_size);
        chunk_.insert(chunk_.end(), magic.begin(), magic.end());
        checksum_at_ = chunk_.size();
        // Placeholder checksum; finish overwrites it once the hash is known.
        chunk_.insert(chunk_.end(), 4, 0);
        chunk_.insert(chunk_.end(), type_and_length.begin(), type_and_length.end());
    }
    // Hashing starts with the type and length, as in sha256_chunk, so both give the same hash for
    // the same type and body.
    auto* ctx = static_cast<EVP_MD_CTX*>(digest_);
    EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr);
    EVP_DigestUpdate(ctx, type_and_length.data(), type_and_length.size());
}

ChunkWriter::~ChunkWriter()
{
    if (own_digest_) {
        EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(digest_));
    } else {
        thread_digest().lent = false;
    }
}

void ChunkWriter::append(ByteSpan bytes)
{
    if (bytes.empty()) {
        return;
    }
    if (keep_bytes_) {
        chunk_.insert(chunk_.end(), bytes.begin(), bytes.end());
    }
    EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(digest_), bytes.data(), bytes.size());
}

ChangeHash ChunkWriter::finish()
{
    ChangeHash hash;
    unsigned int len = 0;
    // Call once, after every body byte has been appended; the chunk's checksum becomes the first
    // four bytes of this hash.
    EVP_DigestFinal_ex(static_cast<EVP_MD_CTX*>(digest_), hash.bytes.data(), &len);
    if (keep_bytes_) {
        std::memcpy(chunk_.data() + checksum_at_, hash.bytes.data(), 4);
    }
    return hash;
}

ByteBuf write_chunk(ChunkType type, ByteSpan body, const ChangeHash& hash)
{
    ByteBuf header;
    // Four magic bytes, four checksum bytes, one type byte and at most ten for a 64-bit ULEB
    // length.
    header.reserve(19);
    header.assign(magic.begin(), magic.end());
    header.insert(header.end(), hash.bytes.begin(), hash.bytes.begin() + 4);
    header.push_back(static_cast<std::uint8_t>(type));
    put_uleb(header, body.size());
    ByteBuf out;
    out.reserve(header.size() + body.size());
    out.insert(out.end(), header.begin(), header.end());
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

Result<RawChunk> read_chunk(Reader& in)
{
    const std::uint8_t* start = in.position();
    ByteSpan m;
    ByteSpan checksum;
    std::uint8_t type = 0;
    ByteSpan body;
    // A short read fails the reader, so ok() tells running out of data apart from bytes that are
    // not the magic.
    if (!in.take(4, m) || std::memcmp(m.data(), magic.data(), 4) != 0) {
        return Error{ErrorCode::parse, in.ok() ? "unable to parse chunk: invalid magic bytes" : "unable to parse chunk: not enough data"};
    }
    // prefixed reads the ULEB body length and takes that many bytes; the reader's first error
    // becomes the message.
    if (!in.take(4, checksum) || !in.byte(type) || !in.prefixed(body)) {
        return Error{ErrorCode::parse, std::string("unable to parse chunk: ") + in.error};
    }
    // Only the four ChunkType values 0 to 3 are accepted, before the cast to the enum.
    if (type > 3) {
        return Error{ErrorCode::parse, "unable to parse chunk: unknown chunk type"};
    }
    RawChunk chunk;
    chunk.type = static_cast<ChunkType>(type);
    std::memcpy(chunk.checksum.data(), checksum.data(), 4);
    chunk.body = body;
    // whole runs from the magic to the end of the body.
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
    // The buffer is sized to libdeflate's worst-case bound so compression cannot run out of room,
    // then trimmed to the bytes actually written.
    ByteBuf out(libdeflate_deflate_compress_bound(compressor.get(), data.size()));
    const std::size_t n = libdeflate_deflate_compress(compressor.get(), data.data(), data.size(), out.data(), out.size());
    out.resize(n);
    return out;
}

// Frees its own block before taking the other's; self-assignment changes nothing.
InflatedBytes& InflatedBytes::operator=(InflatedBytes&& other) noexcept
{
    if (this != &other) {
        std::free(data_);
        data_ = other.data_;
        size_ = other.size_;
        other.data_ = nullptr;
        other.size_ = 0;
    }
    return *this;
}

InflatedBytes::~InflatedBytes()
{
    std::free(data_);
}

Result<InflatedBytes> inflate_raw(ByteSpan data, std::uint64_t& budget)
{
    const Error corrupt{ErrorCode::parse, "corrupt deflate stream"};
    const Error too_large{ErrorCode::limit, "inflated data exceeds the size limit"};
    const Error no_memory{ErrorCode::out_of_memory, "out of memory while inflating"};
    z_stream zs{};
    // A window of -15 selects raw DEFLATE with a 32 KiB window, so no zlib header or trailer is
    // expected.
    if (inflateInit2(&zs, -15) != Z_OK) {
        return no_memory;
    }
    // Ends the zlib stream on every return path, including the error returns.
    struct End {
        z_stream& zs;
        ~End() { inflateEnd(&zs); }
    } end{zs};

    InflatedBytes out;
    // Capacity never exceeds the budget and is capped at half of SIZE_MAX, so a doubled capacity
    // still fits size_t.
    const std::uint64_t limit = std::min<std::uint64_t>(budget, SIZE_MAX / 2);
    // Runs of equal bytes inflate at up to about 1000 to 1; most columns
    // at a few to 1.
    std::size_t capacity = static_cast<std::size_t>(
        std::min<std::uint64_t>(limit, std::max<std::uint64_t>(std::uint64_t{1} << 16, data.size() * std::uint64_t{4})));
    // For 1,000 input bytes the first buffer is max(65,536, 4,000) = 65,536 bytes unless the
    // budget is smaller. A zero budget allocates nothing and goes straight to the one-byte probe.
    if (capacity > 0) {
        out.data_ = static_cast<std::uint8_t*>(std::malloc(capacity));
        if (out.data_ == nullptr) {
            return no_memory;
        }
    }
    zs.next_in = const_cast<Bytef*>(data.data());
    // Input beyond what one call takes is fed in pieces.
    std::size_t input_left = data.size();
    // zlib's avail_in is 32 bits wide, so input is handed over at most UINT32_MAX bytes at a time,
    // and topped up only after zlib has used the previous piece.
    auto feed = [&] {
        if (zs.avail_in == 0 && input_left > 0) {
            zs.avail_in = static_cast<uInt>(std::min<std::size_t>(input_left, UINT32_MAX));
            input_left -= zs.avail_in;
        }
    };
    for (;;) {
        feed();
        zs.next_out = out.data_ + out.size_;
        const std::size_t room = std::min<std::size_t>(capacity - out.size_, UINT32_MAX);
        zs.avail_out = static_cast<uInt>(room);
        unsigned char spare = 0;
        if (room == 0) {
            // Full at the budget: the stream may still end without output.
            zs.next_out = &spare;
            zs.avail_out = 1;
        }
        const int rc = inflate(&zs, Z_NO_FLUSH);
        // In probe mode, any byte written to the spare slot means the output has passed the
        // budget.
        const std::size_t produced = (room == 0 ? 1 : room) - zs.avail_out;
        if (room == 0 && produced != 0) {
            return too_large;
        }
        out.size_ += room == 0 ? 0 : produced;
        if (rc == Z_STREAM_END) {
            break;
        }
        if (rc == Z_MEM_ERROR) {
            return no_memory;
        }
        // Z_BUF_ERROR only means no progress was possible in this call, which more input or a
        // larger buffer resolves; any other code is corrupt data.
        if (rc != Z_OK && rc != Z_BUF_ERROR) {
            return corrupt;
        }
        if (zs.avail_out != 0 && zs.avail_in == 0 && input_left == 0) {
            return corrupt; // the stream ends before its last block
        }
        // The buffer doubles, 65,536 to 131,072 to 262,144, until it reaches the limit; from then
        // on a full buffer takes the probe path.
        if (out.size_ == capacity && capacity < limit) {
            const std::size_t grown = static_cast<std::size_t>(std::min<std::uint64_t>(limit, std::uint64_t{capacity} * 2));
            auto* bigger = static_cast<std::uint8_t*>(std::realloc(out.data_, grown));
            if (bigger == nullptr) {
                return no_memory;
            }
            out.data_ = bigger;
            capacity = grown;
        }
    }
    if (out.size_ != capacity && out.size_ > 0) {
        // Give back what the estimate overshot; shrinking keeps the block.
        if (auto* fitted = static_cast<std::uint8_t*>(std::realloc(out.data_, out.size_))) {
            out.data_ = fitted;
        }
    }
    // The budget is lowered only on success and only by the bytes kept, so successive calls draw
    // on one allowance.
    budget -= out.size_;
    return out;
}

} // namespace automerge::detail
