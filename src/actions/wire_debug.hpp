/*
 * Builds readable text of wire records by walking their Schema tables. debug_record writes the
 * record's name and, when it has fields, each field through the debug_field overload that matches
 * its type. The optional, vector and enumeration overloads print null, recurse into records, or
 * look up value names. debug_tagged sends the variant held by a tagged value to debug_record.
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

// Debug text: a record or variant name, then its fields in declared order as
// `name: value`, e.g. SetCell { sheet: 0, sheet_id: "s1", ..., fmt: null }.
// Texts are quoted and escaped as in the wire form.
namespace zellix::wire {

inline void debug_field(std::string& out, std::uint64_t value) { json_text::append_unsigned(out, value); }
inline void debug_field(std::string& out, std::uint32_t value) { json_text::append_unsigned(out, value); }
inline void debug_field(std::string& out, bool value) { out += value ? "true" : "false"; }
inline void debug_field(std::string& out, const std::string& value) { json_text::append_string(out, value); }

template <typename Enum>
    requires std::is_enum_v<Enum>
void debug_field(std::string& out, Enum value)
{
    // The enumerator's numeric value indexes the names table directly. Every value must therefore
    // lie within the declared values, in declared order.
    out += EnumNames<Enum>::names[static_cast<std::size_t>(value)];
}

// Declared ahead so that the vector overload below can call it for each element.
template <typename Record>
void debug_record(std::string& out, const Record& record);

template <typename T>
void debug_field(std::string& out, const std::optional<T>& value)
{
    if (value) {
        debug_field(out, *value);
    } else {
        out += "null";
    }
}

template <typename Record>
void debug_field(std::string& out, const std::vector<Record>& records)
{
    out += '[';
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (i != 0) {
            out += ", ";
        }
        debug_record(out, records[i]);
    }
    out += ']';
}

template <typename Record>
void debug_record(std::string& out, const Record& record)
{
    out += Schema<Record>::name;
    // A record without fields prints only its name, e.g. OpenCommandPalette, with no braces.
    if constexpr (field_count<Record> != 0) {
        out += " { ";
        bool first = true;
        for_each_field(record, [&](std::string_view name, const auto& member) {
            if (!first) {
                out += ", ";
            }
            first = false;
            out += name;
            out += ": ";
            debug_field(out, member);
        });
        out += " }";
    }
}

template <typename Tagged>
void debug_tagged(std::string& out, const Tagged& tagged)
{
    std::visit([&](const auto& variant) { debug_record(out, variant); }, tagged.value);
}

} // namespace zellix::wire
