/*
 * Rebuilds the chunks of every change in the loaded document body the first time any chunk is
 * asked for. It caches them under a mutex, so later calls only index the cache.
 */
#include "automerge/change_source.hpp"

#include "automerge/change_columns.hpp"
#include "automerge/change_rebuild.hpp"
#include "automerge/document_header.hpp"
#include "automerge/op_columns.hpp"

namespace automerge::detail {

std::shared_ptr<const ByteBuf> ChangeSource::chunk(std::size_t index) const
{
    std::lock_guard lock(mutex_);
    // An empty cache starts the rebuild. Every failure returns before anything is cached, so a
    // later call starts again from the header.
    if (chunks_.empty()) {
        auto header = read_document_header(body_);
        if (!header) {
            return nullptr;
        }
        std::uint64_t inflate_budget = UINT64_MAX;
        InflatedColumns inflated;
        if (!inflated.inflate(header->change_columns, inflate_budget, change_column_name) ||
            !inflated.inflate(header->op_columns, inflate_budget, op_column_name)) {
            return nullptr;
        }
        // The OpSet only interns the header's actors. The indexes it returns map the document's
        // actor numbers, both for decoding the change columns and for the rebuild.
        OpSet actors_only;
        std::vector<std::uint32_t> actors;
        for (const auto& a : header->actors) {
            actors.push_back(actors_only.intern_actor(a));
        }
        std::uint64_t budget = UINT64_MAX;
        auto changes = decode_change_columns(header->change_columns, actors, budget);
        auto rows = count_op_rows(header->op_columns, UINT64_MAX);
        if (!changes || !rows) {
            return nullptr;
        }
        auto rebuilt = rebuild_changes(actors_only, header->op_columns, actors, *changes, rows->rows, UINT64_MAX,
                                       RebuildMode::keep_chunks);
        if (!rebuilt) {
            return nullptr;
        }
        for (auto& c : *rebuilt) {
            chunks_.push_back(std::move(c.chunk));
        }
    }
    // An index past the last change yields null, the same as a failed rebuild.
    return index < chunks_.size() ? chunks_[index] : nullptr;
}

} // namespace automerge::detail
