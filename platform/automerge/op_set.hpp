#pragma once
// The op set: every object of a document with the ops stored at each map key
// and list element, kept in the document's storage order.

#include "automerge/cow.hpp"
#include "automerge/id_map.hpp"
#include "automerge/key_map.hpp"
#include "automerge/op.hpp"
#include "automerge/types.hpp"
#include "large_memory/large_memory.hpp"

#include <cstdint>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace automerge::detail {

// The elements of a list or text object, in order: an array held by one
// pointer, so that the maps (nearly every object) carry eight bytes for it.
class ElemList {
public:
    using Array = std::vector<Elem, large_memory::LargeAllocator<Elem>>;

    ElemList() = default;
    ElemList(const ElemList& other) : array_(other.array_ ? std::make_unique<Array>(*other.array_) : nullptr) {}
    ElemList& operator=(const ElemList& other)
    {
        if (this != &other) {
            array_ = other.array_ ? std::make_unique<Array>(*other.array_) : nullptr;
        }
        return *this;
    }
    ElemList(ElemList&&) noexcept = default;
    ElemList& operator=(ElemList&&) noexcept = default;

    std::size_t size() const { return array_ ? array_->size() : 0; }
    bool empty() const { return size() == 0; }
    Elem& operator[](std::size_t i) { return (*array_)[i]; }
    const Elem& operator[](std::size_t i) const { return (*array_)[i]; }
    Elem& back() { return array_->back(); }
    const Elem* begin() const { return array_ ? array_->data() : nullptr; }
    const Elem* end() const { return array_ ? array_->data() + array_->size() : nullptr; }
    // The array, made when there is none yet.
    Array& array()
    {
        if (!array_) {
            array_ = std::make_unique<Array>();
        }
        return *array_;
    }

private:
    std::unique_ptr<Array> array_;
};

struct Object {
    Id id;
    ObjType type = ObjType::map;
    KeyMap<OpList> keys; // maps and tables
    ElemList elems;      // lists and text

    bool is_seq() const { return type == ObjType::list || type == ObjType::text; }
};

// The names of mark ops, by op id: marks are rare, so the ops keep none.
// Shared between forks until one of them adds or removes a mark.
class MarkNames {
public:
    const std::string* find(Id id) const
    {
        if (!names_) {
            return nullptr;
        }
        auto it = names_->find(id_key(id));
        return it == names_->end() ? nullptr : &it->second;
    }
    void set(Id id, std::string name) { writable()[id_key(id)] = std::move(name); }
    void erase(Id id)
    {
        if (names_ && names_->contains(id_key(id))) {
            writable().erase(id_key(id));
        }
    }

private:
    using Map = std::unordered_map<std::uint64_t, std::string>;
    Map& writable()
    {
        if (!names_) {
            names_ = std::make_shared<Map>();
        }
        return own(names_);
    }
    std::shared_ptr<Map> names_;
};

class OpSet {
public:
    OpSet();

    // Actor table in order of arrival; `rank` orders it by bytes.
    std::uint32_t intern_actor(const ActorId& actor);
    std::optional<std::uint32_t> find_actor(const ActorId& actor) const;
    const ActorId& actor(std::uint32_t index) const { return actors_[index]; }
    std::size_t actor_count() const { return actors_.size(); }
    std::uint32_t rank(std::uint32_t actor) const { return rank_[actor]; }

    bool less(Id a, Id b) const
    {
        return a.counter != b.counter ? a.counter < b.counter : rank_[a.actor] < rank_[b.actor];
    }

