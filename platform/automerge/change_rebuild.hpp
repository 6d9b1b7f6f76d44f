#pragma once
// Rebuilding the changes of a document chunk: a document stores its ops by
// object, with successors; its changes are rebuilt byte for byte (ops by op
// id, with predecessors, deletes restored) and hashed, so that the stored
// heads can be checked and every change can be handed on as a chunk.

#include "automerge/change_columns.hpp"
#include "automerge/columns.hpp"
#include "automerge/op_set.hpp"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace automerge::detail {

struct RebuiltChange {
    ChangeHash hash;
    std::uint64_t start_op = 0;
    std::uint64_t op_count = 0;
    std::shared_ptr<const ByteBuf> chunk; // a type-1 chunk, when kept
};

enum class RebuildMode {
    hash_only,   // the chunks are hashed as they are encoded, not kept
    keep_chunks, // each change's chunk is kept too
};

// `ops` gives the actors (ids and byte order) that `actors` maps the
// document's actor indexes to; the op columns hold `rows` rows, none with
// more successors than `max_ops`.
Result<std::vector<RebuiltChange>> rebuild_changes(const OpSet& ops, const std::vector<RawColumn>& op_columns,
                                                   std::span<const std::uint32_t> actors, const ChangeTable& changes,
                                                   std::uint64_t rows, std::uint64_t max_ops, RebuildMode mode);

} // namespace automerge::detail
