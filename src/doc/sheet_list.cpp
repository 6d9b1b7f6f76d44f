/*
 * Manages the workbook's list of sheets, each a map in the "sheets" list carrying "resource_id",
 * "name", "cells", "color" and chart and comment maps. Moving and duplicating both read a sheet
 * whole into a WholeSheet, then write it into a fresh map through write_sheet_body. A move is
 * therefore a remove followed by an insert of a new map, not a move of the old one. The writers
 * stop at the first write the transaction refuses and return its error.
 */
#include "doc/sheet_list.hpp"

#include "doc/charts.hpp"
#include "doc/comments.hpp"
#include "doc/doc_values.hpp"
#include "doc/sheet_cells.hpp"
#include "doc/workbook_schema.hpp"

#include <algorithm>

namespace zellix {

using automerge::ObjId;
using automerge::ObjType;

namespace {

// Everything a sheet holds, as moving and duplicating copy it.
struct WholeSheet {
    // None when the sheet has no identity; a move then writes no "resource_id".
    std::optional<std::string> identity;
    SheetContents contents;
    std::optional<std::uint32_t> color;
    std::vector<Chart> charts;
    std::vector<CommentThread> comments;
};

std::optional<std::uint32_t> color_of(const automerge::Document& doc, const ObjId& sheet)
{
    const auto number = doc_get_number(doc, sheet, doc_keys::color);
    if (!number) {
        return std::nullopt;
    }
    // Keeps only the low 32 bits of the number, with no range check.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(*number) & 0xffffffffu);
}

std::optional<WholeSheet> read_whole_sheet(automerge::Transaction& tx, std::uint64_t index)
{
    const auto sheet = doc_sheet_map(tx, index);
    if (!sheet) {
        return std::nullopt;
    }
    const automerge::Document& doc = tx.document();
    // The contents are read with default currency 0, and their formats are later written back
    // through number_format_name.
    return WholeSheet{doc_sheet_identity(doc, *sheet), read_sheet_contents(doc, *sheet, 0), color_of(doc, *sheet),
                      read_sheet_charts(doc, *sheet), read_sheet_comments(doc, *sheet)};
}

automerge::Status put_color(automerge::Transaction& tx, const ObjId& sheet, std::optional<std::uint32_t> color)
{
    if (color) {
        // The uint32 is widened to int64, so the stored number is never negative.
        return tx.put(sheet, doc_keys::color, std::int64_t{*color});
    }
    return tx.remove(sheet, doc_keys::color);
}

// Writes the cells, charts, comments and colour of `source` into the sheet
// at `index`, whose map is `sheet` and whose cells map is `cells`.
automerge::Status write_sheet_body(automerge::Transaction& tx, std::uint64_t index, const ObjId& sheet,
                                   const ObjId& cells, const WholeSheet& source)
{
    const auto& raw = source.contents.raw;
    // Raw texts are written before formats; set_cell_format_in creates a cell map for a cell that
    // has only a format.
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (auto written = set_cell_raw_in(tx, cells, raw.key_at(i).col, raw.key_at(i).row, raw.value_at(i));
            !written) {
            return written;
        }
    }
    const auto& formats = source.contents.formats;
    for (std::size_t i = 0; i < formats.size(); ++i) {
        if (auto written
            = set_cell_format_in(tx, cells, formats.key_at(i).col, formats.key_at(i).row, formats.value_at(i));
            !written) {
            return written;
        }
    }
    for (const Chart& chart : source.charts) {
        if (auto written = doc_put_chart(tx, index, chart); !written) {
            return written;
        }
    }
    for (const CommentThread& thread : source.comments) {
        if (auto written = doc_put_comment(tx, index, thread); !written) {
            return written;
        }
    }
    // The colour is only written when present; the fresh map this writes into has none to remove.
    if (source.color) {
        return put_color(tx, sheet, source.color);
    }
    return {};
}

} // namespace

std::vector<std::string> doc_sheet_names(automerge::Transaction& tx)
{
    const ObjId sheets = doc_sheets_list(tx);
    const automerge::Document& doc = tx.document();
    const std::uint64_t count = doc.length(sheets);
    std::vector<std::string> names;
    names.reserve(count);
    for (std::uint64_t i = 0; i < count; ++i) {
        std::optional<std::string> name;
        if (const auto sheet = doc_get_object(doc, sheets, i, ObjType::map)) {
            name = doc_get_text(doc, *sheet, doc_keys::name);
        }
        // The fallback is one-based: a nameless sheet at position 0 reads "Sheet1".
        if (!name || name->empty()) {
            name = "Sheet" + std::to_string(i + 1);
        }
        names.push_back(*std::move(name));
    }
    return names;
}

std::optional<std::uint32_t> doc_sheet_color(automerge::Transaction& tx, std::uint64_t index)
{
    const auto sheet = doc_sheet_map(tx, index);
    if (!sheet) {
        return std::nullopt;
    }
    return color_of(tx.document(), *sheet);
}

std::vector<std::optional<std::uint32_t>> doc_sheet_colors(automerge::Transaction& tx)
{
    const std::uint64_t count = doc_sheet_count(tx);
    std::vector<std::optional<std::uint32_t>> colors;
    colors.reserve(count);
    for (std::uint64_t i = 0; i < count; ++i) {
        colors.push_back(doc_sheet_color(tx, i));
    }
    return colors;
}

