/*
 * Finds the maps a sheet holds under one key. doc_map_entries keeps only the map values that
 * get_all returns, in the store's order. doc_child_map returns the first of them or creates one,
 * and doc_child_map_entries lists them all without creating any.
 */
#include "doc/child_maps.hpp"

#include "doc/workbook_schema.hpp"

namespace zellix {

std::vector<automerge::ObjId> doc_map_entries(const automerge::Document& doc, const automerge::ObjId& obj,
                                              std::string_view key)
{
    std::vector<automerge::ObjId> maps;
    for (auto& entry : doc.get_all(obj, key)) {
        // Concurrent values that are not maps are skipped.
        if (auto map = entry.value.object_of(automerge::ObjType::map)) {
            maps.push_back(*std::move(map));
        }
    }
    return maps;
}

std::optional<automerge::ObjId> doc_child_map(automerge::Transaction& tx, std::uint64_t index, std::string_view key)
{
    const auto sheet = doc_sheet_map(tx, index);
    if (!sheet) {
        return std::nullopt;
    }
    auto maps = doc_map_entries(tx.document(), *sheet, key);
    if (!maps.empty()) {
        return std::move(maps.front());
    }
    // Reached only when no map value exists under the key, so a new empty map is put there.
    return doc_put_object_expect(tx, *sheet, key, automerge::ObjType::map);
}

std::vector<automerge::ObjId> doc_child_map_entries(automerge::Transaction& tx, std::uint64_t index,
                                                    std::string_view key)
{
    const auto sheet = doc_sheet_map(tx, index);
    if (!sheet) {
        return {};
    }
    return doc_map_entries(tx.document(), *sheet, key);
}

} // namespace zellix
