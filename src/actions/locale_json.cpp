/*
 * Reads the locale setting from an already parsed nlohmann::json value. read_locale accepts either
 * an array of the fields in declared order or an object keyed by field name. read_enum reads each
 * field as a bare name or as a one-member map with a null value. Any refusal throws LocaleFailure
 * with an invalid-type, invalid-length or missing-field message, and locale_from_value turns it
 * into an error with no position.
 */
#include "actions/locale_json.hpp"

#include "actions/json_text_writer.hpp"
#include "actions/wire_names.hpp"
#include "actions/wire_reader.hpp"
#include "actions/wire_schema.hpp"

#include <nlohmann/json.hpp>

#include <array>
#include <charconv>
#include <cstdint>
#include <string>
#include <utility>

namespace zellix {

namespace {

// Reading stops at the first refusal; its message travels in this.
struct LocaleFailure {
    std::string message;
};

[[noreturn]] void refuse(std::string message)
{
    throw LocaleFailure{std::move(message)};
}

template <typename Number>
std::string number_text(Number value)
{
    char digits[40];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    return std::string(digits, result.ptr);
}

// What a value is, for invalid-type and invalid-value messages.
std::string describe(const nlohmann::json& value)
{
    using Type = nlohmann::json::value_t;
    // Describes by stored type: 3 reads as integer `3`, and 3.0, stored as a float, as floating
    // point `3`.
    switch (value.type()) {
    case Type::null: return "null";
    case Type::boolean: return value.get<bool>() ? "boolean `true`" : "boolean `false`";
    case Type::number_integer: return "integer `" + number_text(value.get<std::int64_t>()) + "`";
    case Type::number_unsigned: return "integer `" + number_text(value.get<std::uint64_t>()) + "`";
    case Type::number_float: return "floating point `" + number_text(value.get<double>()) + "`";
    case Type::string: {
        std::string text = "string ";
        json_text::append_string(text, value.get_ref<const std::string&>());
        return text;
    }
    case Type::object: return "map";
    case Type::array: return "sequence";
    case Type::binary: return "byte array";
    case Type::discarded: return "discarded value";
    }
    return "value";
}

[[noreturn]] void refuse_type(const nlohmann::json& value, std::string_view expected)
{
    refuse("invalid type: " + describe(value) + ", expected " + std::string(expected));
}

template <typename Enum>
Enum read_enum(const nlohmann::json& value)
{
    // lookup turns a name into its index in EnumNames<Enum>::names and casts that index, so the
    // names must list the enumerators in declared order.
    constexpr auto& names = EnumNames<Enum>::names;
    const auto lookup = [&](const std::string& name) {
        const std::size_t index = wire::find_name(names, name);
        if (index == names.size()) {
            refuse(wire::unknown_variant_message(name, names));
        }
        return static_cast<Enum>(index);
    };
    if (value.is_string()) {
        return lookup(value.get_ref<const std::string&>());
    }
    if (value.is_object()) {
        // {"Metric":null} is accepted; an empty map or a map of two names is refused before any
        // name is looked up.
        if (value.size() != 1) {
            refuse("invalid value: map, expected map with a single key");
        }
        const auto member = value.items().begin();
        const Enum result = lookup(member.key());
        // The name is checked before the value, so {"Nope":1} reports the unknown variant, not the
        // type.
        if (!member.value().is_null()) {
            refuse_type(member.value(), "null");
        }
        return result;
    }
    refuse_type(value, "string or map");
}

template <typename Enum>
void read_field(const nlohmann::json& value, Enum& out)
{
    out = read_enum<Enum>(value);
}

Locale read_locale(const nlohmann::json& value)
{
    using Schema = wire::Schema<Locale>;
    constexpr auto& names = wire::field_names<Locale>;
    Locale locale;
    if (value.is_array()) {
        std::size_t count = 0;
        // Fields are read in declared order from positions 0, 1 and so on. A 2-element array fails
        // on the third field with "invalid length 2". A 5-element array is refused with "invalid
        // length 5" only after all four fields are read.
        wire::for_each_field(locale, [&](std::string_view, auto& member) {
            if (count == value.size()) {
                refuse("invalid length " + std::to_string(count) + ", expected " +
                       wire::counted_expectation(Schema::expecting, names.size()));
            }
            read_field(value[count], member);
            ++count;
        });
        if (value.size() > names.size()) {
            refuse("invalid length " + std::to_string(value.size()) + ", expected fewer elements in array");
        }
        return locale;
    }
    if (value.is_object()) {
        // A parsed object holds each name once, so no field can repeat here.
        std::array<bool, names.size()> seen{};
        // Unknown names are skipped, and each known name is read straight into its field by index.
        for (const auto& member : value.items()) {
            const std::size_t index = wire::find_name(names, member.key());
            if (index == names.size()) {
                continue;
            }
            seen[index] = true;
            wire::with_field(locale, index, [&](std::string_view, auto& field) { read_field(member.value(), field); });
        }
        // Only the first missing field in declared order is reported.
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (!seen[i]) {
                refuse("missing field `" + std::string(names[i]) + "`");
            }
        }
        return locale;
    }
    refuse_type(value, Schema::expecting);
}

} // namespace

Expected<Locale, JsonReadError> locale_from_value(nlohmann::json value)
{
    try {
        return read_locale(value);
    } catch (LocaleFailure& failure) {
        // A parsed value carries no text position, so line and column are 0, and
        // describe_json_error then prints the message alone.
        return unexpected(JsonReadError{std::move(failure.message), 0, 0});
    }
}

Locale locale_or_default(nlohmann::json value)
{
    auto locale = locale_from_value(std::move(value));
    return locale ? *locale : Locale{};
}

} // namespace zellix
