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
// Magic, checksum, type, length and body.
ByteBuf write_chunk(ChunkType type, ByteSpan body, const ChangeHash& hash);

ByteBuf deflate_raw(ByteSpan data);
// Inflates raw DEFLATE; fails when the output would exceed `limit` bytes.
Result<ByteBuf> inflate_raw(ByteSpan data, std::size_t limit);

} // namespace automerge::detail
