#pragma once
// The op set: every object of a document with the ops stored at each map key
// and list element, kept in the document's storage order.

#include "automerge/codec.hpp"
#include "automerge/types.hpp"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace automerge::detail {

// An op id inside one document or change: the actor is an index into that
// document's (or change's) actor table. The root object has counter 0.
struct Id {
    std::uint32_t counter = 0;
    std::uint32_t actor = 0;
    friend bool operator==(Id, Id) = default;
};

inline std::uint64_t id_key(Id id)
{
    return (static_cast<std::uint64_t>(id.counter) << 32) | id.actor;
}

enum class Action : std::uint8_t {
    make_map = 0,
    set = 1,
    make_list = 2,
    del = 3,
    make_text = 4,
    inc = 5,
    make_table = 6,
    mark = 7,
};

inline bool is_make(Action a)
{
    return a == Action::make_map || a == Action::make_list || a == Action::make_text || a == Action::make_table;
}
ObjType made_type(Action a);
Action make_action(ObjType t);

struct Key {
    enum class Kind : std::uint8_t { map, elem, head };
    Kind kind = Kind::map;
    std::string map_key;
    Id elem;
};

// One op as a change carries it (preds, not successors).
struct ChangeOp {
    Id obj;
    Key key;
    bool insert = false;
    Action action = Action::set;
    ScalarValue value;
    std::vector<Id> pred;
    bool expand = false;
    std::optional<std::string> mark_name;
};

// One op as the document stores it (successors, not preds).
struct Op {
    Id id;
    Id ref; // inserts: the element inserted after (counter 0: the list head)
    Action action = Action::set;
    bool insert = false;
    bool expand = false;
    std::uint32_t overwritten = 0; // successors that are not increments
    std::int64_t increments = 0;   // sum of the increments among the successors
    ScalarValue value;
    std::vector<Id> succ; // Lamport order
    std::optional<std::string> mark_name;

    bool visible() const
    {
        return overwritten == 0 && action != Action::del && action != Action::inc && action != Action::mark;
    }
};

using OpList = std::vector<Op>; // ops of one map key or list element, by op id

struct Object {
    Id id;
    ObjType type = ObjType::map;
    std::map<std::string, OpList, std::less<>> keys; // maps and tables
    std::vector<OpList> elems;                        // lists and text: [0] is the insert op

    bool is_seq() const { return type == ObjType::list || type == ObjType::text; }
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

    Object* object(Id id);
    const Object* object(Id id) const;
    const std::vector<Object>& objects() const { return objects_; }
    std::uint32_t object_index(Id id) const;

    // Applies one op with the given id; all ids use this op set's actors.
    Status apply(const ChangeOp& op, Id id);
    // Takes back the op most recently applied with this id (transactions).
    void unapply(const ChangeOp& op, Id id);

    // Public forms.
    ObjId public_id(Id id) const;
    std::optional<Id> internal_id(const ObjId& id) const;
    Value value_of(const Op& op) const;

    // Element lookup in a list or text object: index into `elems`.
    std::optional<std::size_t> find_elem(const Object& obj, Id elem) const;
    // The position of the visible element with the given index.
    std::optional<std::size_t> nth_visible(const Object& obj, std::uint64_t index) const;
    std::size_t visible_length(const Object& obj) const;

    // Bulk loading (document chunks): appends in storage order.
    Object& add_object(Id id, ObjType type);
    void rebuild_object_index();
    std::vector<Object>& mutable_objects() { return objects_; }

private:
    void add_succ(Op& target, Id succ, const ChangeOp& op);
    void remove_succ(Op& target, Id succ, const ChangeOp& op);
    OpList* find_slot(Object& obj, const ChangeOp& op, bool create);

    std::vector<ActorId> actors_;
    std::vector<std::uint32_t> rank_;
    std::unordered_map<std::string, std::uint32_t> actor_lookup_;
    std::vector<Object> objects_;
    std::unordered_map<std::uint64_t, std::uint32_t> object_lookup_;

};

bool op_list_has_visible(const OpList& ops);

} // namespace automerge::detail
