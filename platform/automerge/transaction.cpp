/*
 * Builds local changes. A Transaction turns each edit into a ChangeOp, applies it to the
 * document's op set at once, and keeps it pending under the next op counter. Only one transaction
 * may be open on a document, which is tracked through the document's tx_ pointer. Commit encodes
 * the pending ops into a change with deps, an actor table and a sequence number, and records it.
 * Rollback, which the destructor also runs, unapplies the pending ops newest first, and running
 * out of memory during an edit or a commit comes back as an error value.
 */
#include "automerge/chunk.hpp"
#include "automerge/doc_state.hpp"
#include "automerge/document.hpp"

#include <algorithm>
#include <new>

namespace automerge {

using detail::Action;
using detail::ChangeOp;
using detail::DocState;
using detail::Id;
using detail::Key;
using detail::Object;
using detail::Op;
using detail::OpList;

namespace {

// The ops of a transaction in blocks that never move: a large transaction
// (a row inserted above 100,000 cells writes some 230,000 ops) does not copy
// all its ops again each time they outgrow their storage. The first block
// grows as a vector does, so that small transactions stay small.
class PendingOps {
public:
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // Every block but the last is full at block_size, so op i lies in block i / 256 at slot i %
    // 256; op 600 is block 2, slot 88.
    const ChangeOp& operator[](std::size_t i) const { return blocks_[i / block_size][i % block_size]; }

    // Makes room for one more op, so that the push_back that follows
    // allocates nothing (and so cannot fail).
    void reserve_one()
    {
        // The last block still has spare capacity.
        if (!blocks_.empty() && blocks_.back().size() < blocks_.back().capacity()) {
            return;
        }
        // The lone first block doubles, capped at block_size: capacities run 8, 16, 32 and so on
        // up to 256, and blocks after it start at full size.
        if (blocks_.size() == 1 && blocks_.front().size() < block_size) {
            blocks_.front().reserve(std::min(block_size, blocks_.front().size() * 2));
            return;
        }
        // The outer vector grows geometrically; reallocating it moves only the blocks' buffers,
        // never the ops themselves.
        if (blocks_.size() == blocks_.capacity()) {
            blocks_.reserve(blocks_.size() * 2 + 4);
        }
        std::vector<ChangeOp> block;
        // The very first block starts with room for 8 ops; later blocks are made full size at
        // once.
        block.reserve(blocks_.empty() ? 8 : block_size);
        blocks_.push_back(std::move(block));
    }
    void push_back(ChangeOp&& op)
    {
        // Relies on reserve_one having run just before: back() must exist and have room.
        blocks_.back().push_back(std::move(op));
        ++size_;
    }

private:
    static constexpr std::size_t block_size = 256;
    std::vector<std::vector<ChangeOp>> blocks_;
    std::size_t size_ = 0;
};

} // namespace

// The state of an open transaction; the transaction counts as open exactly while it holds one.
struct Transaction::Pending {
    std::uint32_t actor = 0; // index of the document's actor
    // Counter of the first pending op; pending op i gets counter start_op + i.
    std::uint64_t start_op = 0;
    PendingOps ops;
    // The actors other than the author that the pending ops refer to, noted
    // as each op is added while it is at hand, so that the commit need not
    // walk every op once more for its actor table.
    std::vector<std::uint32_t> others;

