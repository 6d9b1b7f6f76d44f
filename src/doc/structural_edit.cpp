#include "doc/structural_edit.hpp"

#include "cell_text/reference_rewrite.hpp"
#include "doc/action_checks.hpp"
#include "doc/anchor_shift.hpp"
#include "doc/cell_entries.hpp"
#include "doc/doc_values.hpp"
#include "doc/sheet_cells.hpp"
#include "doc/workbook_schema.hpp"

#include <algorithm>
#include <limits>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace zellix {
namespace {

std::uint32_t& along(GridAxis axis, CellAddress& cell) noexcept
{
    return axis == GridAxis::Rows ? cell.row : cell.col;
}

std::uint32_t coordinate_of(GridAxis axis, CellAddress cell) noexcept
{
    return axis == GridAxis::Rows ? cell.row : cell.col;
}

// An insertion moves everything on the last line off the grid; it is refused
// while that line holds a cell's content, or a chart or comment anchor.
varo_actions::Result<void> check_room_for_insert(std::span<const CellEntry> entries, const SheetAnchors& anchors,
                                                 GridAxis axis)
{
    const bool blocked =
        std::any_of(entries.begin(), entries.end(),
                    [axis](const CellEntry& e) {
                        return e.has_content() && coordinate_of(axis, e.cell) == last_grid_line(axis);
                    })
        || std::any_of(anchors.charts.begin(), anchors.charts.end(),
                       [axis](const Chart& c) { return chart_on_last_line(axis, c); })
        || std::any_of(anchors.threads.begin(), anchors.threads.end(),
                       [axis](const CommentThread& t) { return thread_on_last_line(axis, t); });
    if (!blocked) {
        return {};
    }
    return invalid_action_error(axis == GridAxis::Rows
                                    ? "the last row holds content that would be pushed off the grid"
                                    : "the last column holds content that would be pushed off the grid");
}

// A moved cell's content arriving at its new key.
struct Arrival {
    CellAddress cell;
    const CellEntry* from = nullptr;
};

automerge::ObjHandle new_cell_map(automerge::Transaction& tx, const automerge::ObjId& cells, CellAddress cell)
{
    return {.id = doc_put_object_expect(tx, cells, cell_key(cell.col, cell.row), automerge::ObjType::map)};
}

automerge::Status put_raw(automerge::Transaction& tx, const automerge::ObjHandle& map, std::string_view raw)
{
    return tx.put(map, doc_keys::raw, std::string(raw));
}

automerge::Status put_format(automerge::Transaction& tx, const automerge::ObjHandle& map, NumberFormat format)
{
    return tx.put(map, doc_keys::fmt, number_format_name(format));
}

// The format, then the raw text when there is one; stops at a refused write.
automerge::Status put_format_and_raw(automerge::Transaction& tx, const automerge::ObjHandle& map, NumberFormat format,
                                     std::optional<std::string_view> raw)
{
    if (auto written = put_format(tx, map, format); !written || !raw) {
        return written;
    }
    return put_raw(tx, map, *raw);
}

// Brings one cell key to the state that clearing every old cell and then
// writing every moved cell would leave, writing only what differs (the store
// drops a put of the value a key already holds alone).
//
// A key that held content is cleared first: a cell map with "fmt" keeps its
// other keys and ends with "raw" = the arriving text or the empty text and
// "fmt" = the arriving format or general; a cell map without "fmt" is removed
// and a new one holds "fmt" and the arriving text, if any. When that old map
// holds "raw" alone and is the key's only value, it is kept and brought to
// that state instead: readers cannot tell the two apart, and nothing but two
// fields is written. A key that held no content only gets the arriving
// fields, in the cell map it holds or in a new one. Stops at a write the
// store refuses and returns its error.
automerge::Status settle_key(automerge::Transaction& tx, const automerge::ObjId& cells, CellAddress key,
                             const CellEntry* held, const CellEntry* arriving, const StructuralEdit& edit)
{
    std::optional<std::string> rewritten;
    std::optional<std::string_view> raw;
    std::optional<NumberFormat> format;
    if (arriving != nullptr) {
        if (!arriving->raw.empty()) {
            if (arriving->raw.front() == '=') {
                raw = *(rewritten = rewritten_raw(edit, arriving->raw));
            } else {
                raw = arriving->raw;
            }
        }
        if (arriving->format.kind != NumberFormatKind::General) {
            format = arriving->format;
        }
    }
    const bool cleared = held != nullptr && held->has_content();
    if (!cleared) {
        if (!raw && !format) {
            return {};
        }
        const automerge::ObjHandle map = held != nullptr ? held->map : new_cell_map(tx, cells, key);
        if (raw) {
            if (auto written = put_raw(tx, map, *raw); !written) {
                return written;
            }
        }
        if (format) {
            return put_format(tx, map, *format);
        }
        return {};
    }
    const NumberFormat final_format = format.value_or(NumberFormat::general());
    if (held->has_fmt) {
        if (auto written = put_raw(tx, held->map, raw.value_or(std::string_view())); !written) {
            return written;
        }
        return put_format(tx, held->map, final_format);
    }
    // Each key is settled once, so what the read found at it still holds.
    if (!held->has_other_keys && held->only_value) {
        if (raw) {
            return put_format_and_raw(tx, held->map, final_format, raw);
        }
        if (auto written = put_format(tx, held->map, final_format); !written) {
            return written;
        }
        return tx.remove(held->map, doc_keys::raw);
    }
    return put_format_and_raw(tx, new_cell_map(tx, cells, key), final_format, raw);
}

// Moves every cell with content to its new key with its rewritten text and
// its format, leaving every key that held content with "fmt" = "general"
// unless a format arrives there. Both the held entries and the arrivals come
// column-major (an edit keeps the order of the cells it moves), so one walk
// over the two visits every key once. Stops at a write the store refuses and
// returns its error.
automerge::Status move_cells(automerge::Transaction& tx, const automerge::ObjId& cells,
                             std::span<const CellEntry> entries, const StructuralEdit& edit)
{
    std::vector<Arrival> arrivals;
    arrivals.reserve(entries.size());
    for (const CellEntry& entry : entries) {
        if (!entry.has_content()) {
            continue;
        }
        if (const auto cell = moved_cell(edit, entry.cell)) {
            arrivals.push_back({*cell, &entry});
        }
    }
    // The cell maps are edited in the entries' order, which is seldom the
    // order they lie in: each is fetched a few entries ahead.
    constexpr std::size_t fetch_ahead = 8;
    const automerge::Document& doc = tx.document();
    for (std::size_t k = 0; k < std::min(fetch_ahead, entries.size()); ++k) {
        doc.prefetch(entries[k].map);
    }
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < entries.size() || j < arrivals.size()) {
        if (i + fetch_ahead < entries.size()) {
            doc.prefetch(entries[i + fetch_ahead].map);
        }
        const std::uint64_t held_rank = i < entries.size() ? column_major_rank(entries[i].cell) : UINT64_MAX;
        const std::uint64_t arrival_rank = j < arrivals.size() ? column_major_rank(arrivals[j].cell) : UINT64_MAX;
        automerge::Status written;
        if (held_rank < arrival_rank) {
            written = settle_key(tx, cells, entries[i].cell, &entries[i], nullptr, edit);
            ++i;
        } else if (arrival_rank < held_rank) {
            written = settle_key(tx, cells, arrivals[j].cell, nullptr, arrivals[j].from, edit);
            ++j;
        } else {
            written = settle_key(tx, cells, entries[i].cell, &entries[i], arrivals[j].from, edit);
            ++i;
            ++j;
        }
        if (!written) {
            return written;
        }
    }
    return {};
}

} // namespace

