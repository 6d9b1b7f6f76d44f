#pragma once
// Public value types of the document store: actors, object and op ids,
// change hashes, scalar values, properties, errors and results.

#include "result/result.hpp"

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace automerge {

// ---------------------------------------------------------------- errors

enum class ErrorCode {
    invalid_obj_id,   // no such object
    invalid_op,       // a key of the wrong kind for the object (text key on a list, index on a map)
    invalid_index,    // list index out of range
    missing_counter,  // increment where no counter is
    invalid_actor,    // an actor id that cannot be used
    transaction_open, // the document has an open transaction
    duplicate_seq,    // a different change with an (actor, seq) already known
    missing_deps,     // changes whose dependencies never arrived
    parse,            // malformed bytes
    limit,            // input exceeds a size limit
};

struct Error {
    ErrorCode code;
    std::string message;
};

// A result or the error that stands in its place, and success or an error
// for calls that return nothing. The store's calls never throw.
template <typename T>
using Result = platform_result::Result<T, Error>;
using Status = platform_result::Status<Error>;

// ---------------------------------------------------------------- actors

// An actor id: any byte string (16 random bytes by default). Short ids are
// kept inline, so copying one never allocates for the usual sizes.
class ActorId {
public:
    ActorId() = default;
    explicit ActorId(std::span<const std::uint8_t> bytes);
    ActorId(const ActorId& other) { assign(other.bytes()); }
    ActorId& operator=(const ActorId& other)
    {
        if (this != &other) {
            assign(other.bytes());
        }
        return *this;
    }
    ActorId(ActorId&&) noexcept = default;
    ActorId& operator=(ActorId&&) noexcept = default;

    static ActorId random();
    // Lower-case or upper-case hex; an error for odd lengths or other characters.
    static Result<ActorId> from_hex(std::string_view hex);

    std::span<const std::uint8_t> bytes() const
    {
        return {heap_ ? heap_.get() : inline_.data(), size_};
    }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::string to_hex() const;

    friend bool operator==(const ActorId& a, const ActorId& b)
    {
        return a.size_ == b.size_ && (a.size_ == 0 || std::memcmp(a.bytes().data(), b.bytes().data(), a.size_) == 0);
    }
    // Byte-wise lexicographic order (a shorter prefix first).
    friend std::strong_ordering operator<=>(const ActorId& a, const ActorId& b);

private:
    void assign(std::span<const std::uint8_t> bytes);

    static constexpr std::size_t inline_capacity = 32;
    std::array<std::uint8_t, inline_capacity> inline_{};
    std::uint32_t size_ = 0;
    std::unique_ptr<std::uint8_t[]> heap_;
};

// ---------------------------------------------------------------- ids

// An object id or op id: (counter, actor). The root map has counter 0 and
// no actor; its text is "_root". Other ids read "counter@actorhex".
struct ObjId {
    std::uint64_t counter = 0;
    ActorId actor;

    static ObjId root() { return {}; }
    bool is_root() const { return counter == 0; }
    std::string to_string() const;
    static Result<ObjId> parse(std::string_view text);

    friend bool operator==(const ObjId&, const ObjId&) = default;
    // Lamport order: counter, then actor bytes.
    friend std::strong_ordering operator<=>(const ObjId& a, const ObjId& b)
    {
        if (auto c = a.counter <=> b.counter; c != 0) {
            return c;
        }
        return a.actor <=> b.actor;
    }
};

// The id of the op that wrote a value; same form as an object id.
using OpId = ObjId;

struct ChangeHash {
    std::array<std::uint8_t, 32> bytes{};

    std::string to_hex() const;
    static Result<ChangeHash> from_hex(std::string_view hex);
    friend bool operator==(const ChangeHash&, const ChangeHash&) = default;
    friend auto operator<=>(const ChangeHash&, const ChangeHash&) = default;
};

// ---------------------------------------------------------------- values

enum class ObjType : std::uint8_t { map, list, text, table };

std::string_view to_string(ObjType type);

struct Null {
    friend bool operator==(Null, Null) { return true; }
};
struct Uint {
    std::uint64_t value = 0;
    friend bool operator==(Uint, Uint) = default;
};
struct Counter {
    std::int64_t value = 0;
    friend bool operator==(Counter, Counter) = default;
};
struct Timestamp {
    std::int64_t value = 0; // milliseconds since the Unix epoch
    friend bool operator==(Timestamp, Timestamp) = default;
};
struct Bytes {
    std::vector<std::uint8_t> value;
    friend bool operator==(const Bytes&, const Bytes&) = default;
};
// A value of a type this store does not know (type codes 10 to 15), kept
// exactly as it came so that it survives a save.
struct UnknownValue {
    std::uint8_t type_code = 0;
    std::vector<std::uint8_t> bytes;
    friend bool operator==(const UnknownValue&, const UnknownValue&) = default;
};

// A scalar: null, bool, int (int64_t), uint, f64 (double), str (std::string,
// UTF-8), bytes, counter, timestamp or unknown.
using ScalarValue =
    std::variant<Null, bool, std::int64_t, Uint, double, std::string, Bytes, Counter, Timestamp, UnknownValue>;

// A reference to an object held as a value.
struct ObjectRef {
    ObjType type = ObjType::map;
    ObjId id;
    friend bool operator==(const ObjectRef&, const ObjectRef&) = default;
};

// What a key or list element holds: a scalar or an object.
struct Value {
    std::variant<ScalarValue, ObjectRef> content;

    Value() = default;
    Value(ScalarValue s) : content(std::move(s)) {}
    Value(ObjectRef o) : content(std::move(o)) {}

    bool is_object() const { return content.index() == 1; }
    const ObjectRef* object() const { return std::get_if<ObjectRef>(&content); }
    const ScalarValue* scalar() const { return std::get_if<ScalarValue>(&content); }
    // The object id when the value is an object of the given type.
    std::optional<ObjId> object_of(ObjType type) const
    {
        const auto* o = object();
        if (o != nullptr && o->type == type) {
            return o->id;
        }
        return std::nullopt;
    }
    // The text when the value is a str scalar.
    const std::string* str() const
    {
        const auto* s = scalar();
        return s ? std::get_if<std::string>(s) : nullptr;
    }
    friend bool operator==(const Value&, const Value&) = default;
};

// One of the concurrent values of a key or list element, with the id of the
// op that wrote it (for an object, its object id).
struct ValueEntry {
    Value value;
    OpId op;
};

// A map key or a list index, as an argument. A key is not owned: it must
// outlive the call it is passed to.
class Prop {
public:
    Prop(std::string_view key) : key_(key), is_key_(true) {}
    Prop(const char* key) : key_(key), is_key_(true) {}
    Prop(const std::string& key) : key_(key), is_key_(true) {}
    template <typename I>
        requires std::is_integral_v<I> && (!std::is_same_v<I, bool>)
    Prop(I index)
    {
        if constexpr (std::is_signed_v<I>) {
            index_ = index < 0 ? UINT64_MAX : static_cast<std::uint64_t>(index);
        } else {
            index_ = static_cast<std::uint64_t>(index);
        }
    }

    bool is_key() const { return is_key_; }
    std::string_view key() const { return key_; }
    std::uint64_t index() const { return index_; }

private:
    std::string_view key_;
    std::uint64_t index_ = 0;
    bool is_key_ = false;
};

} // namespace automerge
