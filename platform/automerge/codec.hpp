#pragma once
// Byte-level codecs of the Automerge binary format: LEB128 integers, the
// column encodings (RLE, delta, boolean) and the typed value encoding.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace automerge::detail {

using ByteBuf = std::vector<std::uint8_t>;
using ByteSpan = std::span<const std::uint8_t>;

inline void put_uleb(ByteBuf& out, std::uint64_t value)
{
    while (value >= 0x80) {
        out.push_back(static_cast<std::uint8_t>((value & 0x7f) | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(value));
}

inline void put_sleb(ByteBuf& out, std::int64_t value)
{
    // Arithmetic shift of a negative value is well defined since C++20.
    for (;;) {
        const auto byte = static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) & 0x7f);
        value >>= 7;
        const bool sign = (byte & 0x40) != 0;
        if ((value == 0 && !sign) || (value == -1 && sign)) {
            out.push_back(byte);
            return;
        }
        out.push_back(byte | 0x80);
    }
}
void put_bytes(ByteBuf& out, ByteSpan bytes);
// Length-prefixed bytes.
void put_prefixed(ByteBuf& out, ByteSpan bytes);
std::size_t uleb_size(std::uint64_t value);

inline ByteSpan as_bytes(std::string_view s)
{
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}
inline std::string_view as_chars(ByteSpan b)
{
    return {reinterpret_cast<const char*>(b.data()), b.size()};
}

// Sequential reader over untrusted bytes. The first failure is kept in
// `error` and every later read fails too, so callers may check once.
class Reader {
public:
    Reader() = default;
    explicit Reader(ByteSpan data) : p_(data.data()), end_(data.data() + data.size()) {}

    bool uleb(std::uint64_t& value)
    {
        if (p_ != end_ && *p_ < 0x80) {
            value = *p_++;
            return true;
        }
        return uleb_slow(value);
    }
    bool sleb(std::int64_t& value)
    {
        if (p_ != end_ && *p_ < 0x80) {
            const std::uint8_t b = *p_++;
            value = (b & 0x40) != 0 ? static_cast<std::int64_t>(b) - 0x80 : b;
            return true;
        }
        return sleb_slow(value);
    }
    bool uleb_slow(std::uint64_t& value);
    bool sleb_slow(std::int64_t& value);
    bool u32(std::uint32_t& value);
    bool take(std::size_t n, ByteSpan& out);
    bool prefixed(ByteSpan& out);
    bool byte(std::uint8_t& value);

    bool at_end() const { return p_ == end_; }
    std::size_t remaining() const { return static_cast<std::size_t>(end_ - p_); }
    ByteSpan rest() const { return {p_, remaining()}; }
    const std::uint8_t* position() const { return p_; }
    bool fail(const char* message)
    {
        if (error == nullptr) {
            error = message;
        }
        p_ = end_;
        return false;
    }
    bool ok() const { return error == nullptr; }

    const char* error = nullptr;

private:
    const std::uint8_t* p_ = nullptr;
    const std::uint8_t* end_ = nullptr;
};

// ---------------------------------------------------------------- RLE

// Equality of column values. Keys are mostly a few bytes, which compare
// faster in place than through a call.
template <typename T>
inline bool same(const T& a, const T& b)
{
    return a == b;
}
inline bool same(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) {
        return false;
    }
    if (a.size() > 16) {
        return a == b;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) {
            return false;
        }
    }
    return true;
}

// Canonical run-length encoder: repeated values become runs, single values are
// gathered into literals, nulls become null runs, and a column of nothing but
// nulls is written as no bytes at all. Literal values are written in place,
// after room for their count, which is closed up once the count is known.
template <typename T, typename Put>
class RleEncoder {
public:
    explicit RleEncoder(Put put = Put{}) : put_(put) {}

    // Room for `bytes` of output, for callers that know about how much.
    void reserve(std::size_t bytes) { out_.reserve(bytes); }

