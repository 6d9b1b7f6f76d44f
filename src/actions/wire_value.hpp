/*
 * Builds nlohmann::json values from the wire types, in the same shape as the text writer.
 * Overloads of to_value cover numbers, booleans, strings, enums, optionals and vectors of records.
 * record_to_value walks a record with for_each_field and passes every member back through
 * to_value, so nesting recurses down to scalars. tagged_to_value visits the active alternative of
 * a tagged value and wraps its record under the alternative's schema name.
 */
#pragma once

#include "actions/wire_names.hpp"
#include "actions/wire_schema.hpp"
#include "base/unicode_text.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

// The wire form as an in-memory JSON value, the same structure the text
// writer produces (members are not kept in declared order there).
namespace zellix::wire {

inline nlohmann::json to_value(std::uint64_t value) { return value; }
inline nlohmann::json to_value(std::uint32_t value) { return value; }
inline nlohmann::json to_value(bool value) { return value; }

// A JSON value holds UTF-8; the rare invalid sequence becomes U+FFFD, as in
// the text writer.
inline nlohmann::json to_value(const std::string& value)
{
    // Valid text is copied as is; only invalid input goes through the repair.
    return text::is_valid_utf8(value) ? value : text::to_valid_utf8(value);
}

template <typename Enum>
    requires std::is_enum_v<Enum>
nlohmann::json to_value(Enum value)
{
    // The enumerator's numeric value indexes the names table, so enumerators must count up from
    // zero in the table's order.
    return std::string(EnumNames<Enum>::names[static_cast<std::size_t>(value)]);
}

// Declared here because the vector overload below calls it before its definition.
template <typename Record>
nlohmann::json record_to_value(const Record& record);

template <typename T>
nlohmann::json to_value(const std::optional<T>& value)
{
    return value ? to_value(*value) : nlohmann::json(nullptr);
}

template <typename Record>
nlohmann::json to_value(const std::vector<Record>& records)
{
    nlohmann::json array = nlohmann::json::array();
    for (const Record& record : records) {
        array.push_back(record_to_value(record));
    }
    return array;
}

template <typename Record>
nlohmann::json record_to_value(const Record& record)
{
    nlohmann::json object = nlohmann::json::object();
    for_each_field(record, [&](std::string_view name, const auto& member) {
        object[std::string(name)] = to_value(member);
    });
    return object;
}

template <typename Tagged>
nlohmann::json tagged_to_value(const Tagged& tagged)
{
    return std::visit(
        [](const auto& variant) -> nlohmann::json {
            using Variant = std::remove_cvref_t<decltype(variant)>;
            const std::string name(Schema<Variant>::name);
            // A variant with no fields becomes a bare JSON string of its name instead of an
            // object.
            if constexpr (field_count<Variant> == 0) {
                return name;
            } else {
                nlohmann::json object = nlohmann::json::object();
                object[name] = record_to_value(variant);
                return object;
            }
        },
        tagged.value);
}

} // namespace zellix::wire