    // Objects in the order they were made (storage order after a load).
    const Object* object(Id id) const;
    // Its index (object_at), or no_object.
    static constexpr std::uint32_t no_object = ShardedIdMap::absent;
    std::uint32_t object_index(Id id) const;
    // The index of the object a make op made: where the op notes it lies
    // when that holds the op's object, else by the lookup by id.
    std::uint32_t made_object_index(const Op& made) const
    {
        const std::uint32_t noted = made.made_index();
        if (noted < objects_.size() && objects_[noted].id == made.id) {
            return noted;
        }
        return object_index(made.id);
    }
    // Fetches the object a make op notes ahead of its use.
    void prefetch_made_object(const Op& made) const
    {
        if (const std::uint32_t noted = made.made_index(); noted < objects_.size()) {
            __builtin_prefetch(&objects_[noted]);
        }
    }
    // The object, made writable: storage shared with a fork is copied first.
    Object* object_for_write(Id id);
    std::size_t object_count() const { return objects_.size(); }
    // Whether the objects are in Lamport order of their ids, as a save
    // writes them (kept as they are added; false may be pessimistic).
    bool objects_in_order() const { return objects_in_order_; }
    const Object& object_at(std::size_t index) const { return objects_[index]; }
    // The object at the index, made writable (see object_for_write).
    Object& object_at_for_write(std::size_t index) { return objects_.for_write(index); }

    // Applies one op with the given id; all ids use this op set's actors.
    // `obj` and `slot`, when given, are the object of op.obj made writable
    // and the ops at op.key in it (a transaction has just found them).
    // Should an allocation fail, the op set is left as it was and the
    // failure is thrown on.
    Status apply(const ChangeOp& op, Id id, Object* obj = nullptr, OpList* slot = nullptr);
    // Takes back the op most recently applied with this id (transactions).
    void unapply(const ChangeOp& op, Id id);

    // Public forms.
    ObjId public_id(Id id) const;
    std::optional<Id> internal_id(const ObjId& id) const;
    // The value of an op stored in `slot` (a counter adds the increments
    // that live beside it).
    Value value_of(const OpList& slot, const Op& op) const;

    const MarkNames& mark_names() const { return marks_; }
    MarkNames& mark_names() { return marks_; }

    // Element lookup in a list or text object: index into `elems`.
    std::optional<std::size_t> find_elem(const Object& obj, Id elem) const;
    // The position of the visible element with the given index.
    std::optional<std::size_t> nth_visible(const Object& obj, std::uint64_t index) const;
    std::size_t visible_length(const Object& obj) const;

    // Appends an object; loads append in storage order.
    void add_object(Id id, ObjType type);
    // Appends an object that lookups by id do not find until
    // `index_objects` enters it: a load makes its objects first, then
    // enters them all at once, which is several times cheaper.
    void add_object_unindexed(Id id, ObjType type);
    // Enters the objects from index `first` on into the lookup by id;
    // id_at(i) is the id of object first + i, as the caller has it at hand.
    template <typename IdAt>
    void index_objects(std::size_t first, const IdAt& id_at)
    {
        if (first < objects_.size()) {
            object_lookup_.add_many(objects_.size() - first, static_cast<std::uint32_t>(first),
                                    [&](std::size_t i) { return id_key(id_at(i)); });
        }
    }
    // Room for n objects in all; a load makes them in one allocation.
    void reserve_objects(std::size_t n)
    {
        objects_.reserve_in_one_block(n);
        object_lookup_.reserve(n);
    }
    void prefetch_object(Id id) const { object_lookup_.prefetch(id_key(id)); }

private:
    // The id key of the object at an index, for the lookup to check.
    auto key_of() const
    {
        return [this](std::uint32_t index) { return id_key(objects_[index].id); };
    }
    Status apply_op(const ChangeOp& op, Id id, Object* obj, OpList* slot);
    Status add_succ(Op& target, Id succ, const ChangeOp& op);
    void remove_succ(const OpList& slot, Op& target, Id succ);
    OpList* find_slot(Object& obj, const ChangeOp& op, bool create);
    void note_order(Id id);

    std::vector<ActorId> actors_;
    std::vector<std::uint32_t> rank_;
    std::unordered_map<std::string, std::uint32_t> actor_lookup_;
    ChunkedVector<Object, 64> objects_;
    bool objects_in_order_ = true;
    ShardedIdMap object_lookup_;
    MarkNames marks_;
};

// The sum of the increments of a counter stored in `slot`: the values of the
// increment ops among its successors, wrapping like 64-bit integers.
std::int64_t counter_increments(const OpList& slot, const Op& counter);
// Whether a successor of `op` hides it: every successor but an increment of
// a counter does (an increment hides a value that is not a counter).
bool hidden_by_successors(const OpList& slot, const Op& op);


} // namespace automerge::detail
