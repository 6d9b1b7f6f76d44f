#pragma once
// Ops: as a change carries them (preds) and as the document stores them
// (successors), with the ops of one map key or list element.

#include "automerge/stored_value.hpp"
#include "automerge/types.hpp"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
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

// The successors of an op, in Lamport order. Nearly every op has none or
// one, so one is kept inline.
class SuccList {
public:
    SuccList() = default;
    SuccList(const SuccList& other) { assign(other.begin(), other.end()); }
    SuccList& operator=(const SuccList& other)
    {
        if (this != &other) {
            assign(other.begin(), other.end());
        }
        return *this;
    }
    SuccList(SuccList&& other) noexcept { take(other); }
    SuccList& operator=(SuccList&& other) noexcept
    {
        if (this != &other) {
            release();
            take(other);
        }
        return *this;
    }
    ~SuccList() { release(); }

    const Id* begin() const { return capacity_ > 1 ? many_ : &one_; }
    const Id* end() const { return begin() + size_; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    void assign(const Id* first, const Id* last)
    {
        const auto n = static_cast<std::uint32_t>(last - first);
        if (n > capacity_) {
            Id* fresh = new Id[n];
            std::copy(first, last, fresh);
            release();
            many_ = fresh;
            capacity_ = n;
        } else {
            std::copy(first, last, data());
        }
        size_ = n;
    }
    void insert(std::size_t at, Id id)
    {
        if (size_ == capacity_) {
            const std::uint32_t cap = capacity_ * 2;
            Id* fresh = new Id[cap];
            std::copy(begin(), end(), fresh);
            const std::uint32_t n = size_;
            release();
            many_ = fresh;
            capacity_ = cap;
            size_ = n;
        }
        Id* d = data();
        std::copy_backward(d + at, d + size_, d + size_ + 1);
        d[at] = id;
        ++size_;
    }
    void erase(std::size_t at)
    {
        Id* d = data();
        std::copy(d + at + 1, d + size_, d + at);
        --size_;
    }

private:
    Id* data() { return capacity_ > 1 ? many_ : &one_; }
    void release()
    {
        if (capacity_ > 1) {
            delete[] many_;
        }
        one_ = Id{};
        size_ = 0;
        capacity_ = 1;
    }
    void take(SuccList& other)
    {
        if (other.capacity_ > 1) {
            many_ = other.many_;
        } else {
            one_ = other.one_;
        }
        size_ = other.size_;
        capacity_ = other.capacity_;
        other.one_ = Id{};
        other.size_ = 0;
        other.capacity_ = 1;
    }

    union {
        Id one_{};
        Id* many_;
    };
    std::uint32_t size_ = 0;
    std::uint32_t capacity_ = 1;
};

// The name of a mark op; other ops have none.
class MarkName {
public:
    MarkName() = default;
    explicit MarkName(std::string_view name) : name_(std::make_unique<const std::string>(name)) {}
    MarkName(const MarkName& other) : name_(other.name_ ? std::make_unique<const std::string>(*other.name_) : nullptr) {}
    MarkName& operator=(const MarkName& other)
    {
        if (this != &other) {
            name_ = other.name_ ? std::make_unique<const std::string>(*other.name_) : nullptr;
        }
        return *this;
    }
    MarkName(MarkName&&) noexcept = default;
    MarkName& operator=(MarkName&&) noexcept = default;

    explicit operator bool() const { return name_ != nullptr; }
    const std::string& operator*() const { return *name_; }

private:
    std::unique_ptr<const std::string> name_;
};

// One op as the document stores it (successors, not preds).
struct Op {
    Id id;
    Id ref; // inserts: the element inserted after (counter 0: the list head)
    StoredValue value;
    SuccList succ;               // Lamport order
    std::int64_t increments = 0; // sum of the increments among the successors
    MarkName mark_name;          // marks only
    std::uint32_t overwritten = 0; // successors that are not increments
    Action action = Action::set;
    bool insert = false;
    bool expand = false;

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
    // A default op at the end, to be filled in place.
    Op& emplace_back()
    {
        if (size_ == capacity()) {
            grow();
        }
        Op* op = new (data() + size_) Op();
        ++size_;
        return *op;
    }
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

bool op_list_has_visible(const OpList& ops);

} // namespace automerge::detail
