#include "automerge/chunk.hpp"
#include "automerge/doc_state.hpp"
#include "automerge/document.hpp"

#include <algorithm>

namespace automerge {

using detail::Action;
using detail::ChangeOp;
using detail::DocState;
using detail::Id;
using detail::Key;
using detail::Object;
using detail::Op;
using detail::OpList;

struct Transaction::Pending {
    std::uint32_t actor = 0; // index of the document's actor
    std::uint64_t start_op = 0;
    std::vector<ChangeOp> ops;
};

Result<Transaction> Document::transaction()
{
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
    pending_->actor = s.ops.intern_actor(doc.actor_);
    pending_->start_op = s.max_op + 1;
    doc.tx_ = this;
}

Transaction::Transaction(Transaction&& other) noexcept : doc_(other.doc_), pending_(std::move(other.pending_))
{
    other.doc_ = nullptr;
    if (doc_ != nullptr && pending_) {
        doc_->tx_ = this;
    }
}

Transaction::~Transaction()
{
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

// Read through the state: the edit itself writes through the op set.
struct Target {
    const Object* obj = nullptr;
    Key key;
    const OpList* slot = nullptr; // current ops at the key or element, if any
};

// Resolves an object and a property for an edit that targets existing
// content (put, delete, increment).
Result<Target> resolve(const DocState& s, const ObjId& obj_id, const Prop& prop)
{
    auto internal = s.ops.internal_id(obj_id);
    const Object* obj = internal ? s.ops.object(*internal) : nullptr;
    if (obj == nullptr) {
        return Error{ErrorCode::invalid_obj_id, "no object with id " + obj_id.to_string()};
    }
    Target t;
    t.obj = obj;
    if (obj->is_seq()) {
        if (prop.is_key()) {
            return Error{ErrorCode::invalid_op, "a list is indexed by position, not by key"};
        }
        auto pos = s.ops.nth_visible(*obj, prop.index());
        if (!pos) {
            return Error{ErrorCode::invalid_index, "index " + std::to_string(prop.index()) + " is out of range"};
        }
        t.slot = &obj->elems[*pos];
        t.key.kind = Key::Kind::elem;
        t.key.elem = t.slot->front().id;
    } else {
        if (!prop.is_key()) {
            return Error{ErrorCode::invalid_op, "a map is indexed by key, not by position"};
        }
        t.key.kind = Key::Kind::map;
        t.key.map_key = std::string(prop.key());
        t.slot = obj->keys.find(prop.key());
    }
    return t;
}

std::vector<Id> visible_ids(const OpList* slot)
{
    std::vector<Id> out;
    if (slot != nullptr) {
        for (const Op& op : *slot) {
            if (op.visible()) {
                out.push_back(op.id);
            }
        }
    }
    return out;
}

} // namespace

Status Transaction::apply_local(ChangeOp op, Id* made)
{
    DocState& s = *doc_->state_;
    Pending& p = *pending_;
    const Id id{static_cast<std::uint32_t>(p.start_op + p.ops.size()), p.actor};
    if (p.start_op + p.ops.size() > UINT32_MAX) {
        return Error{ErrorCode::limit, "op counter would exceed 32 bits"};
    }
    if (auto st = s.ops.apply(op, id); !st) {
        return st;
    }
    if (made != nullptr) {
        *made = id;
    }
    p.ops.push_back(std::move(op));
    return {};
}

Status Transaction::put(const ObjId& obj, Prop prop, ScalarValue value)
{
    if (!pending_) {
        return no_transaction();
    }
    DocState& s = *doc_->state_;
    auto target = resolve(s, obj, prop);
    if (!target) {
        return target.error();
    }
    std::vector<Id> visible = visible_ids(target->slot);
    ChangeOp op;
    op.obj = target->obj->id;
    op.key = std::move(target->key);
    if (!visible.empty()) {
        // The winner is the last visible op.
        const Op* winner = nullptr;
        for (auto it = target->slot->rbegin(); it != target->slot->rend(); ++it) {
            if (it->visible()) {
                winner = &*it;
                break;
            }
        }
        const bool same = winner->action == Action::set && winner->increments == 0 && winner->value.decode() == value;
        if (same && visible.size() == 1) {
            return {};
        }
        if (same) {
            // Resolve the conflict and keep the winner.
            visible.pop_back();
            op.action = Action::del;
            op.value = Null{};
            op.pred = std::move(visible);
            return apply_local(std::move(op), nullptr);
        }
    }
    op.action = Action::set;
    op.value = std::move(value);
    op.pred = std::move(visible);
    return apply_local(std::move(op), nullptr);
}

Result<ObjId> Transaction::put_object(const ObjId& obj, Prop prop, ObjType type)
{
    if (!pending_) {
        return no_transaction();
    }
    DocState& s = *doc_->state_;
    auto target = resolve(s, obj, prop);
    if (!target) {
        return target.error();
    }
    ChangeOp op;
    op.obj = target->obj->id;
    op.key = std::move(target->key);
    op.action = detail::make_action(type);
    op.value = Null{};
    op.pred = visible_ids(target->slot);
    Id made;
    if (auto st = apply_local(std::move(op), &made); !st) {
        return st.error();
    }
    return s.ops.public_id(made);
}

namespace {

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
        op.key.elem = obj->elems[*pos].front().id;
    }
    return op;
}

} // namespace

