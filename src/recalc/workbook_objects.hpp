#pragma once
// Where the objects of the workbook document stand, as the last read found
// them: each sheet's map, its "cells" map and every cell map by the cell it
// holds. With it the changes the store reports (which objects and keys the
// new changes wrote) become the sheets and cells to read again.

#include "automerge/changes_since.hpp"
#include "automerge/document.hpp"
#include "doc/made_cells.hpp"
#include "doc/sheet_cells.hpp"
#include "formula/cell_map.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zellix {

// An object id in 16 bytes: its counter and its actor's place in a table.
struct ObjectKey {
    std::uint64_t counter = 0;
    std::uint32_t actor = 0;

    friend bool operator==(const ObjectKey&, const ObjectKey&) = default;
    friend bool operator<(const ObjectKey& a, const ObjectKey& b)
    {
        return a.counter != b.counter ? a.counter < b.counter : a.actor < b.actor;
    }
};

struct ObjectKeyHash {
    std::size_t operator()(const ObjectKey& key) const noexcept
    {
        return static_cast<std::size_t>((key.counter * 0x9E3779B97F4A7C15ull) ^ key.actor);
    }
};

// The actors met so far, by their place of arrival.
class ActorTable {
public:
    ObjectKey key(const automerge::ObjId& id);
    // The key of an object whose actor is known; none otherwise.
    std::optional<ObjectKey> find_key(const automerge::ObjId& id) const;

private:
    std::vector<automerge::ActorId> actors_;
};

// One position of the sheet list.
struct SheetObjects {
    // None when the position holds no map.
    std::optional<automerge::ObjId> sheet_map;
    std::optional<automerge::ObjId> cells_map;
    // Every cell map the sheet reader reads, by its key, sorted.
    std::vector<std::pair<ObjectKey, CellAddress>> cell_maps;
    // Cell maps made since.
    std::unordered_map<ObjectKey, CellAddress, ObjectKeyHash> added_cell_maps;

    std::optional<CellAddress> cell_of(const ObjectKey& key) const;
};

// A sheet's objects with its contents.
struct IndexedSheet {
    SheetObjects objects;
    SheetContents contents;
};

// The objects of the sheet map `sheet` (none: the position holds no map)
// and its contents as read_sheet_contents reads them, in one walk over its
// cells.
IndexedSheet index_sheet(const automerge::Document& doc, const std::optional<automerge::ObjId>& sheet,
                         ActorTable& actors, std::uint8_t default_currency);

// The same for a sheet that an import created with `writes` and that
// nothing changed since, from the writes and what the import noted it made:
// nothing is read from the store but the sheet's name.
IndexedSheet index_imported_sheet(const automerge::Document& doc, const MadeSheetCells& made,
                                  std::span<const CellWrite> writes, ActorTable& actors,
                                  std::uint8_t default_currency);

// What to read again of one sheet.
struct SheetChanges {
    // The whole sheet (its "cells" map was put anew).
    bool whole = false;
    // Its charts or comments may have changed.
    bool annotations = false;
    // These cells (unsorted, possibly repeated).
    std::vector<CellAddress> cells;
};

struct WorkbookChanges {
    // One per position of `sheets` as passed in.
    std::vector<SheetChanges> sheets;
    // Objects the index does not know were written: charts, comments and
    // anything else no cell is read from.
    bool unknown_objects = false;
};

// Turns what the store reports into the sheets and cells to read again.
// Cell maps the changes made are added to their sheet's objects.
WorkbookChanges classify_changes(const automerge::ChangesSince& changes, std::vector<SheetObjects>& sheets,
                                 ActorTable& actors);

} // namespace zellix