    void append(const T& value)
    {
        if (state_ == State::run && same(value, last_)) {
            ++count_;
            return;
        }
        append_other(value);
    }

    void append_null()
    {
        if (state_ == State::nulls) {
            ++nulls_;
            return;
        }
        append_null_other();
    }

    void append(const std::optional<T>& value)
    {
        if (value) {
            append(*value);
        } else {
            append_null();
        }
    }

    // The same value n times (same bytes as n single appends).
    void append_n(const T& value, std::uint64_t n)
    {
        if (n == 0) {
            return;
        }
        append(value);
        if (n == 1) {
            return;
        }
        append(value); // now a run of `value`
        count_ += n - 2;
    }

    void append_null_n(std::uint64_t n)
    {
        if (n == 0) {
            return;
        }
        append_null();
        nulls_ += n - 1;
    }

    ByteBuf finish()
    {
        switch (state_) {
        case State::empty:
            break;
        case State::nulls:
            if (!out_.empty()) {
                flush_nulls();
            }
            break;
        case State::lone:
            begin_literal();
            push_literal(last_);
            flush_literal();
            break;
        case State::run:
            flush_run();
            break;
        case State::literal:
            push_literal(last_);
            flush_literal();
            break;
        }
        state_ = State::empty;
        return std::move(out_);
    }

private:
    enum class State { empty, nulls, lone, run, literal };
    // The most bytes a literal's count takes.
    static constexpr std::size_t count_room = 10;

    // Every case but a value that extends a run.
    void append_other(const T& value)
    {
        switch (state_) {
        case State::empty:
            last_ = value;
            state_ = State::lone;
            break;
        case State::nulls:
            flush_nulls();
            last_ = value;
            state_ = State::lone;
            break;
        case State::lone:
            if (same(value, last_)) {
                count_ = 2;
                state_ = State::run;
            } else {
                begin_literal();
                push_literal(last_);
                last_ = value;
                state_ = State::literal;
            }
            break;
        case State::run:
            if (same(value, last_)) {
                ++count_;
            } else {
                flush_run();
                last_ = value;
                state_ = State::lone;
            }
            break;
        case State::literal:
            if (same(value, last_)) {
                flush_literal();
                count_ = 2;
                state_ = State::run;
            } else {
                push_literal(last_);
                last_ = value;
            }
            break;
        }
    }

    // Every case but a null that extends a run of nulls.
    void append_null_other()
    {
        switch (state_) {
        case State::empty:
            nulls_ = 1;
            break;
        case State::nulls:
            ++nulls_;
            return;
        case State::lone:
            begin_literal();
            push_literal(last_);
            flush_literal();
            nulls_ = 1;
            break;
        case State::run:
            flush_run();
            nulls_ = 1;
            break;
        case State::literal:
            push_literal(last_);
            flush_literal();
            nulls_ = 1;
            break;
        }
        state_ = State::nulls;
    }

    void flush_nulls()
    {
        out_.push_back(0);
        put_uleb(out_, nulls_);
        nulls_ = 0;
    }
    void flush_run()
    {
        put_sleb(out_, static_cast<std::int64_t>(count_));
        put_(out_, last_);
    }
    void begin_literal()
    {
        literal_at_ = out_.size();
        out_.resize(out_.size() + count_room);
        literal_count_ = 0;
    }
    void push_literal(const T& value)
    {
        put_(out_, value);
        ++literal_count_;
    }
    // Writes the count before the values, closing up the room left for it.
    void flush_literal()
    {
        std::uint8_t count[count_room];
        std::size_t count_size = 0;
        auto v = -static_cast<std::int64_t>(literal_count_);
        for (;;) {
            const auto byte = static_cast<std::uint8_t>(static_cast<std::uint64_t>(v) & 0x7f);
            v >>= 7;
            if (v == -1 && (byte & 0x40) != 0) {
                count[count_size++] = byte;
                break;
            }
            count[count_size++] = byte | 0x80;
        }
        const std::size_t values = out_.size() - (literal_at_ + count_room);
        std::uint8_t* base = out_.data() + literal_at_;
        std::memmove(base + count_size, base + count_room, values);
        std::memcpy(base, count, count_size);
        out_.resize(literal_at_ + count_size + values);
        literal_count_ = 0;
    }

