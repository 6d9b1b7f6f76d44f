#pragma once
// The layout of the workbook document and the access to its fixed parts.
//
//   root / "wb"                        map: the workbook
//          "wb" / "sheets"             list of sheet maps, in tab order
//          "wb" / "settings"           map: "currency", "date_format", "time_format" texts
//          "wb" / "active"             integer: the sheet shown first (read only)
//   sheet / "resource_id"              text: the sheet's identity
//           "name"                     text: the tab name, as given
//           "color"                    integer: tab colour index, absent for none
//           "cells" / "{col},{row}"    map: "raw" text and "fmt" number-format text
//           "charts", "comments", "comment_replies"   maps (charts.hpp, comments.hpp)
//
// The layout is a file format shared with other peers and older files.
// Numbers are written as signed integers and read from every numeric kind.
//
// Functions that may write take the open transaction; the ones marked
// "creates" put missing or mistyped structure in place, which changes the
// document (and its heads, once committed) on first use and never again.
// Functions that only read take the document and never change it.

#include "automerge/document.hpp"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace zellix {

// The live CRDT document of the workbook.
using WorkbookDoc = automerge::Document;

namespace doc_keys {
inline constexpr std::string_view workbook = "wb";
inline constexpr std::string_view sheets = "sheets";
inline constexpr std::string_view settings = "settings";
inline constexpr std::string_view active = "active";
inline constexpr std::string_view resource_id = "resource_id";
inline constexpr std::string_view name = "name";
inline constexpr std::string_view color = "color";
inline constexpr std::string_view cells = "cells";
inline constexpr std::string_view raw = "raw";
inline constexpr std::string_view fmt = "fmt";
inline constexpr std::string_view charts = "charts";
inline constexpr std::string_view comments = "comments";
inline constexpr std::string_view comment_replies = "comment_replies";
} // namespace doc_keys

// "wb", "wb"/"sheets" and "wb"/"settings": the key's winning value when it is
// an object of the expected kind (map, list, map), else a new empty one put
// over whatever was there. Creates.
automerge::ObjId doc_workbook_map(automerge::Transaction& tx);
automerge::ObjId doc_sheets_list(automerge::Transaction& tx);
automerge::ObjId doc_settings_map(automerge::Transaction& tx);

// The sheet map at a position, when that element is a map. Creates "wb" and
// "sheets".
std::optional<automerge::ObjId> doc_sheet_map(automerge::Transaction& tx, std::uint64_t index);

// The sheet list's length. Creates.
std::uint64_t doc_sheet_count(automerge::Transaction& tx);
// The same without creating: 0 when "wb" or "sheets" is missing or of the
// wrong kind.
std::uint64_t doc_sheet_count_existing(const automerge::Document& doc);
// No sheet at all. Creates.
bool doc_is_empty(automerge::Transaction& tx);

// The sheet list when "wb" and "sheets" exist with the right kinds.
std::optional<automerge::ObjId> doc_existing_sheets_list(const automerge::Document& doc);

// The sheet map at a position when the sheet list exists and that element is
// a map. Never creates.
std::optional<automerge::ObjId> doc_existing_sheet_map(const automerge::Document& doc, std::uint64_t index);

// The identity of the sheet map `sheet`: its "resource_id" when that is text
// (whatever the text), else the map's own object id text.
std::string doc_sheet_identity(const automerge::Document& doc, const automerge::ObjId& sheet);

// The identity of the sheet at a position; none when the position is out of
// range, holds no map, or "wb"/"sheets" is missing. Never creates.
std::optional<std::string> doc_sheet_resource_id(const automerge::Document& doc, std::uint64_t index);

// The first position in tab order whose sheet identity equals the text
// exactly. Never creates.
std::optional<std::uint64_t> doc_find_sheet_by_id(const automerge::Document& doc, std::string_view sheet_id);

// "active" read as a number, negative taken as 0, limited to the last sheet
// (0 for an empty workbook or when absent). Creates.
std::uint64_t doc_active_sheet(automerge::Transaction& tx);

// Creating an object under a key or at a list position that was just read.
// This cannot fail; if the store refuses, the process ends.
automerge::ObjId doc_put_object_expect(automerge::Transaction& tx, const automerge::ObjId& obj,
                                       automerge::Prop prop, automerge::ObjType type);
automerge::ObjId doc_insert_object_expect(automerge::Transaction& tx, const automerge::ObjId& list,
                                          std::uint64_t index, automerge::ObjType type);

// The key's winning value when it is an object of `type`, else a new empty
// one put over whatever was there. Creates.
automerge::ObjId doc_get_or_put_object(automerge::Transaction& tx, const automerge::ObjId& obj,
                                       std::string_view key, automerge::ObjType type);

// Writers give back the store's errors of scalar puts and deletes: each
// stops at the first write the store refuses and returns its error, and the
// action that called it fails with it, so that its transaction is rolled
// back rather than committed with part of its writes.

// One scalar to put under a map key.
struct DocField {
    std::string_view key;
    automerge::ScalarValue value;
};

// Puts the fields in order; stops at the first the store refuses.
automerge::Status doc_put_fields(automerge::Transaction& tx, const automerge::ObjId& obj,
                                 std::initializer_list<DocField> fields);

} // namespace zellix
