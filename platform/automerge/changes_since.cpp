#include "automerge/changes_since.hpp"

#include "automerge/chunk.hpp"
#include "automerge/doc_state.hpp"

#include <algorithm>
#include <queue>
#include <set>
#include <unordered_map>
#include <utility>

namespace automerge {
namespace {

using detail::ChangeRecord;
using detail::DocState;

constexpr std::uint8_t from_current = 1; // reachable from the current heads
constexpr std::uint8_t from_given = 2;   // reachable from the given heads
constexpr std::uint8_t queued = 4;

// The indexes of the changes reachable from the current heads and not from
// `given`, ascending; none when a dependency does not come before its change
// (the walk relies on application order being an order of dependencies).
//
// The walk takes changes from the highest index down, so every change is
// taken after all changes that could depend on it and its marks are final by
// then. It stops as soon as no queued change is reachable from the current
// heads alone: everything older is known to the given heads too.
std::optional<std::vector<std::uint32_t>> new_change_indexes(const DocState& state,
                                                             const std::vector<std::uint32_t>& given)
{
    std::unordered_map<std::uint32_t, std::uint8_t> marks;
    std::priority_queue<std::uint32_t> pending;
    std::size_t pending_current_only = 0;

    const auto mark = [&](std::uint32_t index, std::uint8_t reach) {
        auto [it, fresh] = marks.try_emplace(index, std::uint8_t{0});
        const std::uint8_t before = it->second;
        const std::uint8_t after = static_cast<std::uint8_t>(before | reach | (fresh ? queued : 0));
        if (after == before) {
            return;
        }
        it->second = after;
        if (fresh) {
            pending.push(index);
        }
        const bool was_current_only = (before & queued) != 0 && (before & 3) == from_current;
        const bool is_current_only = (after & queued) != 0 && (after & 3) == from_current;
        if (is_current_only && !was_current_only) {
            ++pending_current_only;
        } else if (was_current_only && !is_current_only) {
            --pending_current_only;
        }
    };

    for (const std::uint32_t head : state.heads) {
        mark(head, from_current);
    }
    for (const std::uint32_t head : given) {
        mark(head, from_given);
    }

    std::vector<std::uint32_t> found;
    while (!pending.empty() && pending_current_only > 0) {
        const std::uint32_t index = pending.top();
        pending.pop();
        std::uint8_t& entry = marks[index];
        const std::uint8_t reach = entry & 3;
        entry = reach;
        if (reach == from_current) {
            --pending_current_only;
            found.push_back(index);
        }
        for (const std::uint32_t dep : state.changes[index].deps) {
            if (dep >= index) {
                return std::nullopt;
            }
            mark(dep, reach);
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

ObjId public_obj(const detail::Change& change, detail::Id id)
{
    if (id.counter == 0) {
        return ObjId::root();
    }
    const ActorId& actor = id.actor == 0 ? change.actor : change.other_actors[id.actor - 1];
    return ObjId{id.counter, actor};
}

// Adds the ops of one decoded change to `out`. Writes into an object the
// same change made are not listed: the object is new as a whole.
void collect_ops(const detail::Change& change, ChangesSince& out, std::set<std::pair<ObjId, std::string>>& seen_keys,
                 std::set<ObjId>& seen_sequences)
{
    for (std::size_t i = 0; i < change.ops.size(); ++i) {
        const detail::ChangeOp& op = change.ops[i];
        const bool made_here = op.obj.counter != 0 && op.obj.actor == 0 && op.obj.counter >= change.start_op;
        ObjId obj = public_obj(change, op.obj);
        std::string key;
        if (op.key.kind == detail::Key::Kind::map) {
            key = op.key.map_key;
            if (!made_here && seen_keys.emplace(obj, key).second) {
                out.keys.push_back({obj, key});
            }
        } else if (!made_here && seen_sequences.insert(obj).second) {
            out.sequences.push_back(obj);
        }
        if (detail::is_make(op.action)) {
            out.created.push_back({ObjId{change.start_op + i, change.actor}, std::move(obj), std::move(key),
                                   detail::made_type(op.action)});
        }
    }
}

} // namespace

std::optional<ChangesSince> Document::changes_since(std::span<const ChangeHash> heads, std::uint64_t max_ops) const
{
    const std::shared_ptr<const DocState> state = committed_state();
    std::vector<std::uint32_t> given;
    given.reserve(heads.size());
    for (const ChangeHash& head : heads) {
        if (!state->by_hash.contains(head)) {
            return std::nullopt;
        }
        given.push_back(state->by_hash.at(head));
    }
    const auto indexes = new_change_indexes(*state, given);
    if (!indexes) {
        return std::nullopt;
    }

    ChangesSince out;
    out.change_count = indexes->size();
    for (const std::uint32_t index : *indexes) {
        out.op_count += state->changes[index].op_count;
        if (out.op_count > max_ops) {
            return std::nullopt;
        }
    }
    std::set<std::pair<ObjId, std::string>> seen_keys;
    std::set<ObjId> seen_sequences;
    for (const std::uint32_t index : *indexes) {
        const ChangeRecord& record = state->changes[index];
        if (!record.chunk) {
            return std::nullopt;
        }
        detail::Reader in(*record.chunk);
        auto raw = detail::read_chunk(in);
        if (!raw) {
            return std::nullopt;
        }
        std::uint64_t budget = UINT64_MAX;
        auto change = detail::decode_change_body(raw->body, budget);
        if (!change) {
            return std::nullopt;
        }
        collect_ops(*change, out, seen_keys, seen_sequences);
    }
    return out;
}

} // namespace automerge
