#pragma once

#include <cstddef>
#include <string>
#include <unordered_set>

namespace zellix {

// `name` if no name taken so far matches it ignoring case (under full
// Unicode lower-casing), else the first of name " (2)", " (3)", ... that
// none matches, the name cut short as needed so that the result has at most
// `max_characters` characters. Records the result as taken. `name` has at
// most `max_characters` characters already.
std::string take_unique_sheet_name(const std::string& name, std::size_t max_characters,
                                   std::unordered_set<std::string>& taken_lower_case);

} // namespace zellix
