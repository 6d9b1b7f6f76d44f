/*
 * Packs an entry's six fields into one string behind a header of their 32-bit lengths. The field
 * readers return views into that string, and fields_of finds each field's start by walking the
 * lengths. Those views are valid only while the record's string is alive and unchanged.
 */
#include "varo_search/entry_record.hpp"

#include <array>
#include <cstdint>
#include <cstring>
#include <limits>

namespace varo_ui::search::provider {
namespace {

// The length that marks an absent subtitle. make_entry_record refuses any field this long, so the
// marker never equals a real length.
constexpr std::uint32_t no_subtitle = std::numeric_limits<std::uint32_t>::max();
constexpr std::size_t field_count = 6;
constexpr std::size_t header_size = field_count * sizeof(std::uint32_t);

using Lengths = std::array<std::uint32_t, field_count>;

Lengths lengths_of(const char* record)
{
    Lengths lengths{};
    // memcpy rather than a pointer cast, because the record's bytes need not be aligned for
    // uint32_t.
    std::memcpy(lengths.data(), record, header_size);
    return lengths;
}

// The fields of a record in order; the subtitle's view is empty when absent.
std::array<std::string_view, field_count> fields_of(const char* record)
{
    const Lengths lengths = lengths_of(record);
    std::array<std::string_view, field_count> fields{};
    const char* at = record + header_size;
    for (std::size_t i = 0; i < field_count; ++i) {
        // The absent-subtitle marker counts as zero bytes, so the action field starts right after
        // the title.
        const std::size_t length = lengths[i] == no_subtitle ? 0 : lengths[i];
        fields[i] = std::string_view(at, length);
        at += length;
    }
    return fields;
}

constexpr std::size_t subtitle_field = 4;

} // namespace

std::optional<std::string> make_entry_record(std::string_view key, std::string_view indexed_text, const SearchResult& result)
{
    const std::string_view subtitle = result.subtitle ? std::string_view(*result.subtitle) : std::string_view();
    const std::array<std::string_view, field_count> fields = {key, indexed_text, result.group, result.title, subtitle, result.action};
    Lengths lengths{};
    // The header plus all field bytes. Key "k", text "txt", group "g", title "T", no subtitle and
    // action "a" give 24 + 7 = 31.
    std::size_t total = header_size;
    for (std::size_t i = 0; i < field_count; ++i) {
        if (fields[i].size() >= no_subtitle) {
            return std::nullopt;
        }
        lengths[i] = static_cast<std::uint32_t>(fields[i].size());
        total += fields[i].size();
    }
    if (!result.subtitle) {
        lengths[subtitle_field] = no_subtitle;
    }
    std::string record(header_size, '\0');
    std::memcpy(record.data(), lengths.data(), header_size);
    record.reserve(total);
    for (const std::string_view field : fields) {
        record.append(field);
    }
    return record;
}

bool record_equals(const char* record, std::string_view key, std::string_view indexed_text, const SearchResult& result)
{
    const Lengths lengths = lengths_of(record);
    const bool has_subtitle = lengths[subtitle_field] != no_subtitle;
    // Presence is compared first, because an absent subtitle and an empty one both read as empty
    // views.
    if (has_subtitle != result.subtitle.has_value()) {
        return false;
    }
    const std::string_view subtitle = result.subtitle ? std::string_view(*result.subtitle) : std::string_view();
    const std::array<std::string_view, field_count> given = {key, indexed_text, result.group, result.title, subtitle, result.action};
    const std::array<std::string_view, field_count> stored = fields_of(record);
    for (std::size_t i = 0; i < field_count; ++i) {
        if (given[i] != stored[i]) {
            return false;
        }
    }
    return true;
}

std::string_view record_key(const char* record) { return fields_of(record)[0]; }

std::string_view record_indexed_text(const char* record) { return fields_of(record)[1]; }

SearchResult record_result(const char* record)
{
    const std::array<std::string_view, field_count> fields = fields_of(record);
    // The subtitle starts absent and is set only when the header says it is present, so an empty
    // but present subtitle comes back as an empty string.
    SearchResult result{std::string(fields[2]), std::string(fields[3]), std::nullopt, std::string(fields[5])};
    if (lengths_of(record)[subtitle_field] != no_subtitle) {
        result.subtitle = std::string(fields[subtitle_field]);
    }
    return result;
}

} // namespace varo_ui::search::provider
