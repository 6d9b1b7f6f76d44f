#pragma once
// Entries of the chart and comment containers, for their writers.

#include "automerge/document.hpp"

#include <cstdint>
#include <string_view>
#include <vector>

namespace zellix {

// The id's entry map in every map under the sheet's `container` key that
// holds one; empty when there is none or the sheet does not exist. Never
// creates a container.
std::vector<automerge::ObjId> existing_entry_maps(automerge::Transaction& tx, std::uint64_t index,
                                                  std::string_view container, std::string_view id);

// The entry maps that an overwrite of `id` under the sheet's `container`
// key must reach: the id's map in every container that holds one, else a
// new map in the first container (created when missing). Empty when the
// sheet does not exist.
std::vector<automerge::ObjId> entry_maps_for_write(automerge::Transaction& tx, std::uint64_t index,
                                                   std::string_view container, std::string_view id);

// Puts "c0", "r0", "c1", "r1" as integers; stops at a write the store
// refuses and returns its error.
automerge::Status put_corners(automerge::Transaction& tx, const automerge::ObjId& entry, std::uint32_t c0,
                              std::uint32_t r0, std::uint32_t c1, std::uint32_t r1);

} // namespace zellix