    Put put_;
    State state_ = State::empty;
    T last_{};
    std::uint64_t count_ = 0;
    std::uint64_t nulls_ = 0;
    std::uint64_t literal_count_ = 0;
    std::size_t literal_at_ = 0;
    ByteBuf out_;
};

struct PutUleb {
    void operator()(ByteBuf& out, std::uint64_t v) const { put_uleb(out, v); }
};
struct PutSleb {
    void operator()(ByteBuf& out, std::int64_t v) const { put_sleb(out, v); }
};
struct PutString {
    void operator()(ByteBuf& out, std::string_view v) const { put_prefixed(out, as_bytes(v)); }
};

using UintEncoder = RleEncoder<std::uint64_t, PutUleb>;
using StringEncoder = RleEncoder<std::string_view, PutString>;

class DeltaEncoder {
public:
    void append(std::int64_t value)
    {
        // Differences wrap like the reference's 64-bit arithmetic.
        auto diff = static_cast<std::int64_t>(static_cast<std::uint64_t>(value) - static_cast<std::uint64_t>(last_));
        rle_.append(diff);
        last_ = value;
    }
    void append_null() { rle_.append_null(); }
    void append_null_n(std::uint64_t n) { rle_.append_null_n(n); }
    void reserve(std::size_t bytes) { rle_.reserve(bytes); }
    void append(const std::optional<std::int64_t>& v)
    {
        if (v) {
            append(*v);
        } else {
            append_null();
        }
    }
    ByteBuf finish() { return rle_.finish(); }

private:
    RleEncoder<std::int64_t, PutSleb> rle_;
    std::int64_t last_ = 0;
};

class BooleanEncoder {
public:
    void reserve(std::size_t bytes) { out_.reserve(bytes); }
    void append(bool value)
    {
        if (value == last_) {
            ++count_;
        } else {
            put_uleb(out_, count_);
            last_ = value;
            count_ = 1;
        }
        any_ = true;
    }
    ByteBuf finish()
    {
        if (any_) {
            put_uleb(out_, count_);
        }
        return std::move(out_);
    }

private:
    ByteBuf out_;
    bool last_ = false;
    bool any_ = false;
    std::uint64_t count_ = 0;
};

bool valid_utf8(std::string_view s);

// Whether every byte is ASCII (and so the text valid UTF-8): the quick test
// for the short keys most columns hold.
inline bool ascii(std::string_view s)
{
    unsigned char any = 0;
    for (char c : s) {
        any |= static_cast<unsigned char>(c);
    }
    return any < 0x80;
}

namespace rle {

// Reads the next record header of an RLE column. Returns false on error.
template <typename Mode>
inline bool next_record(Reader& in, std::uint64_t& remaining, Mode& mode)
{
    std::int64_t count = 0;
    if (!in.sleb(count)) {
        return false;
    }
    if (count > 0) {
        mode = Mode::run;
        remaining = static_cast<std::uint64_t>(count);
    } else if (count < 0) {
        mode = Mode::literal;
        remaining = static_cast<std::uint64_t>(0) - static_cast<std::uint64_t>(count);
    } else {
        std::uint64_t nulls = 0;
        if (!in.uleb(nulls)) {
            return false;
        }
        if (nulls == 0) {
            return in.fail("zero-length null run");
        }
        mode = Mode::nulls;
        remaining = nulls;
    }
    return true;
}

} // namespace rle

