#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace zellix {

// The eight formula errors, with their fixed codes.
enum class ErrorKind : std::uint8_t {
    DivZero = 0,
    NameError = 1,
    RefError = 2,
    ValueError = 3,
    NotAvailable = 4,
    NumError = 5,
    Cycle = 6,
    FormulaError = 7,
};

// The value of a cell or of a formula: empty, a number, a text, a boolean or
// an error. Sixteen bytes, since an evaluation keeps one per stored cell: a
// text of up to 14 bytes is held in place, a longer one in a block of its
// own that the value owns (a copy copies it).
class CellValue {
public:
    struct Empty {
        friend bool operator==(Empty, Empty) = default;
    };

    // The kinds in their fixed order.
    enum class Kind : std::uint8_t { Empty, Number, Text, Boolean, Error };

    CellValue() noexcept = default;
    CellValue(const CellValue& other) : CellValue() { copy_from(other); }
    CellValue(CellValue&& other) noexcept { take_from(other); }
    CellValue& operator=(const CellValue& other)
    {
        if (this != &other) {
            CellValue copy(other);
            release();
            take_from(copy);
        }
        return *this;
    }
    CellValue& operator=(CellValue&& other) noexcept
    {
        if (this != &other) {
            release();
            take_from(other);
        }
        return *this;
    }
    ~CellValue() { release(); }

    static CellValue number(double x) noexcept
    {
        CellValue v;
        v.tag_ = Tag::Number;
        std::memcpy(v.bytes_, &x, sizeof x);
        return v;
    }
    static CellValue text(std::string_view s)
    {
        CellValue v;
        if (s.size() <= short_capacity) {
            v.tag_ = Tag::ShortText;
            v.short_size_ = static_cast<std::uint8_t>(s.size());
            if (!s.empty()) {
                std::memcpy(v.bytes_, s.data(), s.size());
            }
        } else {
            v.set_long_text(new std::string(s));
        }
        return v;
    }
    static CellValue text(std::string&& s)
    {
        if (s.size() <= short_capacity) {
            return text(std::string_view(s));
        }
        CellValue v;
        v.set_long_text(new std::string(static_cast<std::string&&>(s)));
        return v;
    }
    static CellValue text(const char* s) { return text(std::string_view(s)); }
    static CellValue boolean(bool b) noexcept
    {
        CellValue v;
        v.tag_ = Tag::Boolean;
        v.bytes_[0] = b ? 1 : 0;
        return v;
    }
    static CellValue error(ErrorKind k) noexcept
    {
        CellValue v;
        v.tag_ = Tag::Error;
        v.bytes_[0] = static_cast<unsigned char>(k);
        return v;
    }

    Kind kind() const noexcept
    {
        switch (tag_) {
        case Tag::Empty:
            return Kind::Empty;
        case Tag::Number:
            return Kind::Number;
        case Tag::Boolean:
            return Kind::Boolean;
        case Tag::Error:
            return Kind::Error;
        case Tag::ShortText:
        case Tag::LongText:
            break;
        }
        return Kind::Text;
    }

    bool is_empty() const noexcept { return tag_ == Tag::Empty; }
    bool is_number() const noexcept { return tag_ == Tag::Number; }
    bool is_text() const noexcept { return tag_ == Tag::ShortText || tag_ == Tag::LongText; }
    bool is_bool() const noexcept { return tag_ == Tag::Boolean; }
    bool is_error() const noexcept { return tag_ == Tag::Error; }

    // Each for a value of its kind only.
    double as_number() const noexcept
    {
        double x;
        std::memcpy(&x, bytes_, sizeof x);
        return x;
    }
    // A view into the value itself: it lives as long as the value and its
    // text, so never on a temporary.
    std::string_view as_text() const& noexcept
    {
        if (tag_ == Tag::LongText) {
            return *long_text();
        }
        return {reinterpret_cast<const char*>(bytes_), short_size_};
    }
    std::string_view as_text() const&& = delete;
    bool as_bool() const noexcept { return bytes_[0] != 0; }
    ErrorKind as_error() const noexcept { return static_cast<ErrorKind>(bytes_[0]); }

    // The text of a text value, leaving the value empty.
    std::string take_text()
    {
        std::string s;
        if (tag_ == Tag::LongText) {
            s = static_cast<std::string&&>(*long_text());
        } else {
            s.assign(as_text());
        }
        release();
        return s;
    }

    // Structural equality (a NaN number is not equal to itself).
    friend bool operator==(const CellValue& a, const CellValue& b) noexcept
    {
        const Kind kind = a.kind();
        if (kind != b.kind()) {
            return false;
        }
        switch (kind) {
        case Kind::Empty:
            return true;
        case Kind::Number:
            return a.as_number() == b.as_number();
        case Kind::Text:
            return a.as_text() == b.as_text();
        case Kind::Boolean:
            return a.as_bool() == b.as_bool();
        case Kind::Error:
            break;
        }
        return a.as_error() == b.as_error();
    }

private:
    enum class Tag : std::uint8_t { Empty, Number, Boolean, Error, ShortText, LongText };
    static constexpr std::size_t short_capacity = 14;

    std::string* long_text() const noexcept
    {
        std::string* p;
        std::memcpy(&p, bytes_, sizeof p);
        return p;
    }
    void set_long_text(std::string* p) noexcept
    {
        tag_ = Tag::LongText;
        std::memcpy(bytes_, &p, sizeof p);
    }
    void release() noexcept
    {
        if (tag_ == Tag::LongText) {
            delete long_text();
        }
        tag_ = Tag::Empty;
    }
    // Both for a value that owns nothing.
    void take_from(CellValue& other) noexcept
    {
        std::memcpy(bytes_, other.bytes_, sizeof bytes_);
        short_size_ = other.short_size_;
        tag_ = other.tag_;
        other.tag_ = Tag::Empty;
    }
    void copy_from(const CellValue& other)
    {
        if (other.tag_ == Tag::LongText) {
            set_long_text(new std::string(*other.long_text()));
            return;
        }
        std::memcpy(bytes_, other.bytes_, sizeof bytes_);
        short_size_ = other.short_size_;
        tag_ = other.tag_;
    }

    // A number or a long text's block (8 bytes), a boolean or an error code
    // (the first byte), or a short text.
    alignas(8) unsigned char bytes_[short_capacity] = {};
    std::uint8_t short_size_ = 0;
    Tag tag_ = Tag::Empty;
};

static_assert(sizeof(CellValue) == 16);

} // namespace zellix
