#pragma once
// The chart and comment containers of a sheet ("charts", "comments",
// "comment_replies"). Two peers may create the same container at the same
// time, leaving several maps under one key after a merge. Writers that add
// an entry use the first map in the store's order (the lowest op id, the
// same on every peer); readers, editors and deleters visit every one. The
// maps are never merged into one.

#include "automerge/document.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace zellix {

// Every current value of the key that is a map, in the store's order.
std::vector<automerge::ObjId> doc_map_entries(const automerge::Document& doc, const automerge::ObjId& obj,
                                              std::string_view key);

// Each entry of a container (an ObjId, or a value seen in place) whose
// value is a map, with its key, in key order; the views are valid during
// the call only.
template <typename Map, typename Visit>
void for_each_map_entry(const automerge::Document& doc, const Map& container, Visit visit)
{
    doc.visit_entries(container, [&](std::string_view key, const automerge::ValueView& entry) {
        if (entry.object_type() == automerge::ObjType::map) {
            visit(key, entry);
        }
    });
}

// The number of keys of the containers: room for every entry they hold.
inline std::size_t entries_in(const automerge::Document& doc, const std::vector<automerge::ObjId>& containers)
{
    std::size_t count = 0;
    for (const automerge::ObjId& container : containers) {
        count += doc.length(container);
    }
    return count;
}

// Puts entries in order of their ids, those with the same id as they were.
// Entries of one container come in key order already and are left as they
// are; only those of several containers move.
template <typename Entry>
void sort_by_id(std::vector<Entry>& entries)
{
    constexpr auto by_id = [](const Entry& a, const Entry& b) { return a.id < b.id; };
    if (!std::is_sorted(entries.begin(), entries.end(), by_id)) {
        std::stable_sort(entries.begin(), entries.end(), by_id);
    }
}

// The container a new entry goes into: the first map under the sheet's key,
// else a new empty map put there. None when the sheet does not exist.
// Creates (also "wb" and "sheets").
std::optional<automerge::ObjId> doc_child_map(automerge::Transaction& tx, std::uint64_t index,
                                              std::string_view key);

// Every map under the sheet's key; none when the sheet does not exist. Never
// creates a container (only "wb" and "sheets").
std::vector<automerge::ObjId> doc_child_map_entries(automerge::Transaction& tx, std::uint64_t index,
                                                    std::string_view key);

} // namespace zellix
