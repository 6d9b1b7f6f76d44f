#pragma once
// The text of a map key in 16 bytes: up to 15 bytes inline (nearly every
// key), else on the heap.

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
    void take(KeyText& other)
    {
        std::memcpy(bytes_, other.bytes_, sizeof bytes_);
        other.bytes_[tag_at] = 0;
    }

    alignas(4) char bytes_[16] = {};
};

static_assert(sizeof(KeyText) == 16);

} // namespace automerge::detail
