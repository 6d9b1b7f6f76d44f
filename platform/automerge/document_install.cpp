/*
 * Brings the rebuilt changes of a loaded document chunk into the state, in one of two ways.
 * install_changes is for a state whose op set already holds the document's ops: it records each
 * change's metadata, indexes it by hash and by actor, raises max_op, and takes the heads from the
 * dependency lists. apply_missing_changes is for a state with history of its own: it decodes each
 * unknown change from its chunk and applies it through DocState::apply_change. Both read `rows`
 * and `rebuilt` at the same index.
 */
#include "automerge/document_install.hpp"

#include "automerge/chunk.hpp"

#include <algorithm>

namespace automerge::detail {

Status install_changes(DocState& state, const ChangeTable& changes, std::vector<RebuiltChange>& rebuilt,
                       const std::shared_ptr<const ChangeSource>& source)
{
    const auto& rows = changes.rows;
    const auto& deps = changes.deps;
    state.changes.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ChangeRow& row = rows[i];
        // Not const because its chunk is moved out into the record below.
        RebuiltChange& rc = rebuilt[i];
        ChangeRecord rec;
        rec.hash = rc.hash;
        rec.actor = row.actor;
        rec.seq = row.seq;
        rec.start_op = rc.start_op;
        rec.op_count = rc.op_count;
        rec.time = row.time;
        if (row.message) {
            rec.message = std::string(*row.message);
        }
        // A row's deps are a slice of the shared `deps` array: deps_begin 3 and deps_count 2 take
        // deps[3] and deps[4].
        rec.deps.assign(deps.begin() + row.deps_begin, deps.begin() + row.deps_begin + row.deps_count);
        rec.extra.assign(row.extra.begin(), row.extra.end());
        rec.chunk = std::move(rc.chunk);
        rec.source = source;
        rec.source_index = static_cast<std::uint32_t>(i);
        // Storing i as the change's index holds only while state.changes started empty, since each
        // record is pushed in row order.
        if (state.by_hash.contains(rec.hash)) {
            return Error{ErrorCode::parse, "a change appears twice"};
        }
        state.by_hash.emplace(rec.hash, static_cast<std::uint32_t>(i));
        // The list grows to fit the actor index: actor 5 with a size of 3 resizes it to 6.
        if (state.actor_changes.size() <= rec.actor) {
            state.actor_changes.resize(rec.actor + 1);
        }
        state.actor_changes[rec.actor].push_back(static_cast<std::uint32_t>(i));
        // A change with no ops has no max op to count.
        if (rec.op_count > 0) {
            state.max_op = std::max(state.max_op, rec.max_op());
        }
        state.changes.push_back(std::move(rec));
    }
    // deps hold change indexes, so a change that no dep names is a head: with 3 changes and deps
    // {0, 1}, the heads are {2}.
    std::vector<bool> referenced(state.changes.size(), false);
    for (auto d : deps) {
        referenced[d] = true;
    }
    for (std::uint32_t i = 0; i < state.changes.size(); ++i) {
        if (!referenced[i]) {
            state.heads.push_back(i);
        }
    }
    return {};
}

Status apply_missing_changes(DocState& state, const ChangeTable& changes, const std::vector<RebuiltChange>& rebuilt)
{
    for (std::size_t i = 0; i < rebuilt.size(); ++i) {
        const RebuiltChange& c = rebuilt[i];
        // Only changes the state lacks are applied, so loading a document twice adds nothing the
        // second time.
        if (state.knows(c.hash)) {
            continue;
        }
        Reader in(*c.chunk);
        auto raw = read_chunk(in);
        if (!raw) {
            return raw.error();
        }
        // No limit applies to decoding here.
        std::uint64_t budget = UINT64_MAX;
        auto change = decode_change_body(raw->body, budget);
        if (!change) {
            return change.error();
        }
        // The document keeps an empty message apart from none; the chunk cannot.
        if (const auto& message = changes.rows[i].message) {
            change->message = std::string(*message);
        }
        if (auto st = state.apply_change(std::move(*change), c.hash, c.chunk); !st) {
            return st;
        }
    }
    return {};
}

} // namespace automerge::detail
