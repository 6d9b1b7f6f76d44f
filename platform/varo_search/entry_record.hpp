#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "varo_search/search_result.hpp"

// An entry's key, indexed text and result in one block of memory, so that
// telling whether an upsert changes anything reads one place rather than a
// string per field. The block starts with the six field lengths (32-bit,
// native order; a missing subtitle has the length 0xFFFFFFFF), then the
// fields' bytes: key, indexed text, group, title, subtitle, action.
namespace varo_ui::search::provider {

// The record of an entry; absent when a field is 4 GiB or longer.
std::optional<std::string> make_entry_record(std::string_view key, std::string_view indexed_text, const SearchResult& result);

// Whether `record` (from make_entry_record) holds exactly these fields.
bool record_equals(const char* record, std::string_view key, std::string_view indexed_text, const SearchResult& result);

std::string_view record_key(const char* record);
std::string_view record_indexed_text(const char* record);
SearchResult record_result(const char* record);

} // namespace varo_ui::search::provider
