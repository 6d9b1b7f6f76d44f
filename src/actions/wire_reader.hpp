#pragma once

#include "actions/json_text_reader.hpp"
#include "actions/locale.hpp"
#include "actions/wire_names.hpp"
#include "actions/wire_schema.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

// Typed reading of the wire form from a JsonTextReader. Each function reads
// one value or fails through the reader with the first problem it meets.
namespace zellix::wire {

// "unknown variant `{name}`, expected one of `A`, `B`, ..."
std::string unknown_variant_message(std::string_view name, std::span<const std::string_view> names);
// "{expecting} with {count} element(s)", the counted expectation of a short array.
std::string counted_expectation(std::string_view expecting, std::size_t count);
// Position of `name` among `names`, or names.size() when absent.
std::size_t find_name(std::span<const std::string_view> names, std::string_view name) noexcept;

// An integer from 0 to `max`; a fraction, an exponent or a sign is refused.
std::uint64_t read_unsigned(JsonTextReader& in, std::uint64_t max, std::string_view expected);
// An enumeration value as its name, or as {"Name":null}.
std::size_t read_enum_index(JsonTextReader& in, std::span<const std::string_view> names);

// A variant is written as its bare name "Name" or as a single-key map
// {"Name":content}; a name not among `names` fails at the name.

// The index of the name in the string that peek() announced.
std::size_t read_variant_name(JsonTextReader& in, std::span<const std::string_view> names);
// Opens the map that peek() announced and gives the index of its key,
// leaving the reader at the content; an empty map fails.
std::size_t begin_variant_map(JsonTextReader& in, std::span<const std::string_view> names);
// Closes that map after its content; a second key fails.
void end_variant_map(JsonTextReader& in);

inline void read_field(JsonTextReader& in, std::uint64_t& out)
{
    out = read_unsigned(in, std::numeric_limits<std::uint64_t>::max(), "a 64-bit unsigned integer");
}

inline void read_field(JsonTextReader& in, std::uint32_t& out)
{
    // In range after the check, so the narrowing is exact.
    out = static_cast<std::uint32_t>(
        read_unsigned(in, std::numeric_limits<std::uint32_t>::max(), "a 32-bit unsigned integer"));
}

inline void read_field(JsonTextReader& in, bool& out)
{
    if (in.peek() != JsonTextReader::Kind::Boolean) {
        in.fail_invalid_type("a boolean");
    }
    out = in.read_boolean();
}

inline void read_field(JsonTextReader& in, std::string& out)
{
    if (in.peek() != JsonTextReader::Kind::String) {
        in.fail_invalid_type("a string");
    }
    out = in.read_string();
}

template <typename Enum>
    requires std::is_enum_v<Enum>
void read_field(JsonTextReader& in, Enum& out)
{
    out = static_cast<Enum>(read_enum_index(in, EnumNames<Enum>::names));
}

template <typename Record>
Record read_record(JsonTextReader& in);

template <typename T>
void read_field(JsonTextReader& in, std::optional<T>& out)
{
    if (in.peek() == JsonTextReader::Kind::Null) {
        in.read_null();
        out.reset();
        return;
    }
    T value{};
    read_field(in, value);
    out = std::move(value);
}

template <typename Record>
void read_field(JsonTextReader& in, std::vector<Record>& out)
{
    if (in.peek() != JsonTextReader::Kind::Array) {
        in.fail_invalid_type("a sequence");
    }
    in.begin_array();
    while (in.next_element()) {
        out.push_back(read_record<Record>(in));
    }
}

// Map form: members in any order, unknown ones skipped, a repeated field
// refused where its name stands, missing required fields refused at the
// close in declared order.
template <typename Record>
void read_record_map(JsonTextReader& in, Record& record)
{
    constexpr auto& names = field_names<Record>;
    constexpr auto& optional = field_is_optional<Record>;
    std::array<bool, names.size()> seen{};
    in.begin_object();
    std::string key;
    while (in.next_key(key)) {
        const std::size_t index = find_name(names, key);
        if (index == names.size()) {
            in.skip_value();
            continue;
        }
        if (seen[index]) {
            in.fail_at(in.key_offset(), "duplicate field `" + key + "`");
        }
        seen[index] = true;
        with_field(record, index, [&](std::string_view, auto& member) { read_field(in, member); });
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (!seen[i] && !optional[i]) {
            in.fail("missing field `" + std::string(names[i]) + "`");
        }
    }
}

// Sequence form: every field in declared order, optional ones included.
template <typename Record>
void read_record_sequence(JsonTextReader& in, Record& record)
{
    in.begin_array();
    std::size_t count = 0;
    for_each_field(record, [&](std::string_view, auto& member) {
        if (!in.next_element()) {
            in.fail("invalid length " + std::to_string(count) + ", expected " +
                    counted_expectation(Schema<Record>::expecting, field_count<Record>));
        }
        read_field(in, member);
        ++count;
    });
    if (in.next_element()) {
        in.fail("too many elements in array, expected " +
                counted_expectation(Schema<Record>::expecting, field_count<Record>));
    }
}

template <typename Record>
Record read_record(JsonTextReader& in)
{
    Record record{};
    switch (in.peek()) {
    case JsonTextReader::Kind::Object: read_record_map(in, record); break;
    case JsonTextReader::Kind::Array: read_record_sequence(in, record); break;
    default: in.fail_invalid_type(Schema<Record>::expecting);
    }
    return record;
}

// The content of the variant at index I, the value of its one member.
template <typename Variant, std::size_t I>
Variant read_variant_content(JsonTextReader& in)
{
    using Alternative = std::variant_alternative_t<I, Variant>;
    if constexpr (field_count<Alternative> == 0) {
        if (in.peek() != JsonTextReader::Kind::Null) {
            in.fail_invalid_type("null");
        }
        in.read_null();
        return Variant{std::in_place_index<I>};
    } else {
        return Variant{std::in_place_index<I>, read_record<Alternative>(in)};
    }
}

template <typename Variant>
Variant read_variant_content(JsonTextReader& in, std::size_t index)
{
    using Reader = Variant (*)(JsonTextReader&);
    static constexpr auto readers = []<std::size_t... I>(std::index_sequence<I...>) {
        return std::array<Reader, sizeof...(I)>{&read_variant_content<Variant, I>...};
    }(std::make_index_sequence<std::variant_size_v<Variant>>{});
    return readers[index](in);
}

// The variant at `index` default-built: the value of a variant without fields.
template <typename Variant>
Variant make_variant(std::size_t index)
{
    using Maker = Variant (*)();
    static constexpr auto makers = []<std::size_t... I>(std::index_sequence<I...>) {
        return std::array<Maker, sizeof...(I)>{+[]() { return Variant{std::in_place_index<I>}; }...};
    }(std::make_index_sequence<std::variant_size_v<Variant>>{});
    return makers[index]();
}

template <typename Variant>
constexpr bool variant_has_fields(std::size_t index) noexcept
{
    constexpr auto has_fields = []<std::size_t... I>(std::index_sequence<I...>) {
        return std::array<bool, sizeof...(I)>{(field_count<std::variant_alternative_t<I, Variant>> != 0)...};
    }(std::make_index_sequence<std::variant_size_v<Variant>>{});
    return has_fields[index];
}

// An externally tagged value: {"Name":content}, or "Name" for a variant
// without fields. `type_name` names the whole type in the expectation of a
// value that is neither form.
template <typename Tagged>
Tagged read_tagged(JsonTextReader& in, std::string_view type_name, std::span<const std::string_view> names)
{
    using Variant = typename Tagged::Variant;
    switch (in.peek()) {
    case JsonTextReader::Kind::String: {
        const std::size_t start = in.offset();
        const std::size_t index = read_variant_name(in, names);
        if (variant_has_fields<Variant>(index)) {
            in.fail_at(start, "invalid type: unit variant, expected struct variant");
        }
        return Tagged{make_variant<Variant>(index)};
    }
    case JsonTextReader::Kind::Object: {
        const std::size_t index = begin_variant_map(in, names);
        Tagged tagged{read_variant_content<Variant>(in, index)};
        end_variant_map(in);
        return tagged;
    }
    default: in.fail_invalid_type("enum " + std::string(type_name));
    }
}

} // namespace zellix::wire
