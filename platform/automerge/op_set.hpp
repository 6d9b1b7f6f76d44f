#pragma once
// The op set: every object of a document with the ops stored at each map key
// and list element, kept in the document's storage order.

#include "automerge/codec.hpp"
#include "automerge/id_map.hpp"
#include "automerge/key_map.hpp"
#include "automerge/types.hpp"

#include <cstdint>
#include <map>
#include <iterator>
#include <memory>
#include <new>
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
    std::shared_ptr<const std::string> mark_name; // marks only

    bool visible() const
    {
        return overwritten == 0 && action != Action::del && action != Action::inc && action != Action::mark;
    }
};

// The ops of one map key or list element, by op id. Nearly every key holds
// one op, so the first is stored inline.
class OpList {
public:
    using iterator = Op*;
    using const_iterator = const Op*;
    using reverse_iterator = std::reverse_iterator<Op*>;
    using const_reverse_iterator = std::reverse_iterator<const Op*>;

    OpList() = default;
    OpList(const OpList& other) { append_copy(other); }
    OpList(OpList&& other) noexcept { take(std::move(other)); }
    OpList& operator=(const OpList& other)
    {
        if (this != &other) {
            release();
            append_copy(other);
        }
        return *this;
    }
    OpList& operator=(OpList&& other) noexcept
    {
        if (this != &other) {
            release();
            take(std::move(other));
        }
        return *this;
    }
    ~OpList() { release(); }

    Op* data() { return heap_ != nullptr ? heap_ : inline_ptr(); }
    const Op* data() const { return heap_ != nullptr ? heap_ : inline_ptr(); }
    Op* begin() { return data(); }
    Op* end() { return data() + size_; }
    const Op* begin() const { return data(); }
    const Op* end() const { return data() + size_; }
    reverse_iterator rbegin() { return reverse_iterator(end()); }
    reverse_iterator rend() { return reverse_iterator(begin()); }
    const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    Op& front() { return *data(); }
    const Op& front() const { return *data(); }
    Op& back() { return data()[size_ - 1]; }
    const Op& back() const { return data()[size_ - 1]; }
    Op& operator[](std::size_t i) { return data()[i]; }
    const Op& operator[](std::size_t i) const { return data()[i]; }

    void push_back(Op&& op) { insert(end(), std::move(op)); }
    Op* insert(Op* pos, Op&& op)
    {
        const std::size_t at = static_cast<std::size_t>(pos - data());
        if (size_ == capacity()) {
            grow();
        }
        Op* d = data();
        if (at == size_) {
            new (d + size_) Op(std::move(op));
        } else {
            new (d + size_) Op(std::move(d[size_ - 1]));
            for (std::size_t i = size_ - 1; i > at; --i) {
                d[i] = std::move(d[i - 1]);
            }
            d[at] = std::move(op);
        }
        ++size_;
        return d + at;
    }
    Op* erase(Op* pos)
    {
        Op* d = data();
        for (Op* p = pos; p + 1 != d + size_; ++p) {
            *p = std::move(*(p + 1));
        }
        d[size_ - 1].~Op();
        --size_;
        return pos;
    }

private:
    std::size_t capacity() const { return heap_ != nullptr ? capacity_ : 1; }
    Op* inline_ptr() { return std::launder(reinterpret_cast<Op*>(inline_)); }
    const Op* inline_ptr() const { return std::launder(reinterpret_cast<const Op*>(inline_)); }

    void grow()
    {
        const std::size_t cap = capacity() * 2;
        Op* fresh = std::allocator<Op>().allocate(cap);
        Op* old = data();
        for (std::size_t i = 0; i < size_; ++i) {
            new (fresh + i) Op(std::move(old[i]));
            old[i].~Op();
        }
        if (heap_ != nullptr) {
            std::allocator<Op>().deallocate(heap_, capacity_);
        }
        heap_ = fresh;
        capacity_ = static_cast<std::uint32_t>(cap);
    }
    void release()
    {
        Op* d = data();
        for (std::size_t i = 0; i < size_; ++i) {
            d[i].~Op();
        }
        if (heap_ != nullptr) {
            std::allocator<Op>().deallocate(heap_, capacity_);
        }
        heap_ = nullptr;
        size_ = 0;
        capacity_ = 1;
    }
    void append_copy(const OpList& other)
    {
        for (const Op& op : other) {
            Op copy(op);
            push_back(std::move(copy));
        }
    }
    void take(OpList&& other)
    {
        if (other.heap_ != nullptr) {
            heap_ = other.heap_;
            capacity_ = other.capacity_;
            size_ = other.size_;
            other.heap_ = nullptr;
            other.size_ = 0;
            other.capacity_ = 1;
        } else {
            for (std::size_t i = 0; i < other.size_; ++i) {
                new (inline_ptr() + i) Op(std::move(other.inline_ptr()[i]));
                other.inline_ptr()[i].~Op();
            }
            size_ = other.size_;
            other.size_ = 0;
        }
    }

    alignas(Op) unsigned char inline_[sizeof(Op)];
    Op* heap_ = nullptr;
    std::uint32_t size_ = 0;
    std::uint32_t capacity_ = 1;
};

struct Object {
    Id id;
    ObjType type = ObjType::map;
    KeyMap<OpList> keys;      // maps and tables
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
    // Adds an object unless one with the id exists; false when it does.
    bool try_add_object(Id id, ObjType type);
    void rebuild_object_index();
    void reserve_objects(std::size_t n) { object_lookup_.reserve(n); }
    void prefetch_object(Id id) const { object_lookup_.prefetch(id_key(id)); }
    std::vector<Object>& mutable_objects() { return objects_; }

private:
    void add_succ(Op& target, Id succ, const ChangeOp& op);
    void remove_succ(Op& target, Id succ, const ChangeOp& op);
    OpList* find_slot(Object& obj, const ChangeOp& op, bool create);

    std::vector<ActorId> actors_;
    std::vector<std::uint32_t> rank_;
    std::unordered_map<std::string, std::uint32_t> actor_lookup_;
    std::vector<Object> objects_;
    IdMap object_lookup_;

};

bool op_list_has_visible(const OpList& ops);

} // namespace automerge::detail
