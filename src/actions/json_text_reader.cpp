/*
 * Pulls one JSON text apart value by value for a typed reader, which calls peek() to learn the
 * next kind and then the matching read or begin call. Open containers sit on a fixed stack of
 * frames, and depth_ counts them; next_key and next_element step through members, consume
 * separators and pop a frame at its closing bracket. Each error is thrown as JsonReadFailure, with
 * a 1-based line and byte column worked out from the byte offset only at that moment. skip_value
 * and fail_invalid_type use the same calls, so they check syntax exactly as a typed read does.
 */
#include "actions/json_text_reader.hpp"

#include "actions/json_text_writer.hpp"
#include "base/unicode_text.hpp"
#include "hex_digit/hex_digit.hpp"

#include <string>
#include <utility>

namespace zellix {

namespace {

bool is_digit(char c) noexcept { return c >= '0' && c <= '9'; }

} // namespace

void JsonTextReader::fail(std::string message) const
{
    fail_at(pos_, std::move(message));
}

void JsonTextReader::fail_at(std::size_t offset, std::string message) const
{
    if (offset > text_.size()) {
        offset = text_.size();
    }
    JsonReadError error{std::move(message), 1, 1};
    for (std::size_t i = 0; i < offset; ++i) {
        if (text_[i] == '\n') {
            ++error.line;
            error.column = 1;
        } else {
            ++error.column;
        }
    }
    throw JsonReadFailure{std::move(error)};
}

void JsonTextReader::skip_white_space() noexcept
{
    while (pos_ < text_.size()) {
        const char c = text_[pos_];
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') {
            return;
        }
        ++pos_;
    }
}

JsonTextReader::Kind JsonTextReader::peek()
{
    skip_white_space();
    // End of input where a value must start, which includes an empty or all-white-space text.
    if (pos_ == text_.size()) {
        fail("unexpected end of input, expected a value");
    }
    const char c = text_[pos_];
    switch (c) {
    case '{': return Kind::Object;
    case '[': return Kind::Array;
    case '"': return Kind::String;
    // Only the first byte is checked here; read_boolean and read_null then verify the whole
    // literal.
    case 't':
    case 'f': return Kind::Boolean;
    case 'n': return Kind::Null;
    default: break;
    }
    // A leading '+' or '.' falls through to the failure, as JSON allows neither.
    if (c == '-' || is_digit(c)) {
        return Kind::Number;
    }
    fail("expected a value");
}

void JsonTextReader::push_frame(bool is_object)
{
    // The 129th nested container fails before frames_ is written, so the fixed array is never
    // indexed past its end.
    if (depth_ == max_depth) {
        fail("nesting deeper than " + std::to_string(max_depth) + " levels");
    }
    frames_[depth_++] = Frame{is_object, true};
    // Consumes the bracket that peek() has already seen.
    ++pos_;
}

void JsonTextReader::begin_object()
{
    push_frame(true);
}

void JsonTextReader::begin_array()
{
    push_frame(false);
}

bool JsonTextReader::next_in_container(char close, std::string_view container)
{
    // Requires an open container; the innermost frame records whether a comma is due before the
    // next member.
    Frame& frame = frames_[depth_ - 1];
    skip_white_space();
    if (pos_ == text_.size()) {
        fail("unexpected end of input inside " + std::string(container));
    }
    if (text_[pos_] == close) {
        ++pos_;
        // Popping here keeps depth_ equal to the number of open containers, which is what
        // skip_value compares against.
        --depth_;
        return false;
    }
    // The first member takes no comma. So "[,1]" stops at the comma and "[1,]" stops at the
    // bracket, and in both cases the following peek() fails with "expected a value".
    if (frame.first) {
        frame.first = false;
    } else {
        if (text_[pos_] != ',') {
            fail(std::string("expected `,` or `") + close + '`');
        }
        ++pos_;
    }
    return true;
}

bool JsonTextReader::next_key(std::string& key)
{
    if (!next_in_container('}', "an object")) {
        return false;
    }
    skip_white_space();
    if (pos_ == text_.size() || text_[pos_] != '"') {
        fail("expected a member name in quotation marks");
    }
    // Points at the opening quotation mark, so a caller can place an error about the name at the
    // name rather than at its value.
    key_offset_ = pos_;
    key = read_string();
    skip_white_space();
    if (pos_ == text_.size() || text_[pos_] != ':') {
        fail("expected `:`");
    }
    ++pos_;
    return true;
}