Status Transaction::insert(const ObjId& list, std::uint64_t index, ScalarValue value)
{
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
    return apply_local(std::move(*op), nullptr);
}

Result<ObjId> Transaction::insert_object(const ObjId& list, std::uint64_t index, ObjType type)
{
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
}

Status Transaction::remove(const ObjId& obj, Prop prop)
{
    if (!pending_) {
        return no_transaction();
    }
    DocState& s = *doc_->state_;
    auto target = resolve(s, obj, prop);
    if (!target) {
        return target.error();
    }
    std::vector<Id> visible = visible_ids(target->slot);
    if (visible.empty()) {
        return {};
    }
    ChangeOp op;
    op.obj = target->obj->id;
    op.key = std::move(target->key);
    op.action = Action::del;
    op.value = Null{};
    op.pred = std::move(visible);
    return apply_local(std::move(op), nullptr);
}

Status Transaction::increment(const ObjId& obj, Prop prop, std::int64_t by)
{
    if (!pending_) {
        return no_transaction();
    }
    DocState& s = *doc_->state_;
    auto target = resolve(s, obj, prop);
    if (!target) {
        return target.error();
    }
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
    op.pred = visible_ids(target->slot);
    return apply_local(std::move(op), nullptr);
}

std::optional<ChangeHash> Transaction::commit(const CommitOptions& options)
{
    if (!pending_) {
        return std::nullopt;
    }
    auto pending = std::move(pending_);
    doc_->tx_ = nullptr;
    if (pending->ops.empty()) {
        return std::nullopt;
    }
    DocState& s = *doc_->state_;
    const std::uint32_t author = pending->actor;

    detail::Change change;
    change.actor = s.ops.actor(author);
    change.seq = (author < s.actor_changes.size() ? s.actor_changes[author].size() : 0) + 1;
    change.start_op = pending->start_op;
    change.time = options.time;
    change.message = options.message;
    {
        std::vector<std::uint32_t> deps = s.heads;
        if (author < s.actor_changes.size() && !s.actor_changes[author].empty()) {
            const auto last = s.actor_changes[author].back();
            if (std::find(deps.begin(), deps.end(), last) == deps.end()) {
                deps.push_back(last);
            }
        }
        for (auto d : deps) {
            change.deps.push_back(s.changes[d].hash);
        }
        std::sort(change.deps.begin(), change.deps.end());
    }

    // The change's actor table: the author, then the other referenced actors
    // sorted by bytes.
    std::vector<std::uint32_t> others;
    auto note = [&](const Id& id) {
        if (id.counter != 0 && id.actor != author &&
            std::find(others.begin(), others.end(), id.actor) == others.end()) {
            others.push_back(id.actor);
        }
    };
    for (const auto& op : pending->ops) {
        note(op.obj);
        if (op.key.kind == Key::Kind::elem) {
            note(op.key.elem);
        }
        for (const auto& p : op.pred) {
            note(p);
        }
    }
    std::sort(others.begin(), others.end(),
              [&](std::uint32_t a, std::uint32_t b) { return s.ops.rank(a) < s.ops.rank(b); });
    std::vector<std::uint32_t> to_change(s.ops.actor_count(), 0);
    for (std::size_t i = 0; i < others.size(); ++i) {
        to_change[others[i]] = static_cast<std::uint32_t>(i + 1);
        change.other_actors.push_back(s.ops.actor(others[i]));
    }
    auto remap = [&](Id id) {
        id.actor = to_change[id.actor];
        return id;
    };
    change.ops = std::move(pending->ops);
    for (auto& op : change.ops) {
        if (op.obj.counter != 0) {
            op.obj = remap(op.obj);
        }
        if (op.key.kind == Key::Kind::elem) {
            op.key.elem = remap(op.key.elem);
        }
        for (auto& p : op.pred) {
            p = remap(p);
        }
    }
    auto encoded = detail::encode_change(change);
    s.record(change, encoded.hash, std::make_shared<const detail::ByteBuf>(std::move(encoded.chunk)), author);
    return encoded.hash;
}

void Transaction::unapply_all(DocState& s) const
{
    for (std::size_t i = pending_->ops.size(); i-- > 0;) {
        s.ops.unapply(pending_->ops[i], Id{static_cast<std::uint32_t>(pending_->start_op + i), pending_->actor});
    }
}

void Transaction::rollback()
{
    if (!pending_) {
        return;
    }
    unapply_all(*doc_->state_);
    pending_.reset();
    doc_->tx_ = nullptr;
}

} // namespace automerge
