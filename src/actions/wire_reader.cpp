/*
 * Implements the shared pieces of wire reading. These are the message builders for unknown names
 * and counted expectations, a linear name lookup, bounded unsigned integers, and the two written
 * forms of a variant tag (a bare string or a single-key map). Enumeration values are read through
 * the same tag forms. Every failure goes through the JsonTextReader's fail calls.
 */
#include "actions/wire_reader.hpp"

#include <charconv>

namespace zellix::wire {

std::string unknown_variant_message(std::string_view name, std::span<const std::string_view> names)
{
    std::string message = "unknown variant `";
    message += name;
    message += "`, expected one of ";
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i != 0) {
            message += ", ";
        }
        message += '`';
        message += names[i];
        message += '`';
    }
    return message;
}

// Example: counted_expectation("struct Locale", 1) gives "struct Locale with 1 element", and a
// count of 4 gives "struct Locale with 4 elements".
std::string counted_expectation(std::string_view expecting, std::size_t count)
{
    std::string text(expecting);
    text += " with ";
    text += std::to_string(count);
    text += count == 1 ? " element" : " elements";
    return text;
}

std::size_t find_name(std::span<const std::string_view> names, std::string_view name) noexcept
{
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) {
            return i;
        }
    }
    return names.size();
}

std::uint64_t read_unsigned(JsonTextReader& in, std::uint64_t max, std::string_view expected)
{
    if (in.peek() != JsonTextReader::Kind::Number) {
        in.fail_invalid_type(expected);
    }
    // The number's start is kept so that a refusal points at the number rather than past it.
    const std::size_t start = in.offset();
    const JsonTextReader::Number number = in.read_number();
    const auto refuse = [&](std::string_view found) {
        std::string message(found);
        message += " `";
        message += number.text;
        message += "`, expected ";
        message += expected;
        in.fail_at(start, std::move(message));
    };
    if (!number.integer) {
        refuse("invalid type: floating point");
    }
    // Negative zero is read as 0, because from_chars would refuse its minus sign.
    if (number.text == "-0") {
        return 0;
    }
    std::uint64_t value = 0;
    const char* const first = number.text.data();
    const char* const last = first + number.text.size();
    const auto result = std::from_chars(first, last, value);
    // A minus sign makes from_chars stop at once; so does nothing else here.
    if (result.ec != std::errc{} || result.ptr != last || value > max) {
        // A leftover character or a value above max, e.g. 4294967296 against the 32-bit max, is
        // reported as an invalid integer at the number's start.
        refuse("invalid value: integer");
    }
    return value;
}

std::size_t read_variant_name(JsonTextReader& in, std::span<const std::string_view> names)
{
    const std::size_t start = in.offset();
    const std::string name = in.read_string();
    const std::size_t index = find_name(names, name);
    if (index == names.size()) {
        in.fail_at(start, unknown_variant_message(name, names));
    }
    return index;
}

std::size_t begin_variant_map(JsonTextReader& in, std::span<const std::string_view> names)
{
    in.begin_object();
    std::string name;
    // next_key fills name with the first key. A false result means the map closed with no key at
    // all.
    if (!in.next_key(name)) {
        in.fail("invalid value: empty map, expected map with a single key");
    }
    const std::size_t index = find_name(names, name);
    if (index == names.size()) {
        // key_offset points at the key just read, so the message names the place where the unknown
        // name stands.
        in.fail_at(in.key_offset(), unknown_variant_message(name, names));
    }
    return index;
}

void end_variant_map(JsonTextReader& in)
{
    std::string name;
    if (in.next_key(name)) {
        in.fail_at(in.key_offset(), "invalid value: map with more than one key, expected map with a single key");
    }
}

std::size_t read_enum_index(JsonTextReader& in, std::span<const std::string_view> names)
{
    switch (in.peek()) {
    case JsonTextReader::Kind::String:
        return read_variant_name(in, names);
    case JsonTextReader::Kind::Object: {
        // The map form of an enumeration value must hold null as its content, as in {"USD":null}.
        const std::size_t index = begin_variant_map(in, names);
        if (in.peek() != JsonTextReader::Kind::Null) {
            in.fail_invalid_type("null");
        }
        in.read_null();
        end_variant_map(in);
        return index;
    }
    default: in.fail_invalid_type("string or map");
    }
}

} // namespace zellix::wire
