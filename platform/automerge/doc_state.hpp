#pragma once
// The shared state behind a Document: the op set and the change graph.

#include "automerge/change.hpp"
#include "automerge/change_source.hpp"
#include "automerge/cow.hpp"
#include "automerge/op_set.hpp"

#include <array>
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

// Change hashes to change indexes, in shards that forks share until one of
// them adds a change to it.
class ChangeIndex {
public:
    bool contains(const ChangeHash& h) const
    {
        const auto& s = shards_[shard(h)];
        return s && s->contains(h);
    }
    std::uint32_t at(const ChangeHash& h) const { return shards_[shard(h)]->at(h); }
    void emplace(const ChangeHash& h, std::uint32_t index)
    {
        auto& s = shards_[shard(h)];
        if (!s) {
            s = std::make_shared<Map>();
        }
        own(s).emplace(h, index);
    }
    void erase(const ChangeHash& h)
    {
        if (auto& s = shards_[shard(h)]) {
            own(s).erase(h);
        }
    }

private:
    using Map = std::unordered_map<ChangeHash, std::uint32_t, HashHasher>;
    static constexpr std::size_t shard_count = 64;
    static std::size_t shard(const ChangeHash& h) { return h.bytes[31] % shard_count; }

    std::array<std::shared_ptr<Map>, shard_count> shards_;
};

struct ChangeRecord {
    ChangeHash hash;
    std::uint32_t actor = 0; // index into the op set's actors
    std::uint64_t seq = 0;
    std::uint64_t start_op = 0;
    std::uint64_t op_count = 0;
    std::int64_t time = 0;
    std::optional<std::string> message; // "" is kept apart from none
    std::vector<std::uint32_t> deps; // change indexes, in the change's own dep order
    ByteBuf extra;
    // The change as a type-1 chunk; a loaded change has none until asked for
    // (see chunk_of), and keeps where to rebuild it from instead.
    std::shared_ptr<const ByteBuf> chunk;
    std::shared_ptr<const ChangeSource> source;
    std::uint32_t source_index = 0;
    // Set when a document chunk could not rebuild this change's bytes (see
    // document_rebuilds), so that a save keeps its chunk as it came.
    bool saved_whole = false;

    std::uint64_t max_op() const { return start_op + op_count - 1; }
};

// The chunk of a recorded change; null only when memory runs out rebuilding it.
inline std::shared_ptr<const ByteBuf> chunk_of(const ChangeRecord& record)
{
    if (record.chunk || !record.source) {
        return record.chunk;
    }
    return record.source->chunk(record.source_index);
}

struct QueuedChange {
    ChangeHash hash;
    Change change;
    std::shared_ptr<const ByteBuf> chunk;
};

struct DocState {
    OpSet ops;
    ChunkedVector<ChangeRecord, 128> changes; // in application order
    ChangeIndex by_hash;
    // Per actor, the indexes of its changes by seq: shared in pieces with
    // forks like the changes themselves.
    std::vector<ChunkedVector<std::uint32_t, 1024>> actor_changes;
    std::vector<std::uint32_t> heads;                      // change indexes
    std::uint64_t max_op = 0;
    std::vector<QueuedChange> queue; // changes waiting for their deps

    std::vector<ChangeHash> sorted_heads() const;
    bool knows(const ChangeHash& h) const;

    // Applies a decoded change (or queues it while deps are missing), then
    // every queued change that became ready.
    Status apply_change(Change change, const ChangeHash& hash, std::shared_ptr<const ByteBuf> chunk);
    // Records a change whose ops are already in the op set; `saved_whole`
    // as in ChangeRecord.
    void record(const Change& change, const ChangeHash& hash, std::shared_ptr<const ByteBuf> chunk,
                std::uint32_t author, bool saved_whole);
    // The same for a record made already. Should an allocation fail, the
    // state is left as it was.
    void record(ChangeRecord rec);

private:
    Status apply_ready(Change& change, const ChangeHash& hash, std::shared_ptr<const ByteBuf> chunk);
};

// Applies one chunk (change, compressed change or document) to the state.
Status apply_chunk_bytes(DocState& state, std::span<const std::uint8_t> bytes, const Limits& limits,
                         bool& saw_document);

} // namespace automerge::detail
