#pragma once
// The chunk container (magic, checksum, type, length, body), SHA-256 and raw
// DEFLATE.

#include "automerge/codec.hpp"
#include "automerge/types.hpp"

#include <array>
#include <cstdint>

namespace automerge::detail {

enum class ChunkType : std::uint8_t { document = 0, change = 1, compressed_change = 2, bundle = 3 };

struct RawChunk {
    ChunkType type = ChunkType::document;
    std::array<std::uint8_t, 4> checksum{};
    ByteSpan body;  // as stored (deflated for a compressed change)
    ByteSpan whole; // the chunk's bytes from the magic on
};

// Reads one chunk header and body; checks the checksum except for compressed
// changes, whose checksum covers the inflated change.
Result<RawChunk> read_chunk(Reader& in);

ChangeHash sha256_chunk(ChunkType type, ByteSpan body);

// Writes a chunk whose body comes in pieces, hashing it as it goes: the body
// is never held apart from the chunk. Without `keep_bytes` it only hashes.
class ChunkWriter {
public:
    ChunkWriter(ChunkType type, std::size_t body_size, bool keep_bytes = true);
    ~ChunkWriter();
    ChunkWriter(const ChunkWriter&) = delete;
    ChunkWriter& operator=(const ChunkWriter&) = delete;

    void append(ByteSpan bytes);
    // Once the whole body is in: its hash, also written as the checksum.
    ChangeHash finish();
    ByteBuf take() { return std::move(chunk_); }

private:
    ByteBuf chunk_;
    std::size_t checksum_at_ = 0;
    bool keep_bytes_;
    void* digest_;    // the hash state: this thread's, or its own
    bool own_digest_; // made for this writer (another had the thread's)
};
// Magic, checksum, type, length and body.
ByteBuf write_chunk(ChunkType type, ByteSpan body, const ChangeHash& hash);

ByteBuf deflate_raw(ByteSpan data);

// Inflated bytes. Their buffer grows with realloc, which moves the pages of
// a large block rather than copying them, so growing never holds two copies.
class InflatedBytes {
public:
    InflatedBytes() = default;
    InflatedBytes(InflatedBytes&& other) noexcept : data_(other.data_), size_(other.size_)
    {
        other.data_ = nullptr;
        other.size_ = 0;
    }
    InflatedBytes& operator=(InflatedBytes&& other) noexcept;
    InflatedBytes(const InflatedBytes&) = delete;
    InflatedBytes& operator=(const InflatedBytes&) = delete;
    ~InflatedBytes();

    ByteSpan span() const { return {data_, size_}; }
    std::size_t size() const { return size_; }

private:
    friend Result<InflatedBytes> inflate_raw(ByteSpan data, std::uint64_t& budget);
    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

// Inflates raw DEFLATE in one pass, keeping at most `budget` bytes, and
// lowers the budget by what it keeps. More output than the budget is a
// limit error, as soon as it shows; a failed allocation is out_of_memory.
Result<InflatedBytes> inflate_raw(ByteSpan data, std::uint64_t& budget);

} // namespace automerge::detail
