/*
 * Keeps the change graph of a DocState in step with its op set. apply_change ignores known hashes,
 * queues changes whose deps are not all applied, and passes the rest to apply_ready. apply_ready
 * checks the author's seq, maps the change's actor indexes to the op set's, applies the ops in
 * order and takes them all back on any failure. record then indexes the hash, appends the change
 * to its author's list and replaces the heads it depends on. After each successful apply, queued
 * changes are retried until none is ready.
 */
#include "automerge/doc_state.hpp"

#include "automerge/chunk.hpp"

#include <algorithm>
#include <new>

namespace automerge::detail {

// heads holds change indexes; mapping them to hashes and sorting makes the result independent of
// application order.
std::vector<ChangeHash> DocState::sorted_heads() const
{
    std::vector<ChangeHash> out;
    out.reserve(heads.size());
    for (auto i : heads) {
        out.push_back(changes[i].hash);
    }
    std::sort(out.begin(), out.end());
    return out;
}

bool DocState::knows(const ChangeHash& h) const
{
    if (by_hash.contains(h)) {
        return true;
    }
    // A change waiting in the queue also counts as known, so it is neither queued twice nor
    // applied again; the queue is scanned linearly.
    return std::any_of(queue.begin(), queue.end(), [&](const QueuedChange& q) { return q.hash == h; });
}

namespace {

// Room for one more element, growing by doubling.
template <typename T>
void make_room(std::vector<T>& v)
{
    // Reserving ahead keeps the later push_back onto heads from allocating; capacities grow 0, 4,
    // 12, 28.
    if (v.size() == v.capacity()) {
        v.reserve(v.size() * 2 + 4);
    }
}

} // namespace

void DocState::record(ChangeRecord rec)
{
    const auto index = static_cast<std::uint32_t>(changes.size());
    const std::uint32_t author = rec.actor;
    const ChangeHash hash = rec.hash;
    // Read before rec is moved out. For a change of no ops max_op() gives start_op - 1, hence the
    // has_ops guard; start_op 10 with 3 ops gives 12.
    const bool has_ops = rec.op_count > 0;
    const std::uint64_t last_op = rec.max_op();
    // Everything that may fail to allocate comes first: a failure leaves the
    // state as it was.
    make_room(heads);
    if (actor_changes.size() <= author) {
        actor_changes.resize(author + 1);
    }
    actor_changes[author].prepare_push();
    std::vector<std::uint32_t> deps = rec.deps;
    // Indexed before the push so that a failed push is undone by erasing this one entry.
    by_hash.emplace(hash, index);
    try {
        changes.push_back(std::move(rec));
    } catch (...) {
        by_hash.erase(hash);
        throw;
    }
    // Each dep that is a head stops being one: heads {3, 5} and a new change 6 with deps {5} leave
    // heads {3, 6}.
    for (auto d : deps) {
        auto it = std::find(heads.begin(), heads.end(), d);
        if (it != heads.end()) {
            heads.erase(it);
        }
    }
    heads.push_back(index);
    actor_changes[author].push_back(index);
    if (has_ops) {
        max_op = std::max(max_op, last_op);
    }
}

// by_hash.at needs every dep recorded already, which apply_change ensures by queuing changes whose
// deps are missing.
void DocState::record(const Change& change, const ChangeHash& hash, std::shared_ptr<const ByteBuf> chunk,
                      std::uint32_t author, bool saved_whole)
{
    ChangeRecord rec;
    rec.hash = hash;
    rec.actor = author;
    rec.seq = change.seq;
    rec.start_op = change.start_op;
    rec.op_count = change.ops.size();
    rec.time = change.time;
    rec.message = change.message;
    rec.extra = change.extra;
    rec.saved_whole = saved_whole;
    rec.chunk = std::move(chunk);
    rec.deps.reserve(change.deps.size());
    for (const auto& d : change.deps) {
        rec.deps.push_back(by_hash.at(d));
    }
    record(std::move(rec));
}

Status DocState::apply_ready(Change& change, const ChangeHash& hash, std::shared_ptr<const ByteBuf> chunk)
{
    const std::uint32_t author = ops.intern_actor(change.actor);
    std::vector<std::uint32_t> map;
    map.reserve(1 + change.other_actors.size());
    map.push_back(author);
    for (const auto& a : change.other_actors) {
        map.push_back(ops.intern_actor(a));
    }
    // An author with 3 recorded changes accepts only seq 4: seq 1 to 3 is a duplicate, seq 5 or
    // more is out of order.
    const std::size_t known = author < actor_changes.size() ? actor_changes[author].size() : 0;
    if (change.seq <= known) {
        return Error{ErrorCode::duplicate_seq, "duplicate sequence number " + std::to_string(change.seq) +
                                                   " for actor " + change.actor.to_hex()};
    }
    if (change.seq != known + 1) {
        return Error{ErrorCode::parse, "changes out of order for actor " + change.actor.to_hex()};
    }
    // Asked before the ops' actor indexes are mapped to the op set's.
    const bool saved_whole = !document_rebuilds(change, hash);
    auto remap = [&](Id& id) { id.actor = map[id.actor]; };
    for (auto& op : change.ops) {
        // An object id with counter 0 is left unmapped; of the keys, only element keys carry an
        // actor to map.
        if (op.obj.counter != 0) {
            remap(op.obj);
        }
        if (op.key.kind == Key::Kind::elem) {
            remap(op.key.elem);
        }
        for (auto& p : op.pred) {
            remap(p);
        }
    }
    // A change applies whole or not at all, also when memory runs out.
    std::size_t applied = 0;
    // Undoes the ops applied so far, newest first, each under the id it was applied with.
    auto take_back = [&] {
        for (std::size_t j = applied; j-- > 0;) {
            ops.unapply(change.ops[j], Id{static_cast<std::uint32_t>(change.start_op + j), author});
        }
    };
    try {
        for (; applied < change.ops.size(); ++applied) {
            const Id id{static_cast<std::uint32_t>(change.start_op + applied), author};
            if (auto st = ops.apply(change.ops[applied], id); !st) {
                take_back();
                return st;
            }
        }
        // Inside the try so that a bad_alloc from record also takes the ops back; record leaves
        // the change graph as it was.
        record(change, hash, std::move(chunk), author, saved_whole);
    } catch (const std::bad_alloc&) {
        take_back();
        return Error{ErrorCode::out_of_memory, "out of memory while applying a change"};
    }
    return {};
}

Status DocState::apply_change(Change change, const ChangeHash& hash, std::shared_ptr<const ByteBuf> chunk)
{
    // A known hash is accepted without effect, so applying the same change twice changes nothing.
    if (knows(hash)) {
        return {};
    }
    const bool ready =
        std::all_of(change.deps.begin(), change.deps.end(), [&](const ChangeHash& d) { return by_hash.contains(d); });
    if (!ready) {
        queue.push_back({hash, std::move(change), std::move(chunk)});
        return {};
    }
    if (auto st = apply_ready(change, hash, std::move(chunk)); !st) {
        return st;
    }
    // Queued changes may have become ready.
    bool progress = true;
    while (progress && !queue.empty()) {
        progress = false;
        for (std::size_t i = 0; i < queue.size(); ++i) {
            auto& q = queue[i];
            const bool now_ready = std::all_of(q.change.deps.begin(), q.change.deps.end(),
                                               [&](const ChangeHash& d) { return by_hash.contains(d); });
            if (!now_ready) {
                continue;
            }
            QueuedChange item = std::move(q);
            // Erasing shifts later entries, so the scan restarts from the front after each applied
            // change; it ends when a whole pass applies nothing.
            queue.erase(queue.begin() + static_cast<std::ptrdiff_t>(i));
            if (auto st = apply_ready(item.change, item.hash, std::move(item.chunk)); !st) {
                return st;
            }
            progress = true;
            break;
        }
    }
    return {};
}

} // namespace automerge::detail
