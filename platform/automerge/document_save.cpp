// Saving the state as one document chunk: the actors that authored a change
// and the heads, then the change and op columns (deflated where long), then
// the heads' change indexes.
#include "automerge/document_save.hpp"

#include "automerge/chunk.hpp"
#include "automerge/document_chunk.hpp"
#include <algorithm>
#include <new>

namespace automerge::detail {

namespace {

// Passed to write_columns as the threshold when deflate is set; 0 is passed otherwise.
constexpr std::size_t deflate_threshold = 256;

} // namespace

ByteBuf save_document_chunk(const DocState& s, bool deflate)
{
    const OpSet& ops = s.ops;
    // Actors that authored a change, sorted by bytes.
    std::vector<std::uint32_t> authors;
    {
        // Each actor is listed once, in first-seen order, before the sort.
        std::vector<bool> seen(ops.actor_count(), false);
        for (const auto& c : s.changes) {
            if (!seen[c.actor]) {
                seen[c.actor] = true;
                authors.push_back(c.actor);
            }
        }
        std::sort(authors.begin(), authors.end(),
                  [&](std::uint32_t a, std::uint32_t b) { return ops.rank(a) < ops.rank(b); });
    }
    // Maps op-set actor indexes to positions in the sorted authors: authors {7, 2} give
    // doc_index[7] = 0 and doc_index[2] = 1. Actors that authored no change keep 0.
    std::vector<std::uint32_t> doc_index(ops.actor_count(), 0);
    for (std::uint32_t i = 0; i < authors.size(); ++i) {
        doc_index[authors[i]] = i;
    }

    ByteBuf body;
    put_uleb(body, authors.size());
    for (auto a : authors) {
        put_prefixed(body, ops.actor(a).bytes());
    }
    const auto heads = s.sorted_heads();
    put_uleb(body, heads.size());
    for (const auto& h : heads) {
        put_bytes(body, h.bytes);
    }

    std::vector<Column> change_columns = save_change_columns(s, doc_index);
    std::vector<Column> op_columns = save_op_columns(ops, doc_index);
    const std::size_t threshold = deflate ? deflate_threshold : 0;
    ByteBuf change_meta, change_data, op_meta, op_data;
    write_columns(change_meta, change_data, change_columns, threshold);
    // Each vector is cleared once written, so its memory goes before the next one is built.
    change_columns.clear();
    write_columns(op_meta, op_data, op_columns, threshold);
    op_columns.clear();
    // heads.size() * 5 leaves room for the trailing index of each head, up to 5 ULEB bytes for a
    // 32-bit value.
    body.reserve(body.size() + change_meta.size() + op_meta.size() + change_data.size() + op_data.size() +
                              heads.size() * 5);
    // The order is the change metadata, the op metadata, the change data, then the op data.
    put_bytes(body, change_meta);
    put_bytes(body, op_meta);
    put_bytes(body, change_data);
    put_bytes(body, op_data);
    for (const auto& h : heads) {
        // Each head's index in state.changes; at() throws if a head has no entry.
        put_uleb(body, s.by_hash.at(h));
    }
    const auto hash = sha256_chunk(ChunkType::document, body);
    return write_chunk(ChunkType::document, body, hash);
}

ByteBuf save_state(const DocState& s, bool deflate)
{
    ByteBuf out;
    // If any change was saved whole, the output is every change's own chunk, in order, instead of
    // one document chunk.
    bool whole = false;
    for (const auto& c : s.changes) {
        whole = whole || c.saved_whole;
    }
    if (whole) {
        for (const auto& c : s.changes) {
            const auto chunk = chunk_of(c);
            // A chunk that cannot be produced is reported as out of memory.
            if (!chunk) {
                throw std::bad_alloc();
            }
            put_bytes(out, *chunk);
        }
    } else {
        out = save_document_chunk(s, deflate);
    }
    // Queued chunks are appended as they are in both cases.
    for (const auto& q : s.queue) {
        put_bytes(out, *q.chunk);
    }
    return out;
}

} // namespace automerge::detail
