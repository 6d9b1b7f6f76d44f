#pragma once
// The sheets of the workbook in tab order: names, colours, and adding,
// inserting, deleting, renaming, recolouring, moving and duplicating.

#include "automerge/document.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zellix {

// Every sheet's "name" in tab order; a missing or empty name reads
// "Sheet{position + 1}". Creates.
std::vector<std::string> doc_sheet_names(automerge::Transaction& tx);

// "color" read as a number, its low 32 bits, with no range check; none when
// absent or not a number, or when the sheet does not exist. Creates "wb" and
// "sheets".
std::optional<std::uint32_t> doc_sheet_color(automerge::Transaction& tx, std::uint64_t index);
std::vector<std::optional<std::uint32_t>> doc_sheet_colors(automerge::Transaction& tx);

// The writers below return the store's error when it refuses one of their
// writes, and write nothing after it.

// Appends a sheet (name, empty cells, chart and comment maps) and returns its
// position. Its "resource_id" is the given identity, or, when that is empty,
// the new map's own object id text, so the identity never changes.
automerge::Result<std::uint64_t> doc_add_sheet(automerge::Transaction& tx, std::string_view name,
                                               std::string_view identity);
automerge::Result<std::uint64_t> doc_append_sheet_named(automerge::Transaction& tx, std::string_view name);
// The same at min(index, count); returns the position used.
automerge::Result<std::uint64_t> doc_insert_sheet(automerge::Transaction& tx, std::uint64_t index,
                                                  std::string_view name, std::string_view identity);
// Puts empty "charts", "comments" and "comment_replies" maps.
void doc_add_sheet_children(automerge::Transaction& tx, const automerge::ObjId& sheet);

// Removes a sheet; a workbook keeps at least one, so with fewer than two
// sheets, or an index past the end, nothing is removed and the result is
// false.
automerge::Result<bool> doc_delete_sheet(automerge::Transaction& tx, std::uint64_t index);

// Puts "name" unchanged; nothing when the sheet does not exist.
automerge::Status doc_rename_sheet(automerge::Transaction& tx, std::uint64_t index, std::string_view name);

// Puts "color" as an integer, or deletes it for none.
automerge::Status doc_set_sheet_color(automerge::Transaction& tx, std::uint64_t index,
                                      std::optional<std::uint32_t> color);

// Moves a sheet to position `to` of the list without it: the sheet is read
// whole (identity, name, cells, formats, charts, comments, colour), its map
// removed, and a new map written at the new place. Nothing happens when
// from = to or either index is not below the count.
automerge::Status doc_move_sheet(automerge::Transaction& tx, std::uint64_t from, std::uint64_t to);

// Inserts "{name} copy" right after the sheet, with the given identity and a
// copy of its cells, formats, charts, comments (same ids) and colour;
// returns its position, or none when the sheet does not exist.
automerge::Result<std::optional<std::uint64_t>> doc_duplicate_sheet(automerge::Transaction& tx, std::uint64_t index,
                                                                    std::string_view identity);

} // namespace zellix