void doc_add_sheet_children(automerge::Transaction& tx, const ObjId& sheet)
{
    doc_put_object_expect(tx, sheet, doc_keys::charts, ObjType::map);
    doc_put_object_expect(tx, sheet, doc_keys::comments, ObjType::map);
    doc_put_object_expect(tx, sheet, doc_keys::comment_replies, ObjType::map);
}

automerge::Result<std::uint64_t> doc_insert_sheet(automerge::Transaction& tx, std::uint64_t index,
                                                  std::string_view name, std::string_view identity)
{
    const ObjId sheets = doc_sheets_list(tx);
    // An index past the end is clamped to the count, so the sheet is appended.
    const std::uint64_t position = std::min<std::uint64_t>(index, tx.document().length(sheets));
    const ObjId sheet = doc_insert_object_expect(tx, sheets, position, ObjType::map);
    // An empty identity falls back to the new map's own object id text.
    const std::string resource_id = identity.empty() ? sheet.to_string() : std::string(identity);
    if (auto written
        = doc_put_fields(tx, sheet, {{doc_keys::resource_id, resource_id}, {doc_keys::name, std::string(name)}});
        !written) {
        return std::move(written).error();
    }
    // The "cells" map is created here, and the chart and comment maps by doc_add_sheet_children.
    doc_put_object_expect(tx, sheet, doc_keys::cells, ObjType::map);
    doc_add_sheet_children(tx, sheet);
    return position;
}

automerge::Result<std::uint64_t> doc_add_sheet(automerge::Transaction& tx, std::string_view name,
                                               std::string_view identity)
{
    return doc_insert_sheet(tx, doc_sheet_count(tx), name, identity);
}

automerge::Result<std::uint64_t> doc_append_sheet_named(automerge::Transaction& tx, std::string_view name)
{
    return doc_add_sheet(tx, name, {});
}

automerge::Result<bool> doc_delete_sheet(automerge::Transaction& tx, std::uint64_t index)
{
    const ObjId sheets = doc_sheets_list(tx);
    const std::uint64_t count = tx.document().length(sheets);
    // The last remaining sheet is never removed, and an index past the end removes nothing; both
    // report false.
    if (count < 2 || index >= count) {
        return false;
    }
    if (auto removed = tx.remove(sheets, index); !removed) {
        return std::move(removed).error();
    }
    return true;
}

automerge::Status doc_rename_sheet(automerge::Transaction& tx, std::uint64_t index, std::string_view name)
{
    if (const auto sheet = doc_sheet_map(tx, index)) {
        return tx.put(*sheet, doc_keys::name, std::string(name));
    }
    return {};
}

automerge::Status doc_set_sheet_color(automerge::Transaction& tx, std::uint64_t index,
                                      std::optional<std::uint32_t> color)
{
    if (const auto sheet = doc_sheet_map(tx, index)) {
        return put_color(tx, *sheet, color);
    }
    return {};
}

automerge::Status doc_move_sheet(automerge::Transaction& tx, std::uint64_t from, std::uint64_t to)
{
    const std::uint64_t count = doc_sheet_count(tx);
    if (from == to || from >= count || to >= count) {
        return {};
    }
    // An element that is not a map moves as an empty sheet.
    const WholeSheet source = read_whole_sheet(tx, from).value_or(WholeSheet{});
    const ObjId sheets = doc_sheets_list(tx);
    if (auto removed = tx.remove(sheets, from); !removed) {
        return removed;
    }
    // After the removal the list is one shorter, and `to` is below the old count, so `to` is at
    // most the new length and a valid insert position.
    const ObjId sheet = doc_insert_object_expect(tx, sheets, to, ObjType::map);
    if (source.identity) {
        if (auto written = tx.put(sheet, doc_keys::resource_id, *source.identity); !written) {
            return written;
        }
    }
    // The name is written even when it is empty.
    if (auto written = tx.put(sheet, doc_keys::name, source.contents.name); !written) {
        return written;
    }
    const ObjId cells = doc_put_object_expect(tx, sheet, doc_keys::cells, ObjType::map);
    return write_sheet_body(tx, to, sheet, cells, source);
}

automerge::Result<std::optional<std::uint64_t>> doc_duplicate_sheet(automerge::Transaction& tx, std::uint64_t index,
                                                                    std::string_view identity)
{
    // Inserting at index + 1 leaves the source at `index`, but its contents are read first anyway.
    const auto source = read_whole_sheet(tx, index);
    if (!source) {
        return std::optional<std::uint64_t>();
    }
    // doc_insert_sheet gives the copy the passed identity and empty cells, charts and comments
    // maps, which write_sheet_body then fills.
    const auto position = doc_insert_sheet(tx, index + 1, source->contents.name + " copy", identity);
    if (!position) {
        return position.error();
    }
    const ObjId sheets = doc_sheets_list(tx);
    const auto sheet = doc_get_object(tx.document(), sheets, *position, ObjType::map);
    // The new maps are looked up again by position; when either is missing the copy stays empty
    // and its position is still returned.
    const auto cells = sheet ? doc_get_object(tx.document(), *sheet, doc_keys::cells, ObjType::map) : std::nullopt;
    if (sheet && cells) {
        if (auto written = write_sheet_body(tx, *position, *sheet, *cells, *source); !written) {
            return std::move(written).error();
        }
    }
    return std::optional<std::uint64_t>(*position);
}

} // namespace zellix
