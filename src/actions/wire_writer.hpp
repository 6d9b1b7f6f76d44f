/*
 * Appends the compact JSON text of wire values to a caller's string. write_field has one overload
 * per member type. write_record emits braces and, through for_each_field, each member's quoted
 * name, a colon and its value, so member order follows the field visitation order. Vectors write
 * their records as arrays, and optionals write null when empty. write_tagged puts the
 * alternative's schema name around the record. Nothing here clears out: every function only
 * appends, with += or the json_text append helpers.
 */
#pragma once

#include "actions/json_text_writer.hpp"
#include "actions/wire_names.hpp"
#include "actions/wire_schema.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

// The compact wire text of records and variants: members in declared order,
// no white space.
namespace zellix::wire {

inline void write_field(std::string& out, std::uint64_t value)
{
    json_text::append_unsigned(out, value);
}

inline void write_field(std::string& out, std::uint32_t value)
{
    json_text::append_unsigned(out, value);
}

inline void write_field(std::string& out, bool value)
{
    out += value ? "true" : "false";
}

inline void write_field(std::string& out, const std::string& value)
{
    json_text::append_string(out, value);
}

template <typename Enum>
    requires std::is_enum_v<Enum>
void write_field(std::string& out, Enum value)
{
    // Enums are written as the quoted name at their numeric index, so the table must list
    // enumerators in value order from zero.
    json_text::append_string(out, EnumNames<Enum>::names[static_cast<std::size_t>(value)]);
}

template <typename Record>
void write_record(std::string& out, const Record& record);

template <typename T>
void write_field(std::string& out, const std::optional<T>& value)
{
    if (value) {
        write_field(out, *value);
    } else {
        out += "null";
    }
}

template <typename Record>
void write_field(std::string& out, const std::vector<Record>& records)
{
    out += '[';
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (i != 0) {
            // A comma goes before every record but the first; an empty vector writes [].
            out += ',';
        }
        write_record(out, records[i]);
    }
    out += ']';
}

template <typename Record>
void write_record(std::string& out, const Record& record)
{
    out += '{';
    // Tracks the first member so that commas separate members with no trailing one; a record with
    // no fields writes {}.
    bool first = true;
    for_each_field(record, [&](std::string_view name, const auto& member) {
        if (!first) {
            out += ',';
        }
        first = false;
        json_text::append_string(out, name);
        out += ':';
        write_field(out, member);
    });
    out += '}';
}

// Externally tagged: {"Name":{fields}}, or "Name" for a variant without fields.
template <typename Tagged>
void write_tagged(std::string& out, const Tagged& tagged)
{
    std::visit(
        [&](const auto& variant) {
            using Variant = std::remove_cvref_t<decltype(variant)>;
            if constexpr (field_count<Variant> == 0) {
                json_text::append_string(out, Schema<Variant>::name);
            } else {
                out += '{';
                json_text::append_string(out, Schema<Variant>::name);
                out += ':';
                write_record(out, variant);
                out += '}';
            }
        },
        tagged.value);
}

} // namespace zellix::wire