    // Ids with counter 0 are kept as they are by the commit's remap, so their actor needs no table
    // entry, and the author is never noted because it takes index 0 of the change's table. The
    // lookup is a linear scan of the actors noted so far.
    void note_actor(const Id& id)
    {
        if (id.counter != 0 && id.actor != actor && std::find(others.begin(), others.end(), id.actor) == others.end()) {
            others.push_back(id.actor);
        }
    }
    void note_actors(const ChangeOp& op)
    {
        note_actor(op.obj);
        // Only element keys carry an id; map keys are strings.
        if (op.key.kind == Key::Kind::elem) {
            note_actor(op.key.elem);
        }
        for (const auto& p : op.pred) {
            note_actor(p);
        }
    }
};

Result<Transaction> Document::transaction()
{
    // Refuses a second transaction or an empty actor; otherwise the new transaction registers
    // itself on the document.
    if (tx_ != nullptr) {
        return Error{ErrorCode::transaction_open, "a transaction is already open on this document"};
    }
    if (actor_.empty()) {
        return Error{ErrorCode::invalid_actor, "the document has an empty actor id"};
    }
    return Transaction(*this);
}

Transaction::Transaction(Document& doc) : doc_(&doc), pending_(std::make_unique<Pending>())
{
    DocState& s = doc.mutable_state();
    // Interns the document's actor, so that ops can name it by index.
    pending_->actor = s.ops.intern_actor(doc.actor_);
    // The pending ops continue numbering after the highest counter the document has seen.
    pending_->start_op = s.max_op + 1;
    doc.tx_ = this;
}

Transaction::Transaction(Transaction&& other) noexcept : doc_(other.doc_), pending_(std::move(other.pending_))
{
    // The moved-from transaction loses its document and its pending state, so its destructor's
    // rollback does nothing, and the document's tx_ now points at the new object.
    other.doc_ = nullptr;
    if (doc_ != nullptr && pending_) {
        doc_->tx_ = this;
    }
}

Transaction::~Transaction()
{
    // A transaction that is neither committed nor rolled back is undone when it goes away.
    rollback();
}

std::size_t Transaction::pending_ops() const
{
    return pending_ ? pending_->ops.size() : 0;
}

namespace {

Error no_transaction()
{
    return Error{ErrorCode::transaction_open, "the transaction has already ended"};
}

// Where an edit lands: the object and the ops at its key or element, both
// writable, so that the op set applies the edit there without finding them
// again.
struct Target {
    Object* obj = nullptr;
    Key key;
    OpList* slot = nullptr; // current ops at the key or element, if any
};

// The object with this id, writable; `index_hint` is where a read found it
// (a stale or absent hint falls back to the lookup by id).
Object* object_for_edit(DocState& s, const ObjId& obj_id, std::uint32_t index_hint)
{
    // Maps the public id to the op set's internal one; an unknown id gives null.
    const auto internal = s.ops.internal_id(obj_id);
    if (!internal) {
        return nullptr;
    }
    // The hint is used only when the object at that index has the expected id, so a hint made
    // stale by later edits just costs the lookup by id.
    if (index_hint < s.ops.object_count() && s.ops.object_at(index_hint).id == *internal) {
        return &s.ops.object_at_for_write(index_hint);
    }
    return s.ops.object_for_write(*internal);
}

// Resolves an object and a property for an edit that targets existing
// content (put, delete, increment).
Result<Target> resolve(DocState& s, const ObjId& obj_id, const Prop& prop,
                       std::uint32_t index_hint = ObjHandle::no_index)
{
    Object* obj = object_for_edit(s, obj_id, index_hint);
    if (obj == nullptr) {
        return Error{ErrorCode::invalid_obj_id, "no object with id " + obj_id.to_string()};
    }
    Target t;
    t.obj = obj;
    // Lists and text take a position counted over visible elements only, so index 2 is the third
    // visible element, however many deleted ones lie before it.
    if (obj->is_seq()) {
        if (prop.is_key()) {
            return Error{ErrorCode::invalid_op, "a list is indexed by position, not by key"};
        }
        auto pos = s.ops.nth_visible(*obj, prop.index());
        if (!pos) {
            return Error{ErrorCode::invalid_index, "index " + std::to_string(prop.index()) + " is out of range"};
        }
        t.slot = &obj->elems[*pos].ops;
        t.key.kind = Key::Kind::elem;
        t.key.elem = obj->elems[*pos].id();
    } else {
        if (!prop.is_key()) {
            return Error{ErrorCode::invalid_op, "a map is indexed by key, not by position"};
        }
        t.key.kind = Key::Kind::map;
        t.key.map_key = std::string(prop.key());
        // Null when the key holds no ops, which visible_ids reads as no predecessors.
        t.slot = obj->keys.find_for_write(prop.key());
    }
    return t;
}

// The ids of the still-visible ops at the slot, in slot order; they become the predecessors that a
// new op overwrites.
detail::IdList visible_ids(const OpList* slot)
{
    detail::IdList out;
    if (slot != nullptr) {
        for (const Op& op : *slot) {
            if (op.visible()) {
                out.push_back(op.id);
            }
        }
    }
    return out;
}

// Whether a set op holds this value; a text is compared in place.
bool holds_scalar(const detail::OpSet& ops, const OpList& slot, const Op& op, const ScalarValue& value)
{
    // Text is compared against the stored bytes in place, without decoding them into a new string.
    if (const auto* text = std::get_if<std::string>(&value)) {
        const auto held = op.value.str();
        return held && *held == *text;
    }
    // Other values are decoded through the op set, which for a counter adds in its increments.
    const Value current = ops.value_of(slot, op);
    return current.scalar() != nullptr && *current.scalar() == value;
}

} // namespace

namespace {

// Runs an edit; should memory run out, the edit is as if never made (each op
// applies whole or not at all) and the failure is an error value.
template <typename Edit>
auto guarded(const Edit& edit) -> decltype(edit())
{
    // Only bad_alloc is caught; any other exception passes through.
    try {
        return edit();
    } catch (const std::bad_alloc&) {
        return Error{ErrorCode::out_of_memory, "out of memory while editing"};
    }
}

} // namespace

Status Transaction::apply_local(ChangeOp&& op, Id* made, Object* obj, OpList* slot)
{
    DocState& s = *doc_->state_;
    Pending& p = *pending_;
    // The new op's counter is start_op plus the number of ops already pending: with start_op 41
    // and three ops pending, the op is 44 by the author.
    const Id id{static_cast<std::uint32_t>(p.start_op + p.ops.size()), p.actor};
    // A counter past UINT32_MAX cannot be held in the 32-bit Id built above, so the edit is
    // refused before anything changes.
    if (p.start_op + p.ops.size() > UINT32_MAX) {
        return Error{ErrorCode::limit, "op counter would exceed 32 bits"};
    }
    // Room first: once the op is applied, nothing may fail before it is
    // pending (a rollback takes back the pending ops).
    p.ops.reserve_one();
    // At most two ids besides the preds can be noted (the object and an element key), so
    // note_actors can then push without allocating.
    p.others.reserve(p.others.size() + 2 + op.pred.size());
    // If apply fails, nothing has been made pending yet, so the edit leaves no trace.
    if (auto st = s.ops.apply(op, id, obj, slot); !st) {
        return st;
    }
    if (made != nullptr) {
        *made = id;
    }
    p.note_actors(op);
    p.ops.push_back(std::move(op));
    return {};
}

Status Transaction::put(const ObjId& obj, Prop prop, ScalarValue value)
{
    return put_at(obj, ObjHandle::no_index, std::move(prop), std::move(value));
}

Status Transaction::put(const ObjHandle& obj, Prop prop, ScalarValue value)
{
    return put_at(obj.id, obj.index, std::move(prop), std::move(value));
}

Status Transaction::put_at(const ObjId& obj, std::uint32_t index_hint, Prop prop, ScalarValue value)
{
    return guarded([&]() -> Status {
        if (!pending_) {
            return no_transaction();
        }
        DocState& s = *doc_->state_;
        auto target = resolve(s, obj, prop, index_hint);
        if (!target) {
            return target.error();
        }
        // Every visible op at the target becomes a predecessor of the new op.
        detail::IdList visible = visible_ids(target->slot);
        ChangeOp op;
        op.obj = target->obj->id;
        op.key = std::move(target->key);
        if (!visible.empty()) {
            // The winner is the last visible op.
            const Op* winner = nullptr;
            // Searched from the end of the slot, since the winner is the last visible op.
            for (auto it = target->slot->rbegin(); it != target->slot->rend(); ++it) {
                if (it->visible()) {
                    winner = &*it;
                    break;
                }
            }
            // A counter compares by its current value, increments included.
            bool same = false;
            if (winner->action == Action::set) {
                same = holds_scalar(s.ops, *target->slot, *winner, value);
            }
            // Putting the value the key already holds, with no conflict, is a no-op and writes
            // nothing.
            if (same && visible.size() == 1) {
                return {};
            }
            // Same value, but in conflict: a delete of the losing ops leaves only the winner,
            // rather than adding another equal set.
            if (same) {
                // Resolve the conflict and keep the winner.
                visible.pop_back();
                op.action = Action::del;
                op.value = Null{};
                op.pred = std::move(visible);
                return apply_local(std::move(op), nullptr, target->obj, target->slot);
            }
        }
        op.action = Action::set;
        op.value = std::move(value);
        op.pred = std::move(visible);
        return apply_local(std::move(op), nullptr, target->obj, target->slot);
    });
}

Result<ObjId> Transaction::put_object(const ObjId& obj, Prop prop, ObjType type)
{
    return guarded([&]() -> Result<ObjId> {
        if (!pending_) {
            return no_transaction();
        }
        DocState& s = *doc_->state_;
        // No index hint is passed here, so the object is found by its id.
        auto target = resolve(s, obj, prop);
        if (!target) {
            return target.error();
        }
        ChangeOp op;
        op.obj = target->obj->id;
        op.key = std::move(target->key);
        // The make op holds no value; its own id becomes the new object's id.
        op.action = detail::make_action(type);
        op.value = Null{};
        op.pred = visible_ids(target->slot);
        Id made;
        if (auto st = apply_local(std::move(op), &made, target->obj, target->slot); !st) {
            return st.error();
        }
        // Returned in the public counter@actor form.
        return s.ops.public_id(made);
    });
}

namespace {

// An insert names the element it follows: index 0 goes after the head, and index n after visible
// element n-1. Inserting at 3 references the element now at visible index 2; an index equal to the
// length appends, and one past it fails.
Result<ChangeOp> insert_op(const DocState& s, const ObjId& list, std::uint64_t index)
{
    auto internal = s.ops.internal_id(list);
    const Object* obj = internal ? s.ops.object(*internal) : nullptr;
    if (obj == nullptr) {
        return Error{ErrorCode::invalid_obj_id, "no object with id " + list.to_string()};
    }
    if (!obj->is_seq()) {
        return Error{ErrorCode::invalid_op, "insert needs a list"};
    }
    ChangeOp op;
    op.obj = obj->id;
    op.insert = true;
    if (index == 0) {
        op.key.kind = Key::Kind::head;
    } else {
        auto pos = s.ops.nth_visible(*obj, index - 1);
        if (!pos) {
            return Error{ErrorCode::invalid_index, "index " + std::to_string(index) + " is out of range"};
        }
        op.key.kind = Key::Kind::elem;
        op.key.elem = obj->elems[*pos].id();
    }
    return op;
}

} // namespace

Status Transaction::insert(const ObjId& list, std::uint64_t index, ScalarValue value)
{
    return guarded([&]() -> Status {
        if (!pending_) {
            return no_transaction();
        }
        DocState& s = *doc_->state_;
        auto op = insert_op(s, list, index);
        if (!op) {
            return op.error();
        }
        op->action = Action::set;
        op->value = std::move(value);
        // Passed no object or slot, so apply_local leaves finding the list and element to the op
        // set.
        return apply_local(std::move(*op), nullptr);
    });
}

Result<ObjId> Transaction::insert_object(const ObjId& list, std::uint64_t index, ObjType type)
{
    return guarded([&]() -> Result<ObjId> {
        if (!pending_) {
            return no_transaction();
        }
        DocState& s = *doc_->state_;
        auto op = insert_op(s, list, index);
        if (!op) {
            return op.error();
        }
        op->action = detail::make_action(type);
        op->value = Null{};
        Id made;
        if (auto st = apply_local(std::move(*op), &made); !st) {
            return st.error();
        }
        return s.ops.public_id(made);
    });
}

Status Transaction::remove(const ObjId& obj, Prop prop)
{
    return remove_at(obj, ObjHandle::no_index, std::move(prop));
}

Status Transaction::remove(const ObjHandle& obj, Prop prop)
{
    return remove_at(obj.id, obj.index, std::move(prop));
}

Status Transaction::remove_at(const ObjId& obj, std::uint32_t index_hint, Prop prop)
{
    return guarded([&]() -> Status {
        if (!pending_) {
            return no_transaction();
        }
        DocState& s = *doc_->state_;
        auto target = resolve(s, obj, prop, index_hint);
        if (!target) {
            return target.error();
        }
        detail::IdList visible = visible_ids(target->slot);
        // Removing a key or element with nothing visible writes no op and succeeds.
        if (visible.empty()) {
            return {};
        }
        ChangeOp op;
        op.obj = target->obj->id;
        op.key = std::move(target->key);
        op.action = Action::del;
        op.value = Null{};
        op.pred = std::move(visible);
        return apply_local(std::move(op), nullptr, target->obj, target->slot);
    });
}

Status Transaction::increment(const ObjId& obj, Prop prop, std::int64_t by)
{
    return guarded([&]() -> Status {
        if (!pending_) {
            return no_transaction();
        }
        DocState& s = *doc_->state_;
        auto target = resolve(s, obj, prop);
        if (!target) {
            return target.error();
        }
        // Some visible set op must hold a counter; a counter still counts while in conflict with
        // other values.
        bool counter = false;
        if (target->slot != nullptr) {
            for (const Op& o : *target->slot) {
                if (o.visible() && o.action == Action::set && o.value.type() == detail::vt_counter) {
                    counter = true;
                }
            }
        }
        if (!counter) {
            return Error{ErrorCode::missing_counter, "there is no counter to increment"};
        }
        ChangeOp op;
        op.obj = target->obj->id;
        op.key = std::move(target->key);
        op.action = Action::inc;
        op.value = by;
        // The inc names every visible op as a pred, not only the counter.
        op.pred = visible_ids(target->slot);
        return apply_local(std::move(op), nullptr, target->obj, target->slot);
    });
}

std::optional<ChangeHash> Transaction::commit(const CommitOptions& options)
{
    auto made = finish(options, false);
    // Any failure, including an empty transaction, becomes nullopt and the error itself is
    // dropped.
    return made ? std::optional<ChangeHash>(*made) : std::nullopt;
}

Result<ChangeHash> Document::empty_change(const CommitOptions& options)
{
    auto tx = transaction();
    if (!tx) {
        return tx.error();
    }
    // keep_empty lets a change with no ops be recorded, which a plain commit refuses.
    return tx->finish(options, true);
}

Result<ChangeHash> Transaction::finish(const CommitOptions& options, bool keep_empty)
{
    if (!pending_) {
        return no_transaction();
    }
    // An empty commit still ends the transaction, but records nothing.
    if (pending_->ops.empty() && !keep_empty) {
        pending_.reset();
        doc_->tx_ = nullptr;
        return Error{ErrorCode::invalid_op, "the transaction made no ops"};
    }
    try {
        auto hash = record_change(options);
        pending_.reset();
        doc_->tx_ = nullptr;
        return hash;
    } catch (const std::bad_alloc&) {
        // Nothing was recorded: the ops are taken back.
        rollback();
        return Error{ErrorCode::out_of_memory, "out of memory while committing"};
    }
}

ChangeHash Transaction::record_change(const CommitOptions& options)
{
    DocState& s = *doc_->state_;
    const Pending& pending = *pending_;
    const std::uint32_t author = pending.actor;

    std::vector<ChangeHash> deps;
    {
        // Deps are the current heads plus the author's own last change when that is no longer a
        // head, so each change depends on its author's previous one.
        std::vector<std::uint32_t> indexes = s.heads;
        if (author < s.actor_changes.size() && !s.actor_changes[author].empty()) {
            const auto last = s.actor_changes[author].back();
            if (std::find(indexes.begin(), indexes.end(), last) == indexes.end()) {
                indexes.push_back(last);
            }
        }
        for (auto d : indexes) {
            deps.push_back(s.changes[d].hash);
        }
        // Deps are put in hash order.
        std::sort(deps.begin(), deps.end());
    }

    // The change's actor table: the author, then the other referenced actors
    // sorted by bytes.
    std::vector<std::uint32_t> others = pending.others;
    // Ordered by rank, which puts the actors in byte order, as the table needs.
    std::sort(others.begin(), others.end(),
              [&](std::uint32_t a, std::uint32_t b) { return s.ops.rank(a) < s.ops.rank(b); });
    // to_change maps a document actor index to its index in the change's table: the author keeps
    // the default 0, and the others get 1 upward. With others ordered [7, 3], actor 7 becomes 1
    // and actor 3 becomes 2.
    std::vector<std::uint32_t> to_change(s.ops.actor_count(), 0);
    std::vector<ActorId> other_actors;
    other_actors.reserve(others.size());
    for (std::size_t i = 0; i < others.size(); ++i) {
        to_change[others[i]] = static_cast<std::uint32_t>(i + 1);
        other_actors.push_back(s.ops.actor(others[i]));
    }
    // Ids with counter 0 keep their actor unchanged.
    auto remap = [&](Id id) { return id.counter == 0 ? id : Id{id.counter, to_change[id.actor]}; };

    detail::ChangeHeader header;
    header.actor = &s.ops.actor(author);
    header.other_actors = other_actors;
    // Seq is one more than the number of the author's changes recorded so far, so a first change
    // has seq 1.
    header.seq = (author < s.actor_changes.size() ? s.actor_changes[author].size() : 0) + 1;
    header.start_op = pending.start_op;
    header.time = options.time;
    header.message = options.message ? std::string_view(*options.message) : std::string_view();
    header.deps = deps;
    // The pending ops keep the document's actors (a rollback needs them); the
    // change's are given as each op is encoded.
    detail::OpView view;
    std::vector<Id> preds;
    const auto columns =
        detail::encode_change_columns(pending.ops.size(), [&](std::size_t i) -> const detail::OpView& {
            view = detail::view_of(pending.ops[i]);
            view.obj = remap(view.obj);
            if (view.key_kind == Key::Kind::elem) {
                view.elem = remap(view.elem);
            }
            preds.clear();
            for (const Id& p : pending.ops[i].pred) {
                preds.push_back(remap(p));
            }
            view.pred = preds;
            return view;
        });
    detail::EncodedChange encoded = detail::assemble_change(header, columns);
    const ChangeHash hash = encoded.hash;

    detail::ChangeRecord rec;
    rec.hash = hash;
    rec.actor = author;
    rec.seq = header.seq;
    rec.start_op = pending.start_op;
    rec.op_count = pending.ops.size();
    rec.time = options.time;
    rec.message = options.message;
    rec.chunk = std::make_shared<const detail::ByteBuf>(std::move(encoded.chunk));
    rec.deps.reserve(deps.size());
    for (const auto& d : deps) {
        // Deps are kept in the record as change indexes, looked up by hash.
        rec.deps.push_back(s.by_hash.at(d));
    }
    // Recording comes last, so a bad_alloc anywhere before it leaves the document without the
    // change, and finish rolls the ops back.
    s.record(std::move(rec));
    return hash;
}

void Transaction::unapply_all(DocState& s) const
{
    // Newest first, each op with the id it was applied with, so every unapply sees the state its
    // own op produced.
    for (std::size_t i = pending_->ops.size(); i-- > 0;) {
        s.ops.unapply(pending_->ops[i], Id{static_cast<std::uint32_t>(pending_->start_op + i), pending_->actor});
    }
}

void Transaction::rollback()
{
    // A transaction that has ended (committed, rolled back or moved from) does nothing here.
    if (!pending_) {
        return;
    }
    unapply_all(*doc_->state_);
    pending_.reset();
    doc_->tx_ = nullptr;
}

} // namespace automerge
