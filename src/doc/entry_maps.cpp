/*
 * Finds or creates the per-id entry maps that the chart and comment writers fill, across every
 * child map under a sheet's container key, and writes a rectangle's corner fields into one entry.
 * Readers use existing_entry_maps. Writers use entry_maps_for_write, which falls back to a single
 * new entry in the first container.
 */
#include "doc/entry_maps.hpp"

#include "doc/child_maps.hpp"
#include "doc/doc_values.hpp"
#include "doc/workbook_schema.hpp"

namespace zellix {

using automerge::ObjId;
using automerge::ObjType;

std::vector<ObjId> existing_entry_maps(automerge::Transaction& tx, std::uint64_t index, std::string_view container,
                                       std::string_view id)
{
    std::vector<ObjId> entries;
    for (const ObjId& map : doc_child_map_entries(tx, index, container)) {
        if (auto entry = doc_get_object(tx.document(), map, id, ObjType::map)) {
            entries.push_back(*std::move(entry));
        }
    }
    return entries;
}

std::vector<ObjId> entry_maps_for_write(automerge::Transaction& tx, std::uint64_t index, std::string_view container,
                                        std::string_view id)
{
    std::vector<ObjId> entries = existing_entry_maps(tx, index, container, id);
    // An id already present in any container is written in every one of them, so no container
    // keeps an older copy beside the new one.
    if (!entries.empty()) {
        return entries;
    }
    const auto first = doc_child_map(tx, index, container);
    if (first) {
        entries.push_back(doc_put_object_expect(tx, *first, id, ObjType::map));
    }
    return entries;
}

automerge::Status put_corners(automerge::Transaction& tx, const ObjId& entry, std::uint32_t c0, std::uint32_t r0,
                              std::uint32_t c1, std::uint32_t r1)
{
    // Each uint32 widens to int64 without loss; for example 4294967295 is stored as 4294967295.
    return doc_put_fields(
        tx, entry,
        {{"c0", std::int64_t{c0}}, {"r0", std::int64_t{r0}}, {"c1", std::int64_t{c1}}, {"r1", std::int64_t{r1}}});
}

} // namespace zellix
