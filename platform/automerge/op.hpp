#pragma once
// Ops: as a change carries them (preds) and as the document stores them
// (successors), with the ops of one map key or list element. A stored op
// takes 40 bytes and the ops of a key 44 while it holds one: a document
// keeps every op it ever saw, so the bytes per op are the document's size.

#include "automerge/stored_value.hpp"
#include "automerge/types.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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

// The most successors one op can have.
inline constexpr std::size_t max_successors = UINT32_MAX;

// Op ids: an op's successors or its predecessors. Nearly every op has none
// or one, so one is kept inline; more live in an array of bit_ceil(size) or
// more ids.
class IdList {
public:
    IdList() = default;
    IdList(const IdList& other) { assign(other.begin(), other.end()); }
    IdList& operator=(const IdList& other)
    {
        if (this != &other) {
            assign(other.begin(), other.end());
        }
        return *this;
    }
    IdList(IdList&& other) noexcept { take(other); }
    IdList& operator=(IdList&& other) noexcept
    {
        if (this != &other) {
            release();
            take(other);
        }
        return *this;
    }
    ~IdList() { release(); }

    const Id* begin() const { return on_heap() ? heap() : inline_id(); }
    const Id* end() const { return begin() + size_; }
    Id* begin() { return on_heap() ? heap() : inline_id(); }
    Id* end() { return begin() + size_; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    void assign(const Id* first, const Id* last)
    {
        const auto n = static_cast<std::uint32_t>(last - first);
        if (n <= 1) {
            const Id one = n == 1 ? *first : Id{};
            release();
            set_inline(one);
            size_ = n;
            return;
        }
        Id* fresh = new Id[std::bit_ceil(n)];
        std::copy(first, last, fresh);
        release();
        set_heap(fresh);
        size_ = n;
    }
    void insert(std::size_t at, Id id)
    {
        if (size_ == 0) {
            set_inline(id);
            size_ = 1;
            return;
        }
        if (std::has_single_bit(size_)) {
            // Full: an inline id or an array of exactly size_ ids at least.
            Id* fresh = new Id[std::size_t{size_} * 2];
            std::copy(begin(), end(), fresh);
            const std::uint32_t n = size_;
            release();
            set_heap(fresh);
            size_ = n;
        }
        Id* d = heap();
        std::copy_backward(d + at, d + size_, d + size_ + 1);
        d[at] = id;
        ++size_;
    }
    void push_back(Id id) { insert(size_, id); }
    void pop_back() { erase(size_ - 1); }
    void erase(std::size_t at)
    {
        if (size_ == 2) {
            const Id kept = heap()[1 - at];
            release();
            set_inline(kept);
            size_ = 1;
            return;
        }
        if (size_ == 1) {
            release();
            return;
        }
        Id* d = heap();
        std::copy(d + at + 1, d + size_, d + at);
        --size_;
    }

private:
    bool on_heap() const { return size_ > 1; }
    Id* heap() const
    {
        Id* p = nullptr;
        std::memcpy(&p, storage_, sizeof p);
        return p;
    }
    const Id* inline_id() const { return std::launder(reinterpret_cast<const Id*>(storage_)); }
    Id* inline_id() { return std::launder(reinterpret_cast<Id*>(storage_)); }
    void set_heap(Id* p) { std::memcpy(storage_, &p, sizeof p); }
    void set_inline(Id id) { new (storage_) Id(id); }
    void release()
    {
        if (on_heap()) {
            delete[] heap();
        }
        set_inline(Id{});
        size_ = 0;
    }
    void take(IdList& other)
    {
        std::memcpy(storage_, other.storage_, sizeof storage_);
        size_ = other.size_;
        other.set_inline(Id{});
        other.size_ = 0;
    }

    alignas(Id) unsigned char storage_[8] = {};
    std::uint32_t size_ = 0;
};

// The successors of an op, in Lamport order.
using SuccList = IdList;

// One op as a change carries it (preds, not successors).
struct ChangeOp {
    Id obj;
    Key key;
    bool insert = false;
    Action action = Action::set;
    ScalarValue value;
    IdList pred;
    bool expand = false;
    std::optional<std::string> mark_name;
};

// One op as the document stores it (successors, not preds). An insert's
// reference element is kept with its list element (Elem), a mark's name in
// the op set, and a counter's increments are the values of the increment
// ops among its successors, which live beside it.
struct Op {
    Id id;
    StoredValue value;
    SuccList succ; // Lamport order
    Action action = Action::set;
    bool insert = false;
    bool expand = false;
    // Whether a successor hides the op: any but an increment of a counter.
    bool overwritten = false;

    bool visible() const
    {
        return !overwritten && action != Action::del && action != Action::inc && action != Action::mark;
    }
    bool is_counter() const { return action == Action::set && value.type() == vt_counter; }

    // Where the object a make op made lies among the op set's objects, as
    // noted when it was made: a hint that the reader checks against the
    // object's id, or no_made_index. A make op's value is null, and the
    // note lives in its unused room (a make op with a value keeps none).
    static constexpr std::uint32_t no_made_index = UINT32_MAX;
    std::uint32_t made_index() const { return value.meta() == vt_null ? value.spare() : no_made_index; }
    void note_made_index(std::uint32_t index)
    {
        if (value.meta() == vt_null) {
            value.set_spare(index);
        }
    }
};

// The ops of one map key or list element, by op id. Nearly every key holds
// one op, which is kept inline; more live in an array.
class OpList {
public:
    using iterator = Op*;
    using const_iterator = const Op*;
    using reverse_iterator = std::reverse_iterator<Op*>;
    using const_reverse_iterator = std::reverse_iterator<const Op*>;