// How each run-length column reads one value.
struct ReadUleb {
    bool operator()(Reader& in, std::uint64_t& v) const { return in.uleb(v); }
};
struct ReadSleb {
    bool operator()(Reader& in, std::int64_t& v) const { return in.sleb(v); }
};
struct ReadString {
    [[gnu::always_inline]] bool operator()(Reader& in, std::string_view& v) const
    {
        ByteSpan b;
        if (!in.prefixed(b)) {
            return false;
        }
        v = as_chars(b);
        if (!ascii(v) && !valid_utf8(v)) {
            return in.fail("invalid UTF-8 in a string column");
        }
        return true;
    }
};

// Decoders yield one row at a time. An exhausted (or absent) column keeps
// yielding nulls; `done()` tells whether every encoded row has been read.
template <typename T, typename Read>
class RleDecoder {
public:
    RleDecoder() = default;
    explicit RleDecoder(ByteSpan data) : in_(data) {}

    // false on a malformed column. The common case, a row inside a record
    // already begun, stays inline; the record headers go through `refill`.
    [[gnu::always_inline]] bool next(std::optional<T>& out)
    {
        if (remaining_ == 0) [[unlikely]] {
            if (in_.at_end()) {
                out.reset();
                return in_.ok();
            }
            if (!refill()) {
                return false;
            }
        }
        --remaining_;
        if (mode_ == Mode::literal) {
            T v{};
            if (!Read{}(in_, v)) {
                return false;
            }
            out = v;
        } else if (mode_ == Mode::run) {
            out = value_;
        } else {
            out.reset();
        }
        return true;
    }
    bool done() const { return remaining_ == 0 && in_.at_end(); }
    const char* error() const { return in_.error; }

private:
    // Reads the next record header (and a run's value).
    [[gnu::noinline]] bool refill()
    {
        return rle::next_record(in_, remaining_, mode_) && (mode_ != Mode::run || Read{}(in_, value_));
    }

    Reader in_;
    std::uint64_t remaining_ = 0;
    enum class Mode { run, literal, nulls } mode_ = Mode::nulls;
    T value_{};
};

using UintDecoder = RleDecoder<std::uint64_t, ReadUleb>;
using IntRleDecoder = RleDecoder<std::int64_t, ReadSleb>;
using StringDecoder = RleDecoder<std::string_view, ReadString>;

class DeltaDecoder {
public:
    DeltaDecoder() = default;
    explicit DeltaDecoder(ByteSpan data) : rle_(data) {}
    bool next(std::optional<std::int64_t>& out);
    bool done() const { return rle_.done(); }
    const char* error() const { return rle_.error(); }

private:
    IntRleDecoder rle_;
    std::int64_t last_ = 0;
};

class BooleanDecoder {
public:
    BooleanDecoder() = default;
    explicit BooleanDecoder(ByteSpan data) : in_(data) {}
    bool next(bool& out);
    bool done() const { return remaining_ == 0 && in_.at_end(); }
    const char* error() const { return in_.error; }

private:
    Reader in_;
    std::uint64_t remaining_ = 0;
    bool value_ = true; // flipped before the first run, which counts falses
    bool first_ = true;
};

[[gnu::always_inline]] inline bool DeltaDecoder::next(std::optional<std::int64_t>& out)
{
    std::optional<std::int64_t> diff;
    if (!rle_.next(diff)) {
        return false;
    }
    if (diff) {
        last_ = static_cast<std::int64_t>(static_cast<std::uint64_t>(last_) + static_cast<std::uint64_t>(*diff));
        out = last_;
    } else {
        out.reset();
    }
    return true;
}

inline bool BooleanDecoder::next(bool& out)
{
    while (remaining_ == 0) {
        if (in_.at_end()) {
            out = false;
            return in_.ok();
        }
        if (!in_.uleb(remaining_)) {
            return false;
        }
        if (first_) {
            first_ = false;
            value_ = false;
        } else {
            value_ = !value_;
        }
    }
    --remaining_;
    out = value_;
    return true;
}

} // namespace automerge::detail
