/*
 * Gives automerge objects compact keys and indexes each sheet's map, its cells map and every cell
 * map by the cell it holds, so that the store's reported changes turn into sheets and cells to
 * read again. ActorTable numbers actors by arrival, and ObjectKey pairs that number with the
 * object's counter; indexing and classifying must share one table, since keys carry its numbers.
 * The two index functions fill cell_maps sorted for binary search. classify_changes first records
 * cell maps created under a known cells map, then sorts each changed key into a whole-sheet,
 * annotation, cell or unknown-object change.
 */
#include "recalc/workbook_objects.hpp"

#include "base/radix_sort.hpp"
#include "doc/doc_values.hpp"
#include "doc/sheet_cells.hpp"
#include "doc/workbook_schema.hpp"

#include <algorithm>

namespace zellix {

using automerge::ObjId;
using automerge::ObjType;

// Searches from the latest actor back, and a new actor is appended, so keys made earlier keep
// their numbers. For example, with actors [A, B], an id of B with counter 7 gives {7, 1}.
ObjectKey ActorTable::key(const ObjId& id)
{
    for (std::size_t i = actors_.size(); i-- > 0;) {
        if (actors_[i] == id.actor) {
            return {id.counter, static_cast<std::uint32_t>(i)};
        }
    }
    actors_.push_back(id.actor);
    return {id.counter, static_cast<std::uint32_t>(actors_.size() - 1)};
}

// Unlike key, this never adds an actor, because an actor never seen cannot own any indexed object.
std::optional<ObjectKey> ActorTable::find_key(const ObjId& id) const
{
    for (std::size_t i = actors_.size(); i-- > 0;) {
        if (actors_[i] == id.actor) {
            return ObjectKey{id.counter, static_cast<std::uint32_t>(i)};
        }
    }
    return std::nullopt;
}

std::optional<CellAddress> SheetObjects::cell_of(const ObjectKey& key) const
{
    // This search needs cell_maps sorted in ObjectKey's order; added_cell_maps covers the maps
    // created after that sort.
    const auto it = std::lower_bound(cell_maps.begin(), cell_maps.end(), key,
                                     [](const auto& entry, const ObjectKey& k) { return entry.first < k; });
    if (it != cell_maps.end() && it->first == key) {
        return it->second;
    }
    if (const auto added = added_cell_maps.find(key); added != added_cell_maps.end()) {
        return added->second;
    }
    return std::nullopt;
}

namespace {

// By counter, then actor (ObjectKey's order): the second pass keeps the
// first's order among equal counters. Maps all made by one actor need only
// the second.
void sort_cell_maps(SheetObjects& objects, bool one_actor)
{
    if (!one_actor) {
        radix_sort(objects.cell_maps, [](const auto& entry) { return std::uint64_t{entry.first.actor}; });
    }
    radix_sort(objects.cell_maps, [](const auto& entry) { return entry.first.counter; });
}

} // namespace

IndexedSheet index_sheet(const automerge::Document& doc, const std::optional<ObjId>& sheet, ActorTable& actors,
                         std::uint8_t default_currency)
{
    IndexedSheet indexed;
    SheetObjects& objects = indexed.objects;
    objects.sheet_map = sheet;
    // With no sheet map, the objects and contents stay default and nothing enters the actor table.
    if (!sheet) {
        return indexed;
    }
    objects.cells_map = doc_get_object(doc, *sheet, doc_keys::cells, ObjType::map);
    // The maps the sheet reader reads: the winning value of every canonical
    // cell key, when it is a map.
    indexed.contents = read_sheet_contents(doc, *sheet, default_currency, [&](CellAddress cell, const ObjId& map) {
        objects.cell_maps.emplace_back(actors.key(map), cell);
    });
    sort_cell_maps(objects, false);
    return indexed;
}

IndexedSheet index_imported_sheet(const automerge::Document& doc, const MadeSheetCells& made,
                                  std::span<const CellWrite> writes, ActorTable& actors,
                                  std::uint8_t default_currency)
{
    IndexedSheet indexed;
    SheetObjects& objects = indexed.objects;
    objects.sheet_map = made.sheet_map;
    objects.cells_map = made.cells_map;
    indexed.contents = sheet_contents_of_writes(doc_get_text(doc, made.sheet_map, doc_keys::name).value_or(std::string()),
                                                writes, default_currency);
    // Counter 0 only serves to get the actor's number, which every made cell map shares.
    const std::uint32_t actor = actors.key(ObjId{0, made.actor}).actor;
    objects.cell_maps.reserve(writes.size());
    // Stops at the shorter of writes and made.cell_maps, and leaves out entries whose counter is
    // zero.
    for (std::size_t i = 0; i < writes.size() && i < made.cell_maps.size(); ++i) {
        if (made.cell_maps[i] != 0) {
            objects.cell_maps.emplace_back(ObjectKey{made.cell_maps[i], actor}, CellAddress{writes[i].col, writes[i].row});
        }
    }
    sort_cell_maps(objects, true);
    return indexed;
}

namespace {

enum class Role { sheet_map, cells_map };

struct RoleOf {
    Role role;
    std::size_t sheet;
};

bool is_annotation_key(std::string_view key)
{
    return key == doc_keys::charts || key == doc_keys::comments || key == doc_keys::comment_replies;
}

} // namespace

WorkbookChanges classify_changes(const automerge::ChangesSince& changes, std::vector<SheetObjects>& sheets,
                                 ActorTable& actors)
{
    WorkbookChanges out;
    out.sheets.resize(sheets.size());
    // Registers the sheet and cells maps through actors.key, so their actors join the table.
    std::unordered_map<ObjectKey, RoleOf, ObjectKeyHash> roles;
    for (std::size_t s = 0; s < sheets.size(); ++s) {
        if (sheets[s].sheet_map) {
            roles.emplace(actors.key(*sheets[s].sheet_map), RoleOf{Role::sheet_map, s});
        }
        if (sheets[s].cells_map) {
            roles.emplace(actors.key(*sheets[s].cells_map), RoleOf{Role::cells_map, s});
        }
    }
    // Uses find_key so that looking up changed objects never grows the actor table.
    const auto role_of = [&](const ObjId& id) -> const RoleOf* {
        const auto key = actors.find_key(id);
        if (!key) {
            return nullptr;
        }
        const auto found = roles.find(*key);
        return found == roles.end() ? nullptr : &found->second;
    };
    const auto cell_map_of = [&](const ObjId& id) -> std::optional<std::pair<std::size_t, CellAddress>> {
        const auto key = actors.find_key(id);
        if (!key) {
            return std::nullopt;
        }
        for (std::size_t s = 0; s < sheets.size(); ++s) {
            if (const auto cell = sheets[s].cell_of(*key)) {
                return std::make_pair(s, *cell);
            }
        }
        return std::nullopt;
    };

    // New cell maps first, so that the writes into them below are known.
    for (const automerge::CreatedObject& created : changes.created) {
        // Only maps created directly in a known cells map under a key that parses as a cell become
        // added cell maps.
        const RoleOf* parent = role_of(created.parent);
        if (parent == nullptr || created.type != ObjType::map) {
            continue;
        }
        if (parent->role == Role::cells_map) {
            if (const auto cell = parse_cell_key(created.key)) {
                sheets[parent->sheet].added_cell_maps[actors.key(created.obj)] = *cell;
            }
        }
    }

    for (const automerge::ChangedKey& changed : changes.keys) {
        if (const RoleOf* role = role_of(changed.obj)) {
            SheetChanges& sheet = out.sheets[role->sheet];
            switch (role->role) {
            case Role::sheet_map:
                // A new cells map replaces every cell, so the whole sheet is read again. Other
                // sheet keys that are not annotations are ignored.
                if (changed.key == doc_keys::cells) {
                    sheet.whole = true;
                } else if (is_annotation_key(changed.key)) {
                    sheet.annotations = true;
                }
                break;
            case Role::cells_map:
                // A key written directly in the cells map names its cell, and keys that do not
                // parse as cells are dropped.
                if (const auto cell = parse_cell_key(changed.key)) {
                    sheet.cells.push_back(*cell);
                }
                break;
            }
            continue;
        }
        // A write inside a cell map stands for the cell that map holds.
        if (const auto cell = cell_map_of(changed.obj)) {
            out.sheets[cell->first].cells.push_back(cell->second);
            continue;
        }
        // Writes to the root map are left out here, and any other unknown object sets the flag.
        if (!changed.obj.is_root()) {
            out.unknown_objects = true;
        }
    }
    if (!changes.sequences.empty()) {
        // Lists and texts: the sheet list (read again anyway) or objects no
        // cell is read from.
        out.unknown_objects = true;
    }
    return out;
}

} // namespace zellix