    OpList() = default;
    OpList(const OpList& other) { append_copy(other); }
    OpList(OpList&& other) noexcept { take(other); }
    OpList& operator=(const OpList& other)
    {
        if (this != &other) {
            OpList copy(other);
            release();
            take(copy);
        }
        return *this;
    }
    OpList& operator=(OpList&& other) noexcept
    {
        if (this != &other) {
            release();
            take(other);
        }
        return *this;
    }
    ~OpList() { release(); }

    Op* data() { return on_heap() ? heap() : inline_op(); }
    const Op* data() const { return on_heap() ? heap() : inline_op(); }
    Op* begin() { return data(); }
    Op* end() { return data() + size(); }
    const Op* begin() const { return data(); }
    const Op* end() const { return data() + size(); }
    reverse_iterator rbegin() { return reverse_iterator(end()); }
    reverse_iterator rend() { return reverse_iterator(begin()); }
    const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }
    std::size_t size() const { return size_ & ~heap_bit; }
    bool empty() const { return size() == 0; }
    Op& front() { return *data(); }
    const Op& front() const { return *data(); }
    Op& back() { return data()[size() - 1]; }
    const Op& back() const { return data()[size() - 1]; }
    Op& operator[](std::size_t i) { return data()[i]; }
    const Op& operator[](std::size_t i) const { return data()[i]; }

    void push_back(Op&& op) { insert(end(), std::move(op)); }
    // A default op at the end, to be filled in place.
    Op& emplace_back()
    {
        if (size() == capacity()) {
            grow();
        }
        Op* op = new (data() + size()) Op();
        ++size_;
        return *op;
    }
    Op* insert(Op* pos, Op&& op)
    {
        const std::size_t at = static_cast<std::size_t>(pos - data());
        if (size() == capacity()) {
            grow();
        }
        Op* d = data();
        const std::size_t n = size();
        if (at == n) {
            new (d + n) Op(std::move(op));
        } else {
            new (d + n) Op(std::move(d[n - 1]));
            for (std::size_t i = n - 1; i > at; --i) {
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
        const std::size_t n = size();
        for (Op* p = pos; p + 1 != d + n; ++p) {
            *p = std::move(*(p + 1));
        }
        d[n - 1].~Op();
        --size_;
        return pos;
    }

private:
    static constexpr std::uint32_t heap_bit = std::uint32_t{1} << 31;
    struct HeapArray {
        Op* ops;
        std::uint32_t capacity;
    };

    bool on_heap() const { return (size_ & heap_bit) != 0; }
    std::size_t capacity() const { return on_heap() ? heap_array().capacity : 1; }
    HeapArray heap_array() const
    {
        HeapArray a;
        std::memcpy(&a.ops, storage_, sizeof a.ops);
        std::memcpy(&a.capacity, storage_ + sizeof a.ops, sizeof a.capacity);
        return a;
    }
    void set_heap_array(HeapArray a)
    {
        std::memcpy(storage_, &a.ops, sizeof a.ops);
        std::memcpy(storage_ + sizeof a.ops, &a.capacity, sizeof a.capacity);
    }
    Op* heap() const { return heap_array().ops; }
    Op* inline_op() { return std::launder(reinterpret_cast<Op*>(storage_)); }
    const Op* inline_op() const { return std::launder(reinterpret_cast<const Op*>(storage_)); }

    void grow()
    {
        const std::size_t cap = capacity() * 2;
        Op* fresh = std::allocator<Op>().allocate(cap);
        Op* old = data();
        const std::size_t n = size();
        for (std::size_t i = 0; i < n; ++i) {
            new (fresh + i) Op(std::move(old[i]));
            old[i].~Op();
        }
        if (on_heap()) {
            std::allocator<Op>().deallocate(old, heap_array().capacity);
        }
        set_heap_array({fresh, static_cast<std::uint32_t>(cap)});
        size_ = static_cast<std::uint32_t>(n) | heap_bit;
    }
    void release()
    {
        Op* d = data();
        const std::size_t n = size();
        for (std::size_t i = 0; i < n; ++i) {
            d[i].~Op();
        }
        if (on_heap()) {
            const HeapArray a = heap_array();
            std::allocator<Op>().deallocate(a.ops, a.capacity);
        }
        size_ = 0;
    }
    void append_copy(const OpList& other)
    {
        for (const Op& op : other) {
            Op copy(op);
            push_back(std::move(copy));
        }
    }
    void take(OpList& other)
    {
        if (other.on_heap()) {
            set_heap_array(other.heap_array());
        } else if (other.size_ == 1) {
            new (inline_op()) Op(std::move(*other.inline_op()));
            other.inline_op()->~Op();
        }
        size_ = other.size_;
        other.size_ = 0;
    }

    alignas(Op) unsigned char storage_[sizeof(Op)];
    std::uint32_t size_ = 0; // heap_bit set when the ops live in a heap array
};

// A list or text element: its ops (the first is the insert that made it)
// and the element it was inserted after (counter 0: the head).
struct Elem {
    Id ref;
    OpList ops;

    Id id() const { return ops.front().id; }
};

bool op_list_has_visible(const OpList& ops);

} // namespace automerge::detail
