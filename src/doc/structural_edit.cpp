#include "doc/structural_edit.hpp"

#include "doc/action_checks.hpp"
#include "doc/anchor_shift.hpp"
#include "doc/doc_values.hpp"
#include "doc/sheet_cells.hpp"
#include "doc/workbook_schema.hpp"
#include "model/reference_rewrite.hpp"

#include <algorithm>
#include <limits>
#include <span>
#include <utility>
#include <vector>

namespace zellix {
namespace {

std::uint32_t& along(GridAxis axis, CellAddress& cell) noexcept
{
    return axis == GridAxis::Rows ? cell.row : cell.col;
}

// Column-major order, the order in which the edit clears and writes keys.
bool column_major_less(CellAddress a, CellAddress b) noexcept
{
    return a.col != b.col ? a.col < b.col : a.row < b.row;
}

template <typename T>
struct Placed {
    CellAddress cell;
    T value;
};

template <typename T>
void sort_column_major(std::vector<Placed<T>>& placed)
{
    std::sort(placed.begin(), placed.end(),
              [](const Placed<T>& a, const Placed<T>& b) { return column_major_less(a.cell, b.cell); });
}

bool cells_on_last_line(GridAxis axis, std::span<const CellAddress> cells) noexcept
{
    return std::any_of(cells.begin(), cells.end(), [axis](CellAddress cell) {
        return along(axis, cell) == last_grid_line(axis);
    });
}

// An insertion moves everything on the last line off the grid; it is refused
// while that line holds a cell, a format, or a chart or comment anchor.
varo_actions::Result<void> check_room_for_insert(const automerge::Document& doc, const automerge::ObjId& sheet,
                                                 const SheetContents& contents, GridAxis axis)
{
    bool blocked = cells_on_last_line(axis, contents.raw.keys()) || cells_on_last_line(axis, contents.formats.keys());
    if (!blocked) {
        const auto charts = read_sheet_charts(doc, sheet);
        const auto threads = read_sheet_comments(doc, sheet);
        blocked = std::any_of(charts.begin(), charts.end(),
                              [axis](const Chart& c) { return chart_on_last_line(axis, c); })
                  || std::any_of(threads.begin(), threads.end(),
                                 [axis](const CommentThread& t) { return thread_on_last_line(axis, t); });
    }
    if (!blocked) {
        return {};
    }
    return invalid_action_error(axis == GridAxis::Rows
                                    ? "the last row holds content that would be pushed off the grid"
                                    : "the last column holds content that would be pushed off the grid");
}

// Every key that held a raw text or a format before the edit, column-major,
// each once.
std::vector<CellAddress> old_keys(const SheetContents& contents)
{
    std::vector<CellAddress> keys(contents.raw.keys().begin(), contents.raw.keys().end());
    keys.insert(keys.end(), contents.formats.keys().begin(), contents.formats.keys().end());
    std::sort(keys.begin(), keys.end(), column_major_less);
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

void rewrite_cells(automerge::Transaction& tx, const automerge::ObjId& cells, const SheetContents& contents,
                   const StructuralEdit& edit)
{
    std::vector<Placed<std::string>> raw;
    raw.reserve(contents.raw.size());
    for (std::size_t i = 0; i < contents.raw.size(); ++i) {
        if (const auto cell = moved_cell(edit, contents.raw.key_at(i))) {
            raw.push_back({*cell, rewritten_raw(edit, contents.raw.value_at(i))});
        }
    }
    std::vector<Placed<NumberFormat>> formats;
    formats.reserve(contents.formats.size());
    for (std::size_t i = 0; i < contents.formats.size(); ++i) {
        if (const auto cell = moved_cell(edit, contents.formats.key_at(i))) {
            formats.push_back({*cell, contents.formats.value_at(i)});
        }
    }
    sort_column_major(raw);
    sort_column_major(formats);

    // Clearing leaves each old key with "fmt" = "general" (and an empty
    // "raw" where the cell had a format); readers see no cell there.
    for (const CellAddress key : old_keys(contents)) {
        set_cell_raw_in(tx, cells, key.col, key.row, {});
        set_cell_format_in(tx, cells, key.col, key.row, NumberFormat::general());
    }
    for (const Placed<std::string>& placed : raw) {
        set_cell_raw_in(tx, cells, placed.cell.col, placed.cell.row, placed.value);
    }
    for (const Placed<NumberFormat>& placed : formats) {
        set_cell_format_in(tx, cells, placed.cell.col, placed.cell.row, placed.value);
    }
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
    const auto sheets = doc_existing_sheets_list(doc);
    const auto sheet = sheets ? doc_get_object(doc, *sheets, index, automerge::ObjType::map) : std::nullopt;
    if (!sheet) {
        return invalid_action_error("sheet target no longer exists");
    }
    const SheetContents contents = read_sheet_contents(doc, *sheet, 0);
    if (edit.kind == EditKind::Insert) {
        if (auto room = check_room_for_insert(doc, *sheet, contents, edit.axis); !room.ok()) {
            return room;
        }
    }
    if (!contents.raw.empty() || !contents.formats.empty()) {
        if (const auto cells = doc_cells_map(tx, index)) {
            rewrite_cells(tx, *cells, contents, edit);
        }
    }
    shift_anchors(tx, index, edit);
    return {};
}

} // namespace zellix
