/*
 * Applies a byte sequence of back-to-back chunks to a DocState, one chunk at a time in input
 * order. Change chunks are decoded, hashed and applied together with a copy of their bytes.
 * Compressed changes are inflated, checked and kept as plain change chunks. Document chunks go to
 * load_document_chunk, and a bundle chunk ends the load with an error.
 */
#include "automerge/chunk.hpp"
#include "automerge/doc_state.hpp"
#include "automerge/document_chunk.hpp"

#include <cstring>

namespace automerge::detail {

Status apply_chunk_bytes(DocState& state, std::span<const std::uint8_t> bytes, const Limits& limits,
                         bool& first_was_document)
{
    Reader in(bytes);
    // One op budget and one inflate budget serve every chunk, so the limits cap the whole input
    // rather than each chunk.
    std::uint64_t ops_budget = limits.max_ops;
    std::uint64_t inflate_budget = limits.max_inflated;
    bool first = true;
    while (!in.at_end()) {
        auto raw = read_chunk(in);
        if (!raw) {
            // The first failing chunk ends the load; changes from earlier chunks stay applied,
            // since nothing here undoes them.
            return raw.error();
        }
        const bool is_first = first;
        first = false;
        switch (raw->type) {
        case ChunkType::change: {
            auto change = decode_change_body(raw->body, ops_budget);
            if (!change) {
                return change.error();
            }
            const auto hash = sha256_chunk(ChunkType::change, raw->body);
            auto chunk = std::make_shared<const ByteBuf>(raw->whole.begin(), raw->whole.end());
            if (auto st = state.apply_change(std::move(*change), hash, std::move(chunk)); !st) {
                return st;
            }
            break;
        }
        case ChunkType::compressed_change: {
            auto inflated = inflate_raw(raw->body, inflate_budget);
            if (!inflated) {
                return Error{inflated.error().code, inflated.error().message + " in a compressed change"};
            }
            const ByteSpan body = inflated->span();
            const auto hash = sha256_chunk(ChunkType::change, body);
            // The hash covers the inflated body taken as an uncompressed change, and its first 4
            // bytes must equal the compressed chunk's checksum.
            if (std::memcmp(hash.bytes.data(), raw->checksum.data(), 4) != 0) {
                return Error{ErrorCode::parse, "bad checksum"};
            }
            auto change = decode_change_body(body, ops_budget);
            if (!change) {
                return change.error();
            }
            // The kept bytes are a rebuilt uncompressed change chunk, so they match the hash
            // applied with the change.
            auto chunk = std::make_shared<const ByteBuf>(write_chunk(ChunkType::change, body, hash));
            if (auto st = state.apply_change(std::move(*change), hash, std::move(chunk)); !st) {
                return st;
            }
            break;
        }
        case ChunkType::document: {
            if (is_first) {
                // Only ever set, never cleared: the caller's value stands unless the first chunk
                // is a document.
                first_was_document = true;
            }
            if (auto st = load_document_chunk(state, raw->body, ops_budget, inflate_budget); !st) {
                return st;
            }
            break;
        }
        case ChunkType::bundle:
            return Error{ErrorCode::parse, "bundle chunks are not supported"};
        }
    }
    return {};
}

} // namespace automerge::detail
