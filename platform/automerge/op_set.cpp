/*
 * Implements the op set: actors interned with byte-order ranks, objects looked up by id, values
 * read from stored ops, and change ops applied and taken back. `apply` runs `apply_op` and, only
 * when an allocation throws, calls `unapply` before rethrowing. `apply_op` checks the op's shape,
 * then either places a new list element or records the op as successor of each predecessor and
 * stores it in its slot. A make op then appends an object whose index the stored op has already
 * noted. `unapply` undoes these steps on the same shared state: `objects_`, `object_lookup_`, the
 * slots and `marks_`.
 */
#include "automerge/op_set.hpp"

#include <algorithm>
#include <new>

namespace automerge::detail {

// Any action other than the three list-like makes yields map, so make_map and non-make actions
// agree; the shown callers check is_make first.
ObjType made_type(Action a)
{
    switch (a) {
    case Action::make_list:
        return ObjType::list;
    case Action::make_text:
        return ObjType::text;
    case Action::make_table:
        return ObjType::table;
    default:
        return ObjType::map;
    }
}

// Map breaks out of the switch, so every enumerator reaches a return.
Action make_action(ObjType t)
{
    switch (t) {
    case ObjType::list:
        return Action::make_list;
    case ObjType::text:
        return Action::make_text;
    case ObjType::table:
        return Action::make_table;
    case ObjType::map:
        break;
    }
    return Action::make_map;
}

// An empty list has no visible op, so an element or key holding none counts as absent.
bool op_list_has_visible(const OpList& ops)
{
    return std::any_of(ops.begin(), ops.end(), [](const Op& op) { return op.visible(); });
}

// The root is object 0, entered in the lookup at index 0; its counter 0 is what public_id reads as
// the root.
OpSet::OpSet()
{
    Object root;
    root.id = Id{0, 0};
    root.type = ObjType::map;
    objects_.push_back(std::move(root));
    object_lookup_.add(0, 0);
}

// A duplicate actor returns its first index, so indexes follow arrival while ranks follow byte
// order.
std::uint32_t OpSet::intern_actor(const ActorId& actor)
{
    std::string key(reinterpret_cast<const char*>(actor.bytes().data()), actor.size());
    if (auto it = actor_lookup_.find(key); it != actor_lookup_.end()) {
        return it->second;
    }
    const auto index = static_cast<std::uint32_t>(actors_.size());
    actors_.push_back(actor);
    actor_lookup_.emplace(std::move(key), index);
    // Ranks of the existing actors keep their relative order, so every
    // structure sorted by op id stays sorted.
    std::uint32_t new_rank = 0;
    // The new rank counts the earlier actors that sort below it. Example: ranks b=0, d=1; adding c
    // gives new_rank 1, and d's rank 1 shifts to 2.
    for (std::uint32_t i = 0; i < index; ++i) {
        if (actors_[i] < actor) {
            ++new_rank;
        }
    }
    // Every rank at or above the new one moves up by one, so no two actors share a rank.
    for (auto& r : rank_) {
        if (r >= new_rank) {
            ++r;
        }
    }
    rank_.push_back(new_rank);
    return index;
}

std::optional<std::uint32_t> OpSet::find_actor(const ActorId& actor) const
{
    // Below eight actors a direct scan is used, which avoids building the string key the hash
    // lookup needs.
    if (actors_.size() < 8) {
        for (std::uint32_t i = 0; i < actors_.size(); ++i) {
            if (actors_[i] == actor) {
                return i;
            }
        }
        return std::nullopt;
    }
    std::string key(reinterpret_cast<const char*>(actor.bytes().data()), actor.size());
    if (auto it = actor_lookup_.find(key); it != actor_lookup_.end()) {
        return it->second;
    }
    return std::nullopt;
}

// The lookup checks a candidate index through key_of, and absent becomes nullptr.
Object* OpSet::object_for_write(Id id)
{
    const auto i = object_lookup_.find(id_key(id), key_of());
    return i == ShardedIdMap::absent ? nullptr : &objects_.for_write(i);
}

std::uint32_t OpSet::object_index(Id id) const
{
    return object_lookup_.find(id_key(id), key_of());
}

const Object* OpSet::object(Id id) const
{
    const auto i = object_lookup_.find(id_key(id), key_of());
    return i == ShardedIdMap::absent ? nullptr : &objects_[i];
}

void OpSet::add_object(Id id, ObjType type)
{
    // The index entered is the size before the push, which is exactly the slot
    // add_object_unindexed fills next.
    object_lookup_.add(id_key(id), static_cast<std::uint32_t>(objects_.size()));
    add_object_unindexed(id, type);
}

void OpSet::add_object_unindexed(Id id, ObjType type)
{
    Object obj;
    obj.id = id;
    obj.type = type;
    note_order(id);
    objects_.push_back(std::move(obj));
}

void OpSet::note_order(Id id)
{
    // Compares against the current last object, so it must run before the push; once false it
    // stays false.
    objects_in_order_ = objects_in_order_ && less(objects_.back().id, id);
}

ObjId OpSet::public_id(Id id) const
{
    // Counter 0 means the root whatever the actor field holds.
    if (id.counter == 0) {
        return ObjId::root();
    }
    return ObjId{id.counter, actors_[id.actor]};
}

std::optional<Id> OpSet::internal_id(const ObjId& id) const
{
    if (id.is_root()) {
        return Id{0, 0};
    }
    // Counters above 32 bits cannot be stored, so such an id names no object.
    if (id.counter > UINT32_MAX) {
        return std::nullopt;
    }
    auto actor = find_actor(id.actor);
    if (!actor) {
        return std::nullopt;
    }
    return Id{static_cast<std::uint32_t>(id.counter), *actor};
}

// Each successor is matched to the first op in the slot with its id; successors absent from the
// slot, such as deletes, add nothing. The sum is unsigned so overflow wraps: increments 5 and -2
// give 3.
std::int64_t counter_increments(const OpList& slot, const Op& counter)
{
    std::uint64_t sum = 0;
    for (const Id& s : counter.succ) {
        for (const Op& o : slot) {
            if (o.id == s) {
                if (o.action == Action::inc) {
                    sum += static_cast<std::uint64_t>(o.value.integer());
                }
                break;
            }
        }
    }
    return static_cast<std::int64_t>(sum);
}

bool hidden_by_successors(const OpList& slot, const Op& op)
{
    // With no successors an op is visible; a non-counter is hidden by any successor.
    if (op.succ.empty()) {
        return false;
    }
    if (!op.is_counter()) {
        return true;
    }
    // A successor that is not an increment stored beside the counter (a
    // delete is not stored at all) overwrites it.
    for (const Id& s : op.succ) {
        const auto it = std::find_if(slot.begin(), slot.end(), [&](const Op& o) { return o.id == s; });
        if (it == slot.end() || it->action != Action::inc) {
            return true;
        }
    }
    return false;
}

Value OpSet::value_of(const OpList& slot, const Op& op) const
{
    // A make op's value is a reference to the object it made, named by the op's own id.
    if (is_make(op.action)) {
        return Value{ObjectRef{made_type(op.action), public_id(op.id)}};
    }
    if (op.value.type() == vt_counter) {
        // Start and increments are added unsigned so the total wraps; the slot scan is skipped
        // when there are no successors.
        const auto start = static_cast<std::uint64_t>(op.value.integer());
        const auto added = static_cast<std::uint64_t>(op.succ.empty() ? 0 : counter_increments(slot, op));
        return Value{ScalarValue{Counter{static_cast<std::int64_t>(start + added)}}};
    }
    return Value{op.value.decode()};
}

std::optional<std::size_t> OpSet::find_elem(const Object& obj, Id elem) const
{
    // A linear scan: the cost grows with the list length.
    for (std::size_t i = 0; i < obj.elems.size(); ++i) {
        if (obj.elems[i].id() == elem) {
            return i;
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> OpSet::nth_visible(const Object& obj, std::uint64_t index) const
{
    // Only elements with a visible op are counted. Example: elements [hidden, visible, visible]
    // and index 1 give position 2.
    std::uint64_t seen = 0;
    for (std::size_t i = 0; i < obj.elems.size(); ++i) {
        if (op_list_has_visible(obj.elems[i].ops)) {
            if (seen == index) {
                return i;
            }
            ++seen;
        }
    }
    return std::nullopt;
}

std::size_t OpSet::visible_length(const Object& obj) const
{
    std::size_t n = 0;
    for (const auto& e : obj.elems) {
        if (op_list_has_visible(e.ops)) {
            ++n;
        }
    }
    return n;
}

Status OpSet::add_succ(Op& target, Id succ, const ChangeOp& op)
{
    // The limit is checked before any change, so a full op is left as it was.
    if (target.succ.size() >= max_successors) {
        return Error{ErrorCode::limit, "an op has too many successors"};
    }
    std::size_t pos = target.succ.size();
    // Walks back from the end to keep successors sorted by less; an id above all present ones is
    // appended without moving any.
    while (pos != 0 && less(succ, target.succ.begin()[pos - 1])) {
        --pos;
    }
    target.succ.insert(pos, succ);
    // Only an increment of a counter leaves its target visible.
    if (op.action != Action::inc || !target.is_counter()) {
        target.overwritten = true;
    }
    return {};
}

void OpSet::remove_succ(const OpList& slot, Op& target, Id succ)
{
    auto it = std::find(target.succ.begin(), target.succ.end(), succ);
    // A successor that is not present is ignored, which lets unapply call this for any
    // predecessor.
    if (it == target.succ.end()) {
        return;
    }
    target.succ.erase(static_cast<std::size_t>(it - target.succ.begin()));
    // Recomputed from the remaining successors, since increments may still leave a counter
    // visible.
    target.overwritten = hidden_by_successors(slot, target);
}

OpList* OpSet::find_slot(Object& obj, const ChangeOp& op, bool create)
{
    // Maps and tables take only map keys; with create set, a missing key gets an empty list that
    // apply_op erases if a predecessor check fails.
    if (!obj.is_seq()) {
        if (op.key.kind != Key::Kind::map) {
            return nullptr;
        }
        if (!create) {
            return obj.keys.find_for_write(op.key.map_key);
        }
        return &obj.keys.get_or_insert(op.key.map_key);
    }
    if (op.key.kind != Key::Kind::elem) {
        return nullptr;
    }
    // In a list only an existing element can be the target; no element is created here.
    auto pos = find_elem(obj, op.key.elem);
    return pos ? &obj.elems[*pos].ops : nullptr;
}

Status OpSet::apply(const ChangeOp& op, Id id, Object* obj, OpList* slot)
{
    // Returned errors are passed on as they are; only a thrown allocation failure goes through
    // unapply.
    try {
        return apply_op(op, id, obj, slot);
    } catch (const std::bad_alloc&) {
        // Whatever the op changed before the allocation failed is taken back.
        unapply(op, id);
        throw;
    }
}

Status OpSet::apply_op(const ChangeOp& op, Id id, Object* obj, OpList* slot)
{
    if (obj == nullptr) {
        obj = object_for_write(op.obj);
    }
    if (obj == nullptr) {
        return Error{ErrorCode::invalid_obj_id, "op refers to an object that does not exist"};
    }
    const bool seq = obj->is_seq();
    // A map op can neither insert nor use an element key.
    if (!seq && (op.insert || op.key.kind != Key::Kind::map)) {
        return Error{ErrorCode::invalid_op, "op on a map needs a string key"};
    }
    if (seq && op.key.kind == Key::Kind::map) {
        return Error{ErrorCode::invalid_op, "op on a list needs an element key"};
    }
    // A list op that does not insert must name an element, not the head.
    if (seq && !op.insert && op.key.kind != Key::Kind::elem) {
        return Error{ErrorCode::invalid_op, "op on a list element needs an element id"};
    }
    if (op.insert && op.action == Action::del) {
        return Error{ErrorCode::invalid_op, "a delete cannot insert"};
    }
    if (op.action == Action::inc && !std::holds_alternative<std::int64_t>(op.value) &&
        !std::holds_alternative<Uint>(op.value)) {
        return Error{ErrorCode::invalid_op, "increment needs an integer value"};
    }
    // Both the encoded value and the map key are bounded by the same limit.
    if (encoded_size(op.value) > max_value_size || op.key.map_key.size() > max_value_size) {
        return Error{ErrorCode::limit, "a value or key is too large"};
    }

    // While the objects are in id order, an id above the last one's is
    // new (a transaction's always are) without looking it up.
    const bool surely_new = objects_in_order_ && less(objects_.back().id, id);
    // When the id is surely new, the lookup by id is skipped.
    if (is_make(op.action) && !surely_new && object(id) != nullptr) {
        return Error{ErrorCode::invalid_op, "an object with this id already exists"};
    }
    if (op.insert) {
        if (!op.pred.empty()) {
            return Error{ErrorCode::invalid_op, "an insert has no predecessors"};
        }
        // Without an element key the insert goes after the head, at position 0.
        std::size_t pos = 0;
        if (op.key.kind == Key::Kind::elem) {
            auto ref = find_elem(*obj, op.key.elem);
            if (!ref) {
                return Error{ErrorCode::invalid_op, "insert after an element that does not exist"};
            }
            pos = *ref + 1;
        }
        // Elements with greater ids are skipped, so concurrent inserts after the same element end
        // up in descending id order. Example: reference at 2, elements 3 and 4 with greater ids
        // give position 5.
        while (pos < obj->elems.size() && less(id, obj->elems[pos].id())) {
            ++pos;
        }
        Elem elem;
        elem.ref = op.key.kind == Key::Kind::elem ? op.key.elem : Id{0, 0};
        Op& stored = elem.ops.emplace_back();
        stored.id = id;
        stored.action = op.action;
        stored.insert = true;
        stored.expand = op.expand;
        stored.value = StoredValue(op.value);
        if (is_make(op.action)) {
            // The index noted is the one add_object below will use, as nothing appends an object
            // in between.
            stored.note_made_index(static_cast<std::uint32_t>(objects_.size()));
        }
        if (op.mark_name) {
            marks_.set(id, *op.mark_name);
        }
        auto& elems = obj->elems.array();
        elems.insert(elems.begin() + static_cast<std::ptrdiff_t>(pos), std::move(elem));
    } else {
        if (slot == nullptr) {
            // A delete never creates a key, so a delete of a missing map key reaches the next
            // branch.
            slot = find_slot(*obj, op, op.action != Action::del);
        }
        if (slot == nullptr) {
            // A map delete with no predecessors and no slot succeeds with no effect.
            if (op.action == Action::del && !seq) {
                if (op.pred.empty()) {
                    return {};
                }
                return Error{ErrorCode::invalid_op, "delete of a key that holds no op"};
            }
            return Error{ErrorCode::invalid_op, "op targets an element that does not exist"};
        }
        // Every predecessor is checked before any successor is added, so a failing op leaves no
        // partial successor sets.
        for (const Id& p : op.pred) {
            auto it = std::find_if(slot->begin(), slot->end(), [&](const Op& o) { return o.id == p; });
            if (it == slot->end() || it->succ.size() >= max_successors) {
                if (!seq && slot->empty()) {
                    obj->keys.erase(op.key.map_key);
                }
                if (it != slot->end()) {
                    return Error{ErrorCode::limit, "an op has too many successors"};
                }
                return Error{ErrorCode::invalid_op, "op overwrites an op that does not exist"};
            }
        }
        // The room checked in the loop above is why the returned status is ignored.
        for (const Id& p : op.pred) {
            auto it = std::find_if(slot->begin(), slot->end(), [&](const Op& o) { return o.id == p; });
            (void)add_succ(*it, id, op); // room checked above
        }
        // Deletes are not stored; they exist only as successors of the ops they remove.
        if (op.action != Action::del) {
            Op stored;
            stored.id = id;
            stored.action = op.action;
            stored.expand = op.expand;
            stored.value = StoredValue(op.value);
            if (is_make(op.action)) {
                stored.note_made_index(static_cast<std::uint32_t>(objects_.size()));
            }
            auto pos = slot->end();
            // Inside a list element the insert op stays first.
            const auto first = seq ? slot->begin() + 1 : slot->begin();
            // Walks back so the slot stays sorted by less.
            while (pos != first && less(id, (pos - 1)->id)) {
                --pos;
            }
            slot->insert(pos, std::move(stored));
            if (op.mark_name) {
                marks_.set(id, *op.mark_name);
            }
        }
    }
    if (is_make(op.action)) {
        // The object is added last, after every check has passed.
        add_object(id, made_type(op.action));
    }
    return {};
}

void OpSet::unapply(const ChangeOp& op, Id id)
{
    // Erase does nothing when no name is stored for the id.
    if (op.mark_name) {
        marks_.erase(id);
    }
    if (is_make(op.action)) {
        const auto index = object_lookup_.find(id_key(id), key_of());
        if (index != ShardedIdMap::absent) {
            // Objects made by a transaction are the most recent ones.
            object_lookup_.erase(id_key(id), key_of());
            // Only the last object can be popped; any other stays in storage but is no longer
            // found by id.
            if (index + 1 == objects_.size()) {
                objects_.pop_back();
            }
        }
    }
    Object* obj = object_for_write(op.obj);
    if (obj == nullptr) {
        return;
    }
    // An insert made its own element, so removing that element removes the op as well.
    if (op.insert) {
        for (std::size_t i = 0; i < obj->elems.size(); ++i) {
            if (obj->elems[i].id() == id) {
                auto& elems = obj->elems.array();
                elems.erase(elems.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
        }
        return;
    }
    OpList* slot = find_slot(*obj, op, false);
    if (slot == nullptr) {
        return;
    }
    // A delete stored nothing, so only its successor entries need removing.
    if (op.action != Action::del) {
        auto it = std::find_if(slot->begin(), slot->end(), [&](const Op& o) { return o.id == id; });
        if (it != slot->end()) {
            slot->erase(it);
        }
    }
    // Each predecessor drops this id and has its visibility recomputed.
    for (const Id& p : op.pred) {
        auto it = std::find_if(slot->begin(), slot->end(), [&](const Op& o) { return o.id == p; });
        if (it != slot->end()) {
            remove_succ(*slot, *it, id);
        }
    }
    // A map key left with no ops is removed, as apply_op would not have left it.
    if (!obj->is_seq() && slot->empty()) {
        obj->keys.erase(op.key.map_key);
    }
}

} // namespace automerge::detail
