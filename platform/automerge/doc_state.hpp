#pragma once
// The shared state behind a Document: the op set and the change graph.

#include "automerge/change.hpp"
#include "automerge/op_set.hpp"

#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

namespace automerge::detail {

struct HashHasher {
    std::size_t operator()(const ChangeHash& h) const
    {
        std::size_t v = 0;
        std::memcpy(&v, h.bytes.data(), sizeof v);
        return v;
    }
};

struct ChangeRecord {
    ChangeHash hash;
    std::uint32_t actor = 0; // index into the op set's actors
    std::uint64_t seq = 0;
    std::uint64_t start_op = 0;
    std::uint64_t op_count = 0;
    std::int64_t time = 0;
    std::string message;
    std::vector<std::uint32_t> deps; // change indexes, in the change's own dep order
    ByteBuf extra;
    std::shared_ptr<const ByteBuf> chunk; // the change as a type-1 chunk

    std::uint64_t max_op() const { return start_op + op_count - 1; }
};

struct QueuedChange {
    ChangeHash hash;
    Change change;
    std::shared_ptr<const ByteBuf> chunk;
};

struct DocState {
    OpSet ops;
    std::vector<ChangeRecord> changes; // in application order
    std::unordered_map<ChangeHash, std::uint32_t, HashHasher> by_hash;
    std::vector<std::vector<std::uint32_t>> actor_changes; // per actor, by seq
    std::vector<std::uint32_t> heads;                      // change indexes
    std::uint64_t max_op = 0;
    std::vector<QueuedChange> queue; // changes waiting for their deps

    std::vector<ChangeHash> sorted_heads() const;
    bool knows(const ChangeHash& h) const;

    // Applies a decoded change (or queues it while deps are missing), then
    // every queued change that became ready.
    Status apply_change(Change change, const ChangeHash& hash, std::shared_ptr<const ByteBuf> chunk);
    // Records a change whose ops are already in the op set.
    void record(const Change& change, const ChangeHash& hash, std::shared_ptr<const ByteBuf> chunk,
                std::uint32_t author);

private:
    Status apply_ready(Change& change, const ChangeHash& hash, std::shared_ptr<const ByteBuf> chunk);
};

// Applies one chunk (change, compressed change or document) to the state.
Status apply_chunk_bytes(DocState& state, std::span<const std::uint8_t> bytes, const Limits& limits,
                         bool& saw_document);

} // namespace automerge::detail
