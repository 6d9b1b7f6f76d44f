#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "varo_ui_widgets/command_entry.hpp"

// How the palette matches what the user types against its entries.
namespace varo_ui::widget::command_palette {

// What an entry is found by: its label, its resource's label and its verb,
// normalised (case-folded, accents stripped).
struct SearchKey {
    std::string label;
    std::string all;
};

SearchKey search_key(const CommandEntry& entry);

// The entries whose key holds every word of `query` (after the same
// normalisation), as indexes into `keys`, best first: labels that start
// with the whole query, then labels in which every word of the query
// starts a word, then the other matches; entries keep their order within
// each group. An empty query lists every entry in order. `rows` is
// replaced, its storage kept.
void filter_entries(std::string_view query, const std::vector<SearchKey>& keys, std::vector<std::size_t>& rows);

} // namespace varo_ui::widget::command_palette
