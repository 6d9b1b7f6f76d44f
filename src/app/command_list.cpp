/*
 * Builds the command palette's list for the active sheet's selection and active cell.
 * build_action_specs gathers a CommandTarget once, and each add_* helper appends ActionSpec
 * entries whose actions are already built from the grid's caches. Choosing one of them therefore
 * dispatches an action made when the list was built. Cell lists are capped at most_listed_writes,
 * so a selection too large for one action still yields an action that validation then refuses. The
 * context also carries the sheet list and, when the active sheet exists, the selection text with
 * its range commands.
 */
#include "app/command_list.hpp"

#include "actions/action_specs.hpp"
#include "actions/resource_ids.hpp"
#include "base/a1.hpp"
#include "base/checked_cast.hpp"
#include "cell_text/reference_rewrite.hpp"
#include "doc/action_limits.hpp"
#include "formula/values.hpp"
#include "grid/grid_selection.hpp"

#include <limits>
#include <utility>

namespace zellix {
namespace {

// Writes a command may list: one more than an action may carry, so that a
// selection too large for one action gives an action that validation
// refuses ("too many cells in one action") without listing every cell.
constexpr std::size_t most_listed_writes = action_limits::cells_per_action + 1;

std::string sum_formula(std::uint32_t col, std::uint32_t top_row, std::uint32_t bottom_row)
{
    // The formula sums one column from top_row to bottom_row inclusive, with both ends written
    // through format_a1.
    return "=SUM(" + format_a1(col, top_row) + ":" + format_a1(col, bottom_row) + ")";
}

// The selected cells, or, for a selection too large to list, its first
// most_listed_writes cells row by row within the bounds.
std::vector<CellAddress> format_cells(const GridView& view)
{
    // When selected_cells gives no list for this limit, the selection's bounding block is listed
    // row by row instead, stopping at one more address than an action may carry.
    if (std::optional<std::vector<CellAddress>> cells = selected_cells(view, action_limits::cells_per_action)) {
        return std::move(*cells);
    }
    const CellRange bounds = selection_bounds(view);
    std::vector<CellAddress> cells;
    cells.reserve(most_listed_writes);
    // The 64-bit counters keep the loops from wrapping at the last index, and the size checks stop
    // them early; a 1000 by 1000 block yields only most_listed_writes addresses.
    for (std::uint64_t row = bounds.r0; row <= bounds.r1 && cells.size() < most_listed_writes; ++row) {
        for (std::uint64_t col = bounds.c0; col <= bounds.c1 && cells.size() < most_listed_writes; ++col) {
            cells.push_back({static_cast<std::uint32_t>(col), static_cast<std::uint32_t>(row)});
        }
    }
    return cells;
}

// Fill down: each column's top cell copied into the rows below it.
std::vector<CellEdit> fill_down_edits(const GridView& view, const CellRange& bounds)
{
    std::vector<CellEdit> edits;
    // A selection one row deep has nothing to copy into, so it gives an empty edit list.
    if (bounds.r0 >= bounds.r1) {
        return edits;
    }
    // Both loops stop once most_listed_writes edits are listed, so a huge selection costs one more
    // edit than an action holds rather than its whole area.
    for (std::uint64_t col = bounds.c0; col <= bounds.c1 && edits.size() < most_listed_writes; ++col) {
        const auto c = static_cast<std::uint32_t>(col);
        const std::string raw = cell_raw_at(view, c, bounds.r0);
        const NumberFormat format = cell_format_at(view, c, bounds.r0);
        for (std::uint64_t row = bounds.r0 + std::uint64_t{1}; row <= bounds.r1 && edits.size() < most_listed_writes;
             ++row) {
            // The distance from the top row is the row shift given to relative references; the
            // copy two rows down gets offset 2.
            const auto offset = static_cast<std::int64_t>(row - bounds.r0);
            edits.push_back({shift_formula_references(raw, 0, offset), c, static_cast<std::uint32_t>(row), format});
        }
    }
    return edits;
}

// Fill right: each row's leftmost cell copied into the columns right of it.
std::vector<CellEdit> fill_right_edits(const GridView& view, const CellRange& bounds)
{
    std::vector<CellEdit> edits;
    // A selection one column wide gives no edits; otherwise this mirrors fill down, with the
    // column distance as the shift.
    if (bounds.c0 >= bounds.c1) {
        return edits;
    }
    for (std::uint64_t row = bounds.r0; row <= bounds.r1 && edits.size() < most_listed_writes; ++row) {
        const auto r = static_cast<std::uint32_t>(row);
        const std::string raw = cell_raw_at(view, bounds.c0, r);
        const NumberFormat format = cell_format_at(view, bounds.c0, r);
        for (std::uint64_t col = bounds.c0 + std::uint64_t{1}; col <= bounds.c1 && edits.size() < most_listed_writes;
             ++col) {
            const auto offset = static_cast<std::int64_t>(col - bounds.c0);
            edits.push_back({shift_formula_references(raw, offset, 0), static_cast<std::uint32_t>(col), r, format});
        }
    }
    return edits;
}

// A cell that continues AutoSum's run: a number or a formula.
bool sums(const std::string& raw)
{
    // A leading '=' counts any formula, and any other text must read as a number literal; an empty
    // cell ends the run.
    return !raw.empty() && (raw.front() == '=' || literal_value(raw).is_number());
}


// What the commands act on: the active sheet, its selection and active cell.
struct CommandTarget {
    std::uint64_t sheet = 0;
    std::string sheet_id;
    CellRange bounds;
    CellAddress active;
};

// A chart of either kind and a comment over the selection.
void add_annotation_commands(std::vector<ActionSpec>& commands, const CommandTarget& t)
{
    const CellRange& b = t.bounds;
    commands.push_back(spec_for_action(
        "insert-column-chart", "Create column chart from selection",
        make_put_chart_action(t.sheet, t.sheet_id, "Selection chart", false, b.c0, b.r0, b.c1, b.r1)));
    commands.push_back(spec_for_action(
        "insert-line-chart", "Create line chart from selection",
        make_put_chart_action(t.sheet, t.sheet_id, "Selection chart", true, b.c0, b.r0, b.c1, b.r1)));
    commands.push_back(
        spec_for_action("comment-selection", "Comment on selection",
                        make_put_comment_action(t.sheet, t.sheet_id, b.c0, b.r0, b.c1, b.r1, "You", "New comment")));
}

// Each selected column's sum, in the row below the selection.
void add_sum_selection_command(std::vector<ActionSpec>& commands, const CommandTarget& t)
{
    const CellRange& b = t.bounds;
    std::vector<CellWrite> sums_below;
    // When the selection already ends at the last row index, the sums are written into that last
    // row itself rather than past it.
    const std::uint32_t below = b.r1 == std::numeric_limits<std::uint32_t>::max() ? b.r1 : b.r1 + 1;
    for (std::uint64_t col = b.c0; col <= b.c1; ++col) {
        sums_below.push_back(sum_formula_for_column(static_cast<std::uint32_t>(col), b.r0, b.r1, below));
    }
    commands.push_back(spec_for_action("sum-selection", "Sum selection",
                                       ZellixAction::SetCells{t.sheet, t.sheet_id, std::move(sums_below)}));
}

// Rows and columns inserted or deleted at the active cell.
void add_structure_commands(std::vector<ActionSpec>& commands, const CommandTarget& t)
{
    const CellAddress& a = t.active;
    // The row and column commands act at the active cell, not at the selection, and both deletes
    // are marked destructive.
    commands.push_back(
        spec_for_action("insert-row-active", "Insert row above", ZellixAction::InsertRow{t.sheet, t.sheet_id, a.row}));
    commands.push_back(
        spec_for_action("delete-row-active", "Delete row", ZellixAction::DeleteRow{t.sheet, t.sheet_id, a.row})
            .destructive());
    commands.push_back(spec_for_action("insert-column-active", "Insert column left",
                                       ZellixAction::InsertColumn{t.sheet, t.sheet_id, a.col}));
    commands.push_back(spec_for_action("delete-column-active", "Delete column",
                                       ZellixAction::DeleteColumn{t.sheet, t.sheet_id, a.col})
                           .destructive());
}

// The number formats put on the listed cells.
void add_format_commands(std::vector<ActionSpec>& commands, const CommandTarget& t,
                         const std::vector<CellAddress>& cells, Currency currency)
{
    // Each format command gets its own SetFormats action over the same list of cells.
    const auto formats = [&](NumberFormat format) {
        return make_set_formats_action(t.sheet, t.sheet_id, fill_format_targets(cells, format));
    };
    commands.push_back(
        spec_for_action("format-currency", "Format as currency", formats(NumberFormat::currency(currency))));
    commands.push_back(spec_for_action("format-percent", "Format as percent", formats(NumberFormat::percent())));
    commands.push_back(spec_for_action("clear-format", "Clear formatting", formats(NumberFormat::general())));
}

void add_fill_commands(std::vector<ActionSpec>& commands, const CommandTarget& t, const GridView& grid)
{
    // The fill edits are built now from the cached cell text, so these palette entries copy what
    // the cells held when the list was built.
    commands.push_back(spec_for_action("fill-down", "Fill down",
                                       make_set_cells_action(t.sheet, t.sheet_id, fill_down_edits(grid, t.bounds))));
    commands.push_back(spec_for_action("fill-right", "Fill right",
                                       make_set_cells_action(t.sheet, t.sheet_id, fill_right_edits(grid, t.bounds))));
}

// AutoSum of the run of numbers and formulas above the active cell, when
// there is one.
void add_autosum_command(std::vector<ActionSpec>& commands, const CommandTarget& t, const GridView& grid)
{
    const CellAddress& a = t.active;
    // Row 0 has no cells above it, so AutoSum is not offered there.
    if (a.row == 0) {
        return;
    }
    // AutoSum is offered only when at least one summing cell sits directly above the active cell,
    // and its formula runs from the top of that run to the row just above.
    if (const std::optional<std::uint32_t> top = autosum_run_top(grid, a.col, a.row)) {
        commands.push_back(spec_for_action("autosum-active", "AutoSum column",
                                           make_set_cell_action(t.sheet, t.sheet_id, a.col, a.row,
                                                                sum_formula(a.col, *top, a.row - 1), std::nullopt)));
    }
}
} // namespace

CellWrite sum_formula_for_column(std::uint32_t col, std::uint32_t top_row, std::uint32_t bottom_row,
                                 std::uint32_t write_row)
{
    return CellWrite{col, write_row, sum_formula(col, top_row, bottom_row), std::nullopt};
}

std::vector<FormatTarget> fill_format_targets(const std::vector<CellAddress>& cells, NumberFormat format)
{
    std::vector<FormatTarget> targets;
    targets.reserve(cells.size());
    for (const CellAddress& cell : cells) {
        targets.push_back({cell.col, cell.row, format});
    }
    return targets;
}

std::optional<std::uint32_t> autosum_run_top(const GridView& view, std::uint32_t col, std::uint32_t row)
{
    std::optional<std::uint32_t> top;
    // The walk goes upward from the row above `row` while each cell sums. Numbers in rows 2 to 4
    // with row 5 give top 2, while text in row 4 gives no top.
    for (std::uint32_t r = row; r > 0 && sums(cell_raw_at(view, col, r - 1)); --r) {
        top = r - 1;
    }
    return top;
}

CommandContext sheet_list_context(const WorkbookView& view)
{
    CommandContext context;
    context.sheet_names = view.sheet_names;
    context.sheets.reserve(view.sheet_snapshots.size());
    // Each snapshot adds its id and name to the sheet list, and the plain names are copied
    // separately from view.sheet_names.
    for (const SheetSnapshot& snapshot : view.sheet_snapshots) {
        context.sheets.push_back({snapshot.sheet_id, snapshot.name});
    }
    return context;
}

CommandContext build_action_specs(const WorkbookView& workbook, const GridView& grid)
{
    CommandContext context = sheet_list_context(workbook);
    // The active sheet's resource id is looked up once and shared by every command's action.
    const CommandTarget target{workbook.active_sheet, sheet_id_at(workbook, workbook.active_sheet),
                               selection_bounds(grid), active_cell(grid)};
    std::vector<ActionSpec>& commands = context.commands;
    add_annotation_commands(commands, target);
    add_sum_selection_command(commands, target);
    add_structure_commands(commands, target);
    // The format commands use the listed cells rather than the bounds, so they format only the
    // cells that selected_cells or the capped block gives.
    add_format_commands(commands, target, format_cells(grid),
                        effective_currency(workbook.locale, workbook.doc_settings));
    add_fill_commands(commands, target, grid);
    add_autosum_command(commands, target, grid);
    commands.push_back(go_to_cell_spec());
    commands.push_back(toggle_formula_view_spec(grid.formula_view));

    // The active part is filled only when the active sheet index is within the snapshots;
    // otherwise context.active keeps its default.
    if (target.sheet < workbook.sheet_snapshots.size()) {
        const CellRange& bounds = target.bounds;
        context.active = ActiveSheetPart{target.sheet_id, selection_text(bounds.c0, bounds.r0, bounds.c1, bounds.r1),
                                         range_commands_of(commands)};
    }
    return context;
}

} // namespace zellix
