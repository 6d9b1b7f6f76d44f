#pragma once
// A scalar as the document stores it: its type code and its encoded bytes,
// exactly as a file's value columns hold them (LEB128 integers, little-endian
// f64, UTF-8 text). Loading and saving copy the bytes as they are; reads
// decode them, or view text in place. Values of up to 12 bytes are inline,
// so a stored value takes 16 bytes.

#include "automerge/codec.hpp"
#include "automerge/types.hpp"

#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

namespace automerge::detail {

enum ValueType : std::uint8_t {
    vt_null = 0,
    vt_false = 1,
    vt_true = 2,
    vt_uint = 3,
    vt_int = 4,
    vt_f64 = 5,
    vt_str = 6,
    vt_bytes = 7,
    vt_counter = 8,
    vt_timestamp = 9,
};

// The longest value a document stores: its length must fit the 28 bits the
// value metadata gives it.
inline constexpr std::size_t max_value_size = (std::size_t{1} << 28) - 1;

// The encoded length of a value; more than max_value_size for values too
// long to store.
std::size_t encoded_size(const ScalarValue& value);

class StoredValue {
public:
    StoredValue() = default; // null
    // Bytes already checked against their type (see check_value), at most
    // max_value_size of them.
    StoredValue(std::uint8_t type, ByteSpan raw) { assign(type, raw); }
    // A value whose encoded_size is at most max_value_size.
    explicit StoredValue(const ScalarValue& value);

    StoredValue(const StoredValue& other) { copy(other); }
    StoredValue& operator=(const StoredValue& other)
    {
        if (this != &other) {
            release();
            copy(other);
        }
        return *this;
    }
    StoredValue(StoredValue&& other) noexcept { take(other); }
    StoredValue& operator=(StoredValue&& other) noexcept
    {
        if (this != &other) {
            release();
            take(other);
        }
        return *this;
    }
    ~StoredValue() { release(); }

    std::uint8_t type() const { return static_cast<std::uint8_t>(meta_ & 0x0f); }
    ByteSpan raw() const { return {is_inline() ? bytes_ : heap(), size()}; }
    // The value metadata of the file format: length << 4 | type.
    std::uint64_t meta() const { return meta_; }

    ScalarValue decode() const;
    // The text of a str value, in place.
    std::optional<std::string_view> str() const
    {
        if (type() != vt_str) {
            return std::nullopt;
        }
        return as_chars(raw());
    }
    // The integer of an int, uint (wrapped), counter or timestamp value; 0 otherwise.
    std::int64_t integer() const;

    // A null value leaves its inline room unused: whoever holds the value
    // may keep a number there (a make op notes where its object lies).
    // Copies and moves keep it; it is not part of the value.
    std::uint32_t spare() const
    {
        std::uint32_t n = 0;
        std::memcpy(&n, bytes_, sizeof n);
        return n;
    }
    void set_spare(std::uint32_t n) { std::memcpy(bytes_, &n, sizeof n); }

private:
    static constexpr std::uint32_t inline_capacity = 12;
    std::uint32_t size() const { return meta_ >> 4; }
    bool is_inline() const { return size() <= inline_capacity; }
    std::uint8_t* heap() const
    {
        std::uint8_t* p = nullptr;
        std::memcpy(&p, bytes_, sizeof p);
        return p;
    }

    void assign(std::uint8_t type, ByteSpan raw)
    {
        std::uint8_t* to = bytes_;
        if (raw.size() > inline_capacity) {
            to = new std::uint8_t[raw.size()]; // before anything changes, should it throw
            std::memcpy(bytes_, &to, sizeof to);
        }
        meta_ = (static_cast<std::uint32_t>(raw.size()) << 4) | (type & 0x0f);
        if (!raw.empty()) {
            std::memcpy(to, raw.data(), raw.size());
        }
    }
    void copy(const StoredValue& other)
    {
        if (other.is_inline()) {
            std::memcpy(bytes_, other.bytes_, inline_capacity);
            meta_ = other.meta_;
        } else {
            assign(other.type(), other.raw());
        }
    }
    void release()
    {
        if (!is_inline()) {
            delete[] heap();
        }
        meta_ = vt_null;
    }
    void take(StoredValue& other)
    {
        std::memcpy(bytes_, other.bytes_, inline_capacity); // the pointer too, when on the heap
        meta_ = other.meta_;
        other.meta_ = vt_null;
    }

    alignas(4) std::uint8_t bytes_[inline_capacity] = {};
    std::uint32_t meta_ = vt_null;
};

} // namespace automerge::detail