bool JsonTextReader::next_element()
{
    return next_in_container(']', "an array");
}

unsigned JsonTextReader::read_hex4()
{
    unsigned value = 0;
    // Accumulates four hex digits, most significant first: "00e9" gives 0xE9, and the result never
    // exceeds 0xFFFF.
    for (int i = 0; i < 4; ++i) {
        if (pos_ == text_.size()) {
            fail("unexpected end of input in a string escape");
        }
        const int digit = hex_digit::value(text_[pos_]);
        if (digit < 0) {
            fail("invalid hexadecimal digit in a \\u escape");
        }
        value = value * 16 + static_cast<unsigned>(digit);
        ++pos_;
    }
    return value;
}

void JsonTextReader::read_escape(std::string& out)
{
    // Errors about the escape as a whole point at its reverse solidus.
    const std::size_t start = pos_;
    ++pos_;  // the reverse solidus
    if (pos_ == text_.size()) {
        fail("unexpected end of input in a string escape");
    }
    const char c = text_[pos_++];
    switch (c) {
    case '"': out += '"'; return;
    case '\\': out += '\\'; return;
    case '/': out += '/'; return;
    case 'b': out += '\b'; return;
    case 'f': out += '\f'; return;
    case 'n': out += '\n'; return;
    case 'r': out += '\r'; return;
    case 't': out += '\t'; return;
    case 'u': break;
    default: fail_at(start, "invalid escape in a string");
    }
    const unsigned unit = read_hex4();
    // 0xDC00 to 0xDFFF are low surrogates, valid only as the second half of a pair.
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
        fail_at(start, "lone surrogate in a string escape");
    }
    // Units outside the high-surrogate range 0xD800 to 0xDBFF are whole code points and go out as
    // UTF-8 directly.
    if (unit < 0xD800 || unit > 0xDBFF) {
        text::append_utf8(out, static_cast<char32_t>(unit));
        return;
    }
    // A high surrogate counts only with the low surrogate right after it.
    if (text_.substr(pos_, 2) != "\\u") {
        fail_at(start, "lone surrogate in a string escape");
    }
    pos_ += 2;
    const unsigned low = read_hex4();
    if (low < 0xDC00 || low > 0xDFFF) {
        fail_at(start, "lone surrogate in a string escape");
    }
    text::append_utf8(out, static_cast<char32_t>(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00)));
}

std::string JsonTextReader::read_string()
{
    ++pos_;  // the opening quotation mark
    std::string out;
    for (;;) {
        // Copies each run of printable ASCII with a single append. The run stops at a quotation
        // mark, a reverse solidus, a control byte or a byte of 0x80 or above, and the code below
        // handles each of these.
        const std::size_t run = pos_;
        while (pos_ < text_.size()) {
            const auto b = static_cast<unsigned char>(text_[pos_]);
            if (b < 0x20 || b >= 0x80 || b == '"' || b == '\\') {
                break;
            }
            ++pos_;
        }
        out.append(text_, run, pos_ - run);
        if (pos_ == text_.size()) {
            fail("unexpected end of input in a string");
        }
        const auto b = static_cast<unsigned char>(text_[pos_]);
        if (b == '"') {
            ++pos_;
            return out;
        }
        if (b == '\\') {
            read_escape(out);
        } else if (b < 0x20) {
            fail("control character in a string");
        } else {
            // Non-ASCII bytes are kept only as whole, well-formed UTF-8 sequences, copied
            // unchanged.
            const std::size_t len = json_text::utf8_sequence_length(text_, pos_);
            if (len == 0) {
                fail("invalid UTF-8 in a string");
            }
            out.append(text_, pos_, len);
            pos_ += len;
        }
    }
}

