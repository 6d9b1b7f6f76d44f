#pragma once
// A scalar as the document stores it: its type code and its encoded bytes,
// exactly as a file's value columns hold them (LEB128 integers, little-endian
// f64, UTF-8 text). Loading and saving copy the bytes as they are; reads
// decode them, or view text in place. Values of up to 16 bytes are inline.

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

class StoredValue {
public:
    StoredValue() = default; // null
    // Bytes already checked against their type (see check_value).
    StoredValue(std::uint8_t type, ByteSpan raw) { assign(type, raw); }
    explicit StoredValue(const ScalarValue& value);

    StoredValue(const StoredValue& other) { assign(other.type_, other.raw()); }
    StoredValue& operator=(const StoredValue& other)
    {
        if (this != &other) {
            release();
            assign(other.type_, other.raw());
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

    std::uint8_t type() const { return type_; }
    ByteSpan raw() const { return {is_inline() ? inline_ : heap_, size_}; }
    // The value metadata of the file format: length << 4 | type.
    std::uint64_t meta() const { return (static_cast<std::uint64_t>(size_) << 4) | type_; }

    ScalarValue decode() const;
    // The text of a str value, in place.
    std::optional<std::string_view> str() const
    {
        if (type_ != vt_str) {
            return std::nullopt;
        }
        return as_chars(raw());
    }
    // The integer of an int, uint (wrapped), counter or timestamp value; 0 otherwise.
    std::int64_t integer() const;

private:
    static constexpr std::uint32_t inline_capacity = 16;
    bool is_inline() const { return size_ <= inline_capacity; }

    void assign(std::uint8_t type, ByteSpan raw)
    {
        type_ = type;
        size_ = static_cast<std::uint32_t>(raw.size());
        std::uint8_t* to = inline_;
        if (!is_inline()) {
            heap_ = new std::uint8_t[size_];
            to = heap_;
        }
        if (size_ != 0) {
            std::memcpy(to, raw.data(), size_);
        }
    }
    void release()
    {
        if (!is_inline()) {
            delete[] heap_;
        }
        size_ = 0;
        type_ = vt_null;
    }
    void take(StoredValue& other)
    {
        std::memcpy(inline_, other.inline_, inline_capacity); // the pointer too, when on the heap
        size_ = other.size_;
        type_ = other.type_;
        other.size_ = 0;
        other.type_ = vt_null;
    }

    union {
        std::uint8_t inline_[inline_capacity] = {};
        std::uint8_t* heap_;
    };
    std::uint32_t size_ = 0;
    std::uint8_t type_ = vt_null;
};

} // namespace automerge::detail