std::optional<CellAddress> moved_cell(const StructuralEdit& edit, CellAddress cell) noexcept
{
    std::uint32_t& coordinate = along(edit.axis, cell);
    if (edit.kind == EditKind::Insert) {
        if (coordinate >= edit.at) {
            if (coordinate == std::numeric_limits<std::uint32_t>::max()) {
                return std::nullopt;
            }
            ++coordinate;
        }
        return cell;
    }
    if (coordinate == edit.at) {
        return std::nullopt;
    }
    if (coordinate > edit.at) {
        --coordinate;
    }
    return cell;
}

std::string rewritten_raw(const StructuralEdit& edit, std::string_view raw)
{
    if (edit.axis == GridAxis::Rows) {
        return edit.kind == EditKind::Insert ? rewrite_formula_refs_insert_row(raw, edit.at)
                                             : rewrite_formula_refs_delete_row(raw, edit.at);
    }
    return edit.kind == EditKind::Insert ? rewrite_formula_refs_insert_column(raw, edit.at)
                                         : rewrite_formula_refs_delete_column(raw, edit.at);
}

varo_actions::Result<void> apply_structural_edit(automerge::Transaction& tx, std::string_view sheet_id,
                                                 const StructuralEdit& edit)
{
    const automerge::Document& doc = tx.document();
    const auto target = doc_resolve_target(doc, sheet_id);
    if (!target.ok()) {
        return target.error();
    }
    const std::uint64_t index = target.value();
    const auto sheet = doc_existing_sheet_map(doc, index);
    if (!sheet) {
        return invalid_action_error("sheet target no longer exists");
    }
    const auto cells = doc_get_object(doc, *sheet, doc_keys::cells, automerge::ObjType::map);
    const std::vector<CellEntry> entries = cells ? read_cell_entries(doc, *cells, 0) : std::vector<CellEntry>();
    const SheetAnchors anchors = read_sheet_anchors(doc, *sheet);
    if (edit.kind == EditKind::Insert) {
        if (auto room = check_room_for_insert(entries, anchors, edit.axis); !room.ok()) {
            return room;
        }
    }
    if (cells) {
        if (auto moved = move_cells(tx, *cells, entries, edit); !moved) {
            return store_write_error(moved.error());
        }
    }
    return store_write_outcome(shift_anchors(tx, index, anchors, edit));
}

} // namespace zellix