JsonTextReader::Number JsonTextReader::read_number()
{
    // peek() has already returned Number, so the first byte is '-' or a digit; every error points
    // at the number's start.
    const std::size_t start = pos_;
    Number number;
    if (text_[pos_] == '-') {
        ++pos_;
    }
    if (pos_ == text_.size() || !is_digit(text_[pos_])) {
        fail_at(start, "invalid number");
    }
    // A leading zero stands alone: "012" reads as "0", and the "12" left behind fails at the
    // caller's next step.
    if (text_[pos_] == '0') {
        ++pos_;
    } else {
        while (pos_ < text_.size() && is_digit(text_[pos_])) {
            ++pos_;
        }
    }
    if (pos_ < text_.size() && text_[pos_] == '.') {
        number.integer = false;
        ++pos_;
        if (pos_ == text_.size() || !is_digit(text_[pos_])) {
            fail_at(start, "invalid number");
        }
        while (pos_ < text_.size() && is_digit(text_[pos_])) {
            ++pos_;
        }
    }
    if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
        // Any fraction or exponent makes the number non-integer, as in "-1.5e+3" or "1e2".
        number.integer = false;
        ++pos_;
        if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) {
            ++pos_;
        }
        if (pos_ == text_.size() || !is_digit(text_[pos_])) {
            fail_at(start, "invalid number");
        }
        while (pos_ < text_.size() && is_digit(text_[pos_])) {
            ++pos_;
        }
    }
    // A view into the input, valid only while the text the reader was built on lives.
    number.text = text_.substr(start, pos_ - start);
    return number;
}

void JsonTextReader::expect_literal(std::string_view literal)
{
    // A short or wrong literal such as "tru" fails here. Bytes after a whole literal, as in
    // "truex", are left for the next step.
    if (text_.substr(pos_, literal.size()) != literal) {
        fail("expected a value");
    }
    pos_ += literal.size();
}

bool JsonTextReader::read_boolean()
{
    if (text_[pos_] == 't') {
        expect_literal("true");
        return true;
    }
    expect_literal("false");
    return false;
}

void JsonTextReader::read_null()
{
    expect_literal("null");
}

void JsonTextReader::skip_value()
{
    // The depth before the skipped value; the value is complete when depth_ returns to it.
    // Iterating with the frame stack instead of recursing keeps native stack use flat at any
    // nesting.
    const std::size_t base = depth_;
    // Member names inside skipped objects are read into this and dropped.
    std::string scratch;
    for (;;) {
        switch (peek()) {
        case Kind::Object: begin_object(); break;
        case Kind::Array: begin_array(); break;
        case Kind::String: read_string(); break;
        case Kind::Number: read_number(); break;
        case Kind::Boolean: read_boolean(); break;
        case Kind::Null: read_null(); break;
        }
        // Close every container that ends here; stop once the skipped value
        // is complete, or when an open container has another value to read.
        for (;;) {
            // For [1,[2]] the reader opens the array, reads 1, finds a comma, opens the inner
            // array and reads 2. Two closing brackets then pop back to base and the method
            // returns.
            if (depth_ == base) {
                return;
            }
            const bool more = frames_[depth_ - 1].is_object ? next_key(scratch) : next_element();
            if (more) {
                break;
            }
        }
    }
}

void JsonTextReader::finish()
{
    skip_white_space();
    if (pos_ != text_.size()) {
        fail("trailing characters after the value");
    }
}

std::string JsonTextReader::describe_next_value()
{
    // Objects and arrays are only named, not consumed. Scalars are read so that their text can
    // appear in the message.
    switch (peek()) {
    case Kind::Object: return "map";
    case Kind::Array: return "sequence";
    case Kind::Null: read_null(); return "null";
    case Kind::Boolean: return read_boolean() ? "boolean `true`" : "boolean `false`";
    case Kind::Number: {
        const Number number = read_number();
        std::string text = number.integer ? "integer `" : "floating point `";
        text += number.text;
        text += '`';
        return text;
    }
    case Kind::String: {
        std::string text = "string ";
        json_text::append_string(text, read_string());
        return text;
    }
    }
    return "value";
}

void JsonTextReader::fail_invalid_type(std::string_view expected)
{
    skip_white_space();
    // Taken after white space so that the error points at the offending value itself.
    const std::size_t start = pos_;
    std::string message = "invalid type: " + describe_next_value() + ", expected ";
    message += expected;
    fail_at(start, std::move(message));
}

} // namespace zellix
