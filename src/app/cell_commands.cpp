/*
 * Turns grid edits and fill gestures into SetCells actions for the active sheet. Each command
 * builds its list of CellEdit values from the grid's caches (raw text, format and the values map).
 * Where the size is known up front, it checks that size against action_limits::cells_per_action
 * before building anything. The list then goes to dispatch_cell_edits, which looks up the sheet's
 * resource id and has DocumentChanges apply the action and refresh. A refused dispatch puts the
 * grid back as the user had it, reopening the editor with its text or reselecting the fill source,
 * and status texts go out through changes.say.
 */
#include "app/cell_commands.hpp"

#include "app/document_changes.hpp"
#include "actions/action_builders.hpp"
#include "actions/typed_write.hpp"
#include "base/checked_cast.hpp"
#include "cell_text/reference_rewrite.hpp"
#include "doc/action_limits.hpp"
#include "doc/workbook_schema.hpp"
#include "grid/cell_editor.hpp"
#include "grid/grid_selection.hpp"

#include <string>
#include <utility>

namespace zellix {

namespace {

// One SetCells for the active sheet, then the refresh; a refusal is shown
// and changes nothing. Returns whether the document took it.
bool dispatch_cell_edits(const WorkbookView& view, DocumentChanges& changes, std::vector<CellEdit> edits)
{
    // An active sheet with no resource id still gets an action, built with an empty id; whether it
    // is taken is then up to the result of apply_and_refresh.
    std::string sheet_id = doc_sheet_resource_id(changes.document(), view.active_sheet).value_or(std::string());
    return changes.apply_and_refresh(make_set_cells_action(view.active_sheet, std::move(sheet_id), std::move(edits)));
}

// The refusal of a command that would write more cells than one action holds.
bool refused_as_too_large(DocumentChanges& changes, std::uint64_t cells, std::string_view what)
{
    // Exactly cells_per_action cells still passes; only a count above it is refused, before the
    // caller reads any cell or builds any edit.
    if (cells <= action_limits::cells_per_action) {
        return false;
    }
    changes.say(std::string(what) + " too large: " + std::to_string(cells) + " cells (one edit holds at most "
                + std::to_string(action_limits::cells_per_action) + ")");
    return true;
}

// The inclusive count of indices from first to last, worked in 64 bits so that the full range 0 to
// UINT32_MAX gives 2^32 rather than wrapping to 0; e.g. span(3, 5) is 3. It needs first <= last.
std::uint64_t span(std::uint32_t first, std::uint32_t last) { return std::uint64_t{last} - first + 1; }

} // namespace

bool commit_cell_writes(const WorkbookView& view, DocumentChanges& changes, const std::vector<PendingCellEdit>& pending)
{
    // An empty list counts as accepted and dispatches no action, so callers treat it like a
    // successful commit.
    if (pending.empty()) {
        return true;
    }
    // The currency is resolved once from the locale and document settings, so every edit in the
    // batch is typed with the same one.
    const Currency currency = effective_currency(view.locale, view.doc_settings);
    std::vector<CellEdit> edits;
    edits.reserve(pending.size());
    for (const PendingCellEdit& edit : pending) {
        edits.push_back(typed_cell_write(WriteOrigin::Edit, edit.raw, edit.col, edit.row, currency));
    }
    return dispatch_cell_edits(view, changes, std::move(edits));
}

bool commit_open_editor(GridView& grid, const WorkbookView& view, DocumentChanges& changes)
{
    if (!grid.editor) {
        return true;
    }
    // A copy is kept before commit_cell_edit acts on the grid, so that the editor can be put back
    // with its text if the document refuses the writes.
    CellEditor kept = *grid.editor;
    std::vector<PendingCellEdit> pending;
    // When the grid itself rejects the edit, no write is attempted and any status note the grid
    // left is shown.
    if (!commit_cell_edit(grid, pending)) {
        say_grid_status_note(grid, changes);
        return false;
    }
    if (!commit_cell_writes(view, changes, pending)) {
        // The editor is restored and a redraw is asked for, so the user sees their text again
        // after the refusal.
        grid.editor = std::move(kept);
        grid.needs_redraw = true;
        return false;
    }
    return true;
}

FillSource cell_snapshot(const GridView& grid, std::uint32_t col, std::uint32_t row)
{
    // The value starts as a default CellValue and is replaced only when the values cache holds an
    // entry for the cell.
    FillSource source{cell_raw_at(grid, col, row), CellValue(), cell_format_at(grid, col, row)};
    if (const CellValue* value = grid.values->find({col, row})) {
        source.value = *value;
    }
    return source;
}

namespace {

// A fill continues the source right when the target lies beside it, else down.
bool fills_right(const CellRange& source, const CellRange& target) { return source.r1 >= target.r0; }

// The source's cells along one line: a row of it filling right, a column
// filling down.
std::vector<FillSource> line_sources(const GridView& grid, const CellRange& source, std::uint32_t line, bool right)
{
    // Filling right, the positions run over the source's columns and `line` is the row; filling
    // down, they run over its rows and `line` is the column.
    const std::uint32_t first = right ? source.c0 : source.r0;
    const std::uint32_t last = right ? source.c1 : source.r1;
    std::vector<FillSource> sources;
    // The 64-bit counter lets a last index of UINT32_MAX end the loop instead of wrapping back to
    // 0.
    for (std::uint64_t at64 = first; at64 <= last; ++at64) {
        const auto at = static_cast<std::uint32_t>(at64);
        sources.push_back(right ? cell_snapshot(grid, at, line) : cell_snapshot(grid, line, at));
    }
    return sources;
}

// The series that continue each line of the source over the target, as the
// cells they write, line by line.
std::vector<CellEdit> series_edits(const GridView& grid, const CellRange& source, const CellRange& target)
{
    // The direction comes from rows alone. Source A1:B1 (row 0) with target C1:E1 (r0 0) gives 0
    // >= 0, so the fill goes right. Source A1:A3 (rows 0 to 2) with target A4:A6 (r0 3) gives 2 >=
    // 3 false, so the fill goes down.
    const bool right = fills_right(source, target);
    // The count is the target's length along the fill, clamped into 32 bits; the target C1:E1
    // filling right gives 3.
    const auto count = saturating_cast<std::uint32_t>(right ? span(target.c0, target.c1) : span(target.r0, target.r1));
    // The lines run across the fill, rows of the source when filling right and columns when
    // filling down, and each line gets its own series.
    const std::uint32_t first_line = right ? source.r0 : source.c0;
    const std::uint32_t last_line = right ? source.r1 : source.c1;
    std::vector<CellEdit> edits;
    for (std::uint64_t line64 = first_line; line64 <= last_line; ++line64) {
        const auto line = static_cast<std::uint32_t>(line64);
        const std::vector<FilledCell> filled =
            fill_series(line_sources(grid, source, line, right), count, right ? 1 : 0, right ? 0 : 1);
        for (std::size_t i = 0; i < filled.size(); ++i) {
            const auto step = static_cast<std::uint32_t>(i);
            // Filled cell i lands i places past the target's first column (right) or first row
            // (down), on the same line as its source cells.
            edits.push_back(right ? CellEdit{filled[i].raw, target.c0 + step, line, filled[i].format}
                                  : CellEdit{filled[i].raw, line, target.r0 + step, filled[i].format});
        }
    }
    return edits;
}

// The drag selected the target as well: a refused fill selects the source
// alone again.
void select_fill_source(GridView& grid, const CellRange& source)
{
    select_range(grid, source.c0, source.r0, source.c1, source.r1);
}

} // namespace

void fill_selection(GridView& grid, const WorkbookView& view, DocumentChanges& changes)
{
    // The pending fill is taken out of the grid first, so it runs at most once even when it is
    // refused or writes nothing.
    const std::optional<PendingFill> fill = std::exchange(grid.pending_fill, std::nullopt);
    if (!fill) {
        return;
    }
    const CellRange& source = fill->source;
    const CellRange& target = fill->target;
    // The whole target area is checked before any source cell is read, and a refusal puts the
    // selection back on the source.
    if (refused_as_too_large(changes, span(target.c0, target.c1) * span(target.r0, target.r1), "Fill")) {
        select_fill_source(grid, source);
        return;
    }
    std::vector<CellEdit> edits = series_edits(grid, source, target);
    // With no edits there is no action and no status, and the selection stays as the drag left it.
    if (edits.empty()) {
        return;
    }
    if (!dispatch_cell_edits(view, changes, std::move(edits))) {
        select_fill_source(grid, source);
        return;
    }
    // The status label is read after this selection, so it names the source and target together.
    select_range(grid, source.c0, source.r0, target.c1, target.r1);
    changes.say("Filled " + selection_label(grid));
}

namespace {

// Each cell of the selection's first row copied down over the rows below it
// (`down`), or of its first column right over the columns beside it, its
// relative references moved by as far as it went.
std::vector<CellEdit> edge_copy_edits(const GridView& grid, const CellRange& bounds, bool down)
{
    // `line` runs across the copy: columns when copying down, rows when copying right. `edge` is
    // the row or column copied from, and `far_edge` is the last one written.
    const std::uint32_t first_line = down ? bounds.c0 : bounds.r0;
    const std::uint32_t last_line = down ? bounds.c1 : bounds.r1;
    const std::uint32_t edge = down ? bounds.r0 : bounds.c0;
    const std::uint32_t far_edge = down ? bounds.r1 : bounds.c1;
    std::vector<CellEdit> edits;
    for (std::uint64_t line64 = first_line; line64 <= last_line; ++line64) {
        const auto line = static_cast<std::uint32_t>(line64);
        const std::uint32_t col = down ? line : edge;
        const std::uint32_t row = down ? edge : line;
        // The raw text and format are read once per line and reused for every copy along that
        // line.
        const std::string raw = cell_raw_at(grid, col, row);
        const NumberFormat format = cell_format_at(grid, col, row);
        for (std::uint64_t at64 = std::uint64_t{edge} + 1; at64 <= far_edge; ++at64) {
            const auto at = static_cast<std::uint32_t>(at64);
            // The distance from the edge is the shift given to relative references; the cell two
            // rows below the edge gets moved = 2.
            const std::int64_t moved = std::int64_t{at} - edge;
            edits.push_back(down ? CellEdit{shift_formula_references(raw, 0, moved), line, at, format}
                                 : CellEdit{shift_formula_references(raw, moved, 0), at, line, format});
        }
    }
    return edits;
}

// Fill down (`down`) or right from the first row (column) of the selection.
void fill_from_edge(GridView& grid, const WorkbookView& view, DocumentChanges& changes, bool down)
{
    const CellRange bounds = selection_bounds(grid);
    // A selection one row (or one column) deep has nothing to copy into, so the command stops with
    // a hint.
    if (down ? bounds.r1 <= bounds.r0 : bounds.c1 <= bounds.c0) {
        changes.say(down ? "Select two or more rows to fill down" : "Select two or more columns to fill right");
        return;
    }
    // Only the written cells count, which is every line except the edge; a 5-row by 3-column
    // selection filled down writes (5 - 1) * 3 = 12 cells.
    const std::uint64_t cells = down ? (span(bounds.r0, bounds.r1) - 1) * span(bounds.c0, bounds.c1)
                                     : (span(bounds.c0, bounds.c1) - 1) * span(bounds.r0, bounds.r1);
    if (refused_as_too_large(changes, cells, down ? "Fill down" : "Fill right")) {
        return;
    }
    // A refusal has already been shown by the dispatch, and the selection is left as it was.
    if (!dispatch_cell_edits(view, changes, edge_copy_edits(grid, bounds, down))) {
        return;
    }
    changes.say((down ? "Filled down " : "Filled right ") + selection_label(grid));
}

} // namespace

void fill_down(GridView& grid, const WorkbookView& view, DocumentChanges& changes)
{
    fill_from_edge(grid, view, changes, true);
}

void fill_right(GridView& grid, const WorkbookView& view, DocumentChanges& changes)
{
    fill_from_edge(grid, view, changes, false);
}

void say_grid_status_note(GridView& grid, DocumentChanges& changes)
{
    // The note is taken out of the grid, so each note is shown at most once.
    if (std::optional<std::string> note = std::exchange(grid.status_note, std::nullopt)) {
        changes.say(std::move(*note));
    }
}

} // namespace zellix
