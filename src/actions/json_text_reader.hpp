#pragma once

#include "actions/json_read_error.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zellix {

// Thrown by JsonTextReader on the first problem; the wire-form readers catch
// it at their entry points and return the error as a value.
struct JsonReadFailure {
    JsonReadError error;
};

// A streaming reader of one JSON text (RFC 8259), pulled value by value by a
// typed reader. It builds no tree, so a typed reader sees every member in the
// order written, duplicates included. Strings must be UTF-8 without lone
// surrogates; numbers are handed over as their text, never converted through
// floating point. Containers nest at most `max_depth` deep, so hostile input
// cannot exhaust memory or the stack; skipping a value is iterative.
class JsonTextReader {
public:
    static constexpr std::size_t max_depth = 128;

    enum class Kind : std::uint8_t { Object, Array, String, Number, Boolean, Null };

    // A number as written; `integer` when it has neither fraction nor exponent.
    struct Number {
        std::string_view text;
        bool integer = true;
    };

    explicit JsonTextReader(std::string_view text) noexcept : text_(text) {}

    // Skips white space and tells which kind of value comes next.
    Kind peek();

    // Consumes the '{' of an object that peek() announced.
    void begin_object();
    // Moves to the next member of the innermost open object: false when the
    // object closes here (the '}' is consumed), else true with the member's
    // name in `key` and the reader at its value.
    bool next_key(std::string& key);
    // Where the name of the member last met by next_key starts.
    std::size_t key_offset() const noexcept { return key_offset_; }

    // Consumes the '[' of an array that peek() announced.
    void begin_array();
    // False when the innermost open array closes here (the ']' is consumed),
    // else true with the reader at the next element.
    bool next_element();

    std::string read_string();
    Number read_number();
    bool read_boolean();
    void read_null();
    // Reads past the next value whatever it is, checking its syntax.
    void skip_value();
    // Only white space may remain.
    void finish();

    // Fails at the reader's position, or at a byte offset.
    [[noreturn]] void fail(std::string message) const;
    [[noreturn]] void fail_at(std::size_t offset, std::string message) const;
    // "invalid type: {what the next value is}, expected {expected}".
    [[noreturn]] void fail_invalid_type(std::string_view expected);

    std::size_t offset() const noexcept { return pos_; }

private:
    struct Frame {
        bool is_object = false;
        bool first = true;
    };

    void skip_white_space() noexcept;
    void push_frame(bool is_object);
    // Steps past the separator to the next member of the innermost open
    // container (`container` names it in errors): false when `close` ends
    // it here (consumed), else true.
    bool next_in_container(char close, std::string_view container);
    void expect_literal(std::string_view literal);
    void read_escape(std::string& out);
    unsigned read_hex4();
    // Describes the next value for an error, reading past it.
    std::string describe_next_value();

    std::string_view text_;
    std::size_t pos_ = 0;
    std::size_t key_offset_ = 0;
    std::array<Frame, max_depth> frames_{};
    std::size_t depth_ = 0;
};

} // namespace zellix
