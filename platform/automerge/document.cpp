/*
 * Answers reads, history queries, fork, merge, load and save of a Document over a DocState that
 * forks share. A read resolves the ObjId through the op set, finds the op list of the key or
 * visible element, and takes its last visible op as the winning value. Edits reach the state
 * through mutable_state; while a transaction is open, committed_state gives a copy with its ops
 * taken back, which fork and save use. merge, apply_chunks and load turn bad_alloc into an
 * out_of_memory error, and apply_chunks replaces the state only when all its input applied.
 */
#include "automerge/document.hpp"

#include "automerge/chunk.hpp"
#include "automerge/doc_state.hpp"
#include "automerge/document_chunk.hpp"

#include <algorithm>
#include <new>
#include <array>

namespace automerge {

using detail::DocState;
using detail::Id;
using detail::Object;
using detail::Op;
using detail::OpList;

Document::Document() : Document(ActorId::random()) {}

Document::Document(ActorId actor) : state_(std::make_shared<DocState>()), actor_(std::move(actor)) {}

// Adopts a state as is, possibly shared with other documents; fork and load build documents this
// way.
Document::Document(std::shared_ptr<DocState> state, ActorId actor) : state_(std::move(state)), actor_(std::move(actor))
{
}

Document::~Document() = default;
Document::Document(Document&&) noexcept = default;
Document& Document::operator=(Document&&) noexcept = default;

// Copying a shared state copies its top level only: the objects, their large
// key maps and the change history are shared in pieces that each copy on
// their first write.
DocState& Document::mutable_state()
{
    return detail::own(state_);
}

namespace {

// A sequence takes only an index, counted over visible elements through nth_visible; a map takes
// only a key. A prop of the wrong kind, or an index nth_visible finds no element for, gives null.
const OpList* slot_of(const DocState& s, const Object& obj, const Prop& prop)
{
    if (obj.is_seq()) {
        if (prop.is_key()) {
            return nullptr;
        }
        auto pos = s.ops.nth_visible(obj, prop.index());
        return pos ? &obj.elems[*pos].ops : nullptr;
    }
    if (!prop.is_key()) {
        return nullptr;
    }
    return obj.keys.find(prop.key());
}

// Null when the id is unknown to the op set or names no object.
const Object* find_object(const DocState& s, const ObjId& id)
{
    auto internal = s.ops.internal_id(id);
    return internal ? s.ops.object(*internal) : nullptr;
}

const Op* winner_of(const OpList& ops)
{
    // Ops of a slot are kept in ascending op-id order, so the last visible one has the greatest id
    // and wins.
    for (auto it = ops.rbegin(); it != ops.rend(); ++it) {
        if (it->visible()) {
            return &*it;
        }
    }
    return nullptr;
}

const Op* made_object_of(const OpList& ops)
{
    const Op* w = winner_of(ops);
    // Only a winner that makes an object counts; a scalar winner gives null.
    return w != nullptr && detail::is_make(w->action) ? w : nullptr;
}

// Calls visit(key, ops of the key, winning op, object) for each key of a map that has a
// value; `object` is the object the value holds when it was looked up ahead
// (large maps), else null. A large map's keys
// usually hold objects stored far apart (a sheet's cell maps), and callers
// visit each in turn, so the objects of keys further on are fetched in
// stages (the object where its make op notes it, then its keys) while the
// current key is visited: the waits on memory overlap instead of adding up.
template <typename Visit>
void visit_winners(const detail::OpSet& ops, const Object& map, Visit&& visit)
{
    const std::size_t size = map.keys.size();
    // Under 32 keys nothing is fetched ahead, and each visit gets a null object and no_object.
    if (size < 32) {
        for (const auto& [key, list] : map.keys) {
            if (const Op* w = winner_of(list)) {
                visit(key, list, *w, nullptr, detail::OpSet::no_object);
            }
        }
        return;
    }
    constexpr std::size_t object_ahead = 16;
    constexpr std::size_t keys_ahead = 4;
    // Two cursors run ahead of it: object_lead up to 16 keys on, starting the fetch of each made
    // object, and keys_lead up to 4 keys on, resolving the object's index and fetching its key
    // storage into found, a ring of 4. At pos 10, keys up to 25 have had their objects fetched and
    // keys up to 13 are resolved, key 10's index sitting in found[10 % 4 = 2].
    std::array<std::uint32_t, keys_ahead> found{}; // object indexes, by position modulo keys_ahead
    auto object_lead = map.keys.begin();
    auto keys_lead = map.keys.begin();
    std::size_t objects = 0;
    std::size_t keys = 0;
    auto it = map.keys.begin();
    for (std::size_t pos = 0; pos < size; ++pos, ++it) {
        for (; objects < size && objects < pos + object_ahead; ++objects, ++object_lead) {
            if (const Op* made = made_object_of(object_lead->second)) {
                ops.prefetch_made_object(*made);
            }
        }
        for (; keys < size && keys < pos + keys_ahead; ++keys, ++keys_lead) {
            const Op* made = made_object_of(keys_lead->second);
            const std::uint32_t child = made != nullptr ? ops.made_object_index(*made) : detail::OpSet::no_object;
            if (child != detail::OpSet::no_object) {
                __builtin_prefetch(ops.object_at(child).keys.data_hint());
            }
            // A key without a made object stores no_object, so its visit gets a null object.
            found[keys % keys_ahead] = child;
        }
        if (const Op* w = winner_of(it->second)) {
            // Key pos was resolved when keys equalled pos, and its slot is not overwritten before
            // key pos + 4, so this reads its own index.
            const std::uint32_t child = found[pos % keys_ahead];
            visit(it->first, it->second, *w, child != detail::OpSet::no_object ? &ops.object_at(child) : nullptr,
                  child);
        }
    }
}

} // namespace

// The handle's index may be no_index or stale, so it is checked against the object count; the
// first and last bytes of the Object are fetched since it may span two cache lines.
void Document::prefetch(const ObjHandle& obj) const
{
    const detail::OpSet& ops = state_->ops;
    if (obj.index < ops.object_count()) {
        const auto* bytes = reinterpret_cast<const char*>(&ops.object_at(obj.index));
        __builtin_prefetch(bytes);
        __builtin_prefetch(bytes + sizeof(Object) - 1);
    }
}

bool ValueView::is_object() const
{
    return detail::is_make(op_->action);
}

std::optional<ObjType> ValueView::object_type() const
{
    if (!is_object()) {
        return std::nullopt;
    }
    return detail::made_type(op_->action);
}

std::optional<std::string_view> ValueView::str() const
{
    if (is_object()) {
        return std::nullopt;
    }
    return op_->value.str();
}

OpId ValueView::id() const
{
    return ops_->public_id(op_->id);
}

ObjHandle ValueView::handle() const
{
    // Uses the index visit_winners resolved when there is one, else asks the op set.
    const std::uint32_t index = object_index_ != detail::OpSet::no_object ? object_index_ : ops_->made_object_index(*op_);
    return ObjHandle{id(), index};
}

Value ValueView::value() const
{
    return ops_->value_of(*slot_, *op_);
}

bool ValueView::only_value() const
{
    // Exactly one visible op in the slot means no concurrent value.
    return std::count_if(slot_->begin(), slot_->end(), [](const Op& op) { return op.visible(); }) == 1;
}

void Document::visit_entries(const ObjId& map, FunctionRef<void(std::string_view, const ValueView&)> visit) const
{
    const Object* o = find_object(*state_, map);
    if (o == nullptr || o->is_seq()) {
        return;
    }
    const detail::OpSet& ops = state_->ops;
    visit_winners(ops, *o, [&](std::string_view key, const OpList& slot, const Op& op, const Object* child,
                                std::uint32_t child_index) { visit(key, ValueView(ops, slot, op, child, child_index));
    });
}

void Document::visit_entries(const ValueView& map, FunctionRef<void(std::string_view, const ValueView&)> visit) const
{
    // A scalar view holds no map. A view from the large-map path already carries its object;
    // otherwise the object is found from the make op.
    if (!map.is_object()) {
        return;
    }
    const detail::OpSet& ops = *map.ops_;
    const Object* o = map.object_;
    if (o == nullptr) {
        const std::uint32_t index = ops.made_object_index(*map.op_);
        o = index != detail::OpSet::no_object ? &ops.object_at(index) : nullptr;
    }
    if (o == nullptr || o->is_seq()) {
        return;
    }
    visit_winners(ops, *o, [&](std::string_view key, const OpList& slot, const Op& op, const Object* child,
                                std::uint32_t child_index) { visit(key, ValueView(ops, slot, op, child, child_index));
    });
}

std::optional<ObjType> Document::object_type(const ObjId& obj) const
{
    const Object* o = find_object(*state_, obj);
    if (o == nullptr) {
        return std::nullopt;
    }
    return o->type;
}

std::optional<ValueEntry> Document::get(const ObjId& obj, Prop prop) const
{
    const Object* o = find_object(*state_, obj);
    if (o == nullptr) {
        return std::nullopt;
    }
    const OpList* slot = slot_of(*state_, *o, prop);
    if (slot == nullptr) {
        return std::nullopt;
    }
    // Same choice as winner_of: the last visible op, with the greatest id.
    for (auto it = slot->rbegin(); it != slot->rend(); ++it) {
        if (it->visible()) {
            return ValueEntry{state_->ops.value_of(*slot, *it), state_->ops.public_id(it->id)};
        }
    }
    return std::nullopt;
}

std::vector<ValueEntry> Document::get_all(const ObjId& obj, Prop prop) const
{
    std::vector<ValueEntry> out;
    const Object* o = find_object(*state_, obj);
    if (o == nullptr) {
        return out;
    }
    const OpList* slot = slot_of(*state_, *o, prop);
    if (slot == nullptr) {
        return out;
    }
    // Every visible op is kept, so concurrent writes to the key come back as a conflict, in the
    // slot's order.
    for (const Op& op : *slot) {
        if (op.visible()) {
            out.push_back({state_->ops.value_of(*slot, op), state_->ops.public_id(op.id)});
        }
    }
    return out;
}

std::vector<std::string> Document::keys(const ObjId& obj) const
{
    std::vector<std::string> out;
    const Object* o = find_object(*state_, obj);
    if (o == nullptr || o->is_seq()) {
        return out;
    }
    out.reserve(o->keys.size());
    for (const auto& [key, ops] : o->keys) {
        // A key whose ops are all deleted is skipped, though it is still present in the map.
        if (detail::op_list_has_visible(ops)) {
            out.emplace_back(key.view());
        }
    }
    return out;
}

std::size_t Document::length(const ObjId& obj) const
{
    const Object* o = find_object(*state_, obj);
    if (o == nullptr) {
        return 0;
    }
    if (o->is_seq()) {
        return state_->ops.visible_length(*o);
    }
    // A map's length walks all its keys, counting those with a visible op.
    std::size_t n = 0;
    for (const auto& [key, ops] : o->keys) {
        if (detail::op_list_has_visible(ops)) {
            ++n;
        }
    }
    return n;
}

void Document::for_each_entry(const ObjId& obj,
                              const std::function<void(std::string_view, const ValueEntry&)>& visit) const
{
    const Object* o = find_object(*state_, obj);
    if (o == nullptr || o->is_seq()) {
        return;
    }
    // Each winner is copied into a ValueEntry, unlike visit_entries.
    visit_winners(state_->ops, *o, [&](std::string_view key, const OpList& slot, const Op& op, const Object*, std::uint32_t) {
        visit(key, ValueEntry{state_->ops.value_of(slot, op), state_->ops.public_id(op.id)});
    });
}

std::optional<std::string> Document::text(const ObjId& obj) const
{
    const Object* o = find_object(*state_, obj);
    if (o == nullptr || o->type != ObjType::text) {
        return std::nullopt;
    }
    std::string out;
    for (const auto& elem : o->elems) {
        // Each element adds the string of its winning op only; a winner that is not a string adds
        // nothing, and an element with no visible op is skipped.
        for (auto it = elem.ops.rbegin(); it != elem.ops.rend(); ++it) {
            if (it->visible()) {
                if (const auto s = it->value.str()) {
                    out += *s;
                }
                break;
            }
        }
    }
    return out;
}

void Document::set_actor(ActorId actor)
{
    actor_ = std::move(actor);
}

std::vector<ChangeHash> Document::heads() const
{
    return state_->sorted_heads();
}

std::size_t Document::change_count() const
{
    return state_->changes.size();
}

bool Document::is_empty() const
{
    // A document holding only changes that wait for their deps is not empty.
    return state_->changes.empty() && state_->queue.empty();
}

std::vector<ChangeInfo> Document::changes() const
{
    std::vector<ChangeInfo> out;
    out.reserve(state_->changes.size());
    for (const auto& c : state_->changes) {
        ChangeInfo info;
        info.hash = c.hash;
        info.actor = state_->ops.actor(c.actor);
        info.seq = c.seq;
        info.start_op = c.start_op;
        info.op_count = c.op_count;
        info.time = c.time;
        info.message = c.message;
        // Dep indexes go back to hashes, in the change's own dep order.
        for (auto d : c.deps) {
            info.deps.push_back(state_->changes[d].hash);
        }
        out.push_back(std::move(info));
    }
    return out;
}

std::vector<std::vector<std::uint8_t>> Document::change_chunks() const
{
    std::vector<std::vector<std::uint8_t>> out;
    out.reserve(state_->changes.size());
    for (const auto& c : state_->changes) {
        auto chunk = detail::chunk_of(c);
        if (!chunk) {
            throw std::bad_alloc(); // the one way rebuilding a loaded change fails
        }
        out.push_back(*chunk);
    }
    return out;
}

Document Document::fork() const
{
    return fork(ActorId::random());
}

std::shared_ptr<const DocState> Document::committed_state() const
{
    // Without a transaction the live state is the committed one. With one, the top level is copied
    // and the pending ops are taken back on the copy, leaving the document's own edits in place.
    if (tx_ == nullptr) {
        return state_;
    }
    auto copy = std::make_shared<DocState>(*state_);
    tx_->unapply_all(*copy);
    return copy;
}

Document Document::fork(ActorId actor) const
{
    if (tx_ == nullptr) {
        return Document(state_, std::move(actor));
    }
    // The copy from committed_state is new and held by nothing else, so the fork may write to it.
    return Document(std::const_pointer_cast<DocState>(committed_state()), std::move(actor));
}

namespace {

// Builds the out_of_memory error naming what was being done.
Error out_of_memory(const char* doing)
{
    return Error{ErrorCode::out_of_memory, std::string("out of memory while ") + doing};
}

} // namespace

Result<std::vector<ChangeHash>> Document::merge(const Document& other)
{
    try {
        return merge_changes(other);
    } catch (const std::bad_alloc&) {
        return out_of_memory("merging");
    }
}

Result<std::vector<ChangeHash>> Document::merge_changes(const Document& other)
{
    if (tx_ != nullptr) {
        return Error{ErrorCode::transaction_open, "cannot merge while a transaction is open"};
    }
    // A fork that has not changed since shares the same state and has nothing to add.
    if (other.state_ == state_) {
        return heads();
    }
    const DocState& theirs = *other.state_;
    // Collect first: `other` may share state with a fork of this document.
    std::vector<const detail::ChangeRecord*> missing;
    for (const auto& c : theirs.changes) {
        if (!state_->by_hash.contains(c.hash)) {
            missing.push_back(&c);
        }
    }
    if (!missing.empty() || !theirs.queue.empty()) {
        // Holds their state while the records in missing are read.
        auto keep_alive = other.state_;
        // Each change applies whole or not at all.
        DocState& mine = mutable_state();
        for (const auto* c : missing) {
            // No op limit is applied to a change decoded here.
            std::uint64_t budget = UINT64_MAX;
            auto chunk = detail::chunk_of(*c);
            if (!chunk) {
                return out_of_memory("rebuilding a change to merge");
            }
            // Each change is rebuilt from its chunk and decoded again, then applied as a new one
            // under its recorded hash.
            detail::Reader in(*chunk);
            auto raw = detail::read_chunk(in);
            if (!raw) {
                return raw.error();
            }
            auto change = detail::decode_change_body(raw->body, budget);
            if (!change) {
                return change.error();
            }
            change->message = c->message; // an empty one stays apart from none
            // A failure stops the merge, but changes applied before it stay applied.
            if (auto st = mine.apply_change(std::move(*change), c->hash, chunk); !st) {
                return st.error();
            }
        }
        for (const auto& q : theirs.queue) {
            // Their queued changes are copied in and wait here for their deps too.
            if (auto st = mine.apply_change(q.change, q.hash, q.chunk); !st) {
                return st.error();
            }
        }
    }
    return heads();
}

Status Document::apply_chunks(std::span<const std::uint8_t> bytes, const LoadOptions& options)
{
    if (tx_ != nullptr) {
        return Error{ErrorCode::transaction_open, "cannot apply changes while a transaction is open"};
    }
    try {
        detail::Limits limits{options.max_ops, options.max_inflated_bytes};
        // Work on a copy so that a failure leaves the document untouched.
        auto copy = std::make_shared<DocState>(*state_);
        bool saw_document = false;
        if (auto st = detail::apply_chunk_bytes(*copy, bytes, limits, saw_document); !st) {
            return st;
        }
        state_ = std::move(copy);
        return {};
    } catch (const std::bad_alloc&) {
        return out_of_memory("applying changes");
    }
}

Result<Document> Document::load(std::span<const std::uint8_t> bytes, const LoadOptions& options)
{
    try {
        auto state = std::make_shared<DocState>();
        detail::Limits limits{options.max_ops, options.max_inflated_bytes};
        bool saw_document = false;
        if (auto st = detail::apply_chunk_bytes(*state, bytes, limits, saw_document); !st) {
            return st.error();
        }
        // Changes left waiting are an error only when no document chunk came: a lone change chunk
        // whose dep is unknown fails the load, while leftovers beside a document chunk stay
        // queued.
        if (!state->queue.empty() && !saw_document) {
            return Error{ErrorCode::missing_deps, "changes are missing their dependencies"};
        }
        return Document(std::move(state), ActorId::random());
    } catch (const std::bad_alloc&) {
        return out_of_memory("loading");
    }
}

} // namespace automerge

namespace automerge {

std::vector<std::uint8_t> Document::save() const
{
    // Saved from the committed state, so ops of an open transaction are not saved; the flag
    // chooses whether columns are deflated.
    return detail::save_state(*committed_state(), true);
}

std::vector<std::uint8_t> Document::save_nocompress() const
{
    return detail::save_state(*committed_state(), false);
}

} // namespace automerge
