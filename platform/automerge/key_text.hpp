#pragma once
// The text of a map key in 16 bytes: up to 15 bytes inline (nearly every
// key), else on the heap.

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace automerge::detail {

class KeyText {
public:
    KeyText() = default;
    explicit KeyText(std::string_view text) { assign(text); }
    KeyText(const KeyText& other) { assign(other.view()); }
    KeyText& operator=(const KeyText& other)
    {
        if (this != &other) {
            KeyText copy(other);
            release();
            take(copy);
        }
        return *this;
    }
    KeyText(KeyText&& other) noexcept { take(other); }
    KeyText& operator=(KeyText&& other) noexcept
    {
        if (this != &other) {
            release();
            take(other);
        }
        return *this;
    }
    ~KeyText() { release(); }

    std::string_view view() const
    {
        if (on_heap()) {
            return {heap(), heap_size()};
        }
        return {bytes_, static_cast<std::size_t>(bytes_[tag_at])};
    }
    operator std::string_view() const { return view(); } // NOLINT: a key reads as its text

    // An inline key's 16 bytes as two big-endian words: the text padded with
    // zeros, then its length in the last byte. Comparing the pairs of two
    // inline keys compares their texts.
    bool is_inline() const { return !on_heap(); }
    std::uint64_t high_word() const { return big_endian_word(bytes_); }
    std::uint64_t low_word() const { return big_endian_word(bytes_ + 8); }

    static std::uint64_t big_endian_word(const char* p)
    {
        std::uint64_t w = 0;
        std::memcpy(&w, p, sizeof w);
        if constexpr (std::endian::native == std::endian::little) {
            w = __builtin_bswap64(w);
        }
        return w;
    }

private:
    static constexpr std::size_t tag_at = 15;
    static constexpr char heap_tag = 16; // any inline length is below it

    bool on_heap() const { return bytes_[tag_at] == heap_tag; }
    const char* heap() const
    {
        const char* p = nullptr;
        std::memcpy(&p, bytes_, sizeof p);
        return p;
    }
    std::uint32_t heap_size() const
    {
        std::uint32_t n = 0;
        std::memcpy(&n, bytes_ + sizeof(char*), sizeof n);
        return n;
    }
    void assign(std::string_view text)
    {
        if (text.size() <= tag_at) {
            if (!text.empty()) {
                std::memcpy(bytes_, text.data(), text.size());
            }
            bytes_[tag_at] = static_cast<char>(text.size());
            return;
        }
        char* p = new char[text.size()];
        std::memcpy(p, text.data(), text.size());
        const auto n = static_cast<std::uint32_t>(text.size());
        std::memcpy(bytes_, &p, sizeof p);
        std::memcpy(bytes_ + sizeof p, &n, sizeof n);
        bytes_[tag_at] = heap_tag;
    }
    void release()
    {
        if (on_heap()) {
            delete[] heap();
        }
        bytes_[tag_at] = 0;
    }
    // Leaves `other` empty with every byte zero, so that an inline key's
    // bytes past its text are always zero.
    void take(KeyText& other)
    {
        std::memcpy(bytes_, other.bytes_, sizeof bytes_);
        std::memset(other.bytes_, 0, sizeof other.bytes_);
    }

    alignas(4) char bytes_[16] = {};
};

static_assert(sizeof(KeyText) == 16);

// A key looked up in a map, prepared once for the many comparisons of a
// search: short keys compare as two words instead of through memcmp.
class KeyProbe {
public:
    explicit KeyProbe(std::string_view key) : key_(key), inline_(key.size() < 16)
    {
        if (inline_) {
            char bytes[16] = {};
            if (!key.empty()) {
                std::memcpy(bytes, key.data(), key.size());
            }
            bytes[15] = static_cast<char>(key.size());
            high_ = KeyText::big_endian_word(bytes);
            low_ = KeyText::big_endian_word(bytes + 8);
        }
    }
    std::string_view view() const { return key_; }
    // Whether the stored key sorts before this one.
    bool follows(const KeyText& stored) const
    {
        if (inline_ && stored.is_inline()) {
            const std::uint64_t high = stored.high_word();
            return high < high_ || (high == high_ && stored.low_word() < low_);
        }
        return stored.view() < key_;
    }
    bool matches(const KeyText& stored) const
    {
        if (inline_ && stored.is_inline()) {
            return stored.high_word() == high_ && stored.low_word() == low_;
        }
        return stored.view() == key_;
    }

private:
    std::string_view key_;
    bool inline_;
    std::uint64_t high_ = 0;
    std::uint64_t low_ = 0;
};

} // namespace automerge::detail
