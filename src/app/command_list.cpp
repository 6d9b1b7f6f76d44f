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
    return "=SUM(" + format_a1(col, top_row) + ":" + format_a1(col, bottom_row) + ")";
}

// The selected cells, or, for a selection too large to list, its first
// most_listed_writes cells row by row within the bounds.
std::vector<CellAddress> format_cells(const GridView& view)
{
    if (std::optional<std::vector<CellAddress>> cells = selected_cells(view, action_limits::cells_per_action)) {
        return std::move(*cells);
    }
    const CellRange bounds = selection_bounds(view);
    std::vector<CellAddress> cells;
    cells.reserve(most_listed_writes);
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
    if (bounds.r0 >= bounds.r1) {
        return edits;
    }
    for (std::uint64_t col = bounds.c0; col <= bounds.c1 && edits.size() < most_listed_writes; ++col) {
        const auto c = static_cast<std::uint32_t>(col);
        const std::string raw = cell_raw_at(view, c, bounds.r0);
        const NumberFormat format = cell_format_at(view, c, bounds.r0);
        for (std::uint64_t row = bounds.r0 + std::uint64_t{1}; row <= bounds.r1 && edits.size() < most_listed_writes;
             ++row) {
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
    return !raw.empty() && (raw.front() == '=' || literal_value(raw).is_number());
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
    for (const SheetSnapshot& snapshot : view.sheet_snapshots) {
        context.sheets.push_back({snapshot.sheet_id, snapshot.name});
    }
    return context;
}

CommandContext build_action_specs(const ZellixApp& app)
{
    CommandContext context = sheet_list_context(app.view);
    const GridView& view = app.grid;
    const std::uint64_t s = app.view.active_sheet;
    const std::string id = sheet_id_at(app.view, s);
    const CellRange bounds = selection_bounds(view);
    const CellAddress active = active_cell(view);
    std::vector<ActionSpec>& commands = context.commands;

    commands.push_back(spec_for_action("insert-column-chart", "Create column chart from selection",
                                       make_put_chart_action(s, id, "Selection chart", false, bounds.c0, bounds.r0,
                                                             bounds.c1, bounds.r1)));
    commands.push_back(spec_for_action("insert-line-chart", "Create line chart from selection",
                                       make_put_chart_action(s, id, "Selection chart", true, bounds.c0, bounds.r0,
                                                             bounds.c1, bounds.r1)));
    commands.push_back(spec_for_action("comment-selection", "Comment on selection",
                                       make_put_comment_action(s, id, bounds.c0, bounds.r0, bounds.c1, bounds.r1,
                                                               "You", "New comment")));

    std::vector<CellWrite> sums_below;
    const std::uint32_t below = bounds.r1 == std::numeric_limits<std::uint32_t>::max() ? bounds.r1 : bounds.r1 + 1;
    for (std::uint64_t col = bounds.c0; col <= bounds.c1; ++col) {
        sums_below.push_back(sum_formula_for_column(static_cast<std::uint32_t>(col), bounds.r0, bounds.r1, below));
    }
    commands.push_back(
        spec_for_action("sum-selection", "Sum selection", ZellixAction::SetCells{s, id, std::move(sums_below)}));

    commands.push_back(spec_for_action("insert-row-active", "Insert row above", ZellixAction::InsertRow{s, id, active.row}));
    commands.push_back(
        spec_for_action("delete-row-active", "Delete row", ZellixAction::DeleteRow{s, id, active.row}).destructive());
    commands.push_back(
        spec_for_action("insert-column-active", "Insert column left", ZellixAction::InsertColumn{s, id, active.col}));
    commands.push_back(spec_for_action("delete-column-active", "Delete column",
                                       ZellixAction::DeleteColumn{s, id, active.col})
                           .destructive());

    const std::vector<CellAddress> cells = format_cells(view);
    const NumberFormat currency = NumberFormat::currency(effective_currency(app.view.locale, app.view.doc_settings));
    commands.push_back(spec_for_action("format-currency", "Format as currency",
                                       make_set_formats_action(s, id, fill_format_targets(cells, currency))));
    commands.push_back(spec_for_action("format-percent", "Format as percent",
                                       make_set_formats_action(s, id, fill_format_targets(cells, NumberFormat::percent()))));
    commands.push_back(spec_for_action("clear-format", "Clear formatting",
                                       make_set_formats_action(s, id, fill_format_targets(cells, NumberFormat::general()))));

    commands.push_back(
        spec_for_action("fill-down", "Fill down", make_set_cells_action(s, id, fill_down_edits(view, bounds))));
    commands.push_back(
        spec_for_action("fill-right", "Fill right", make_set_cells_action(s, id, fill_right_edits(view, bounds))));

    if (active.row > 0) {
        if (const std::optional<std::uint32_t> top = autosum_run_top(view, active.col, active.row)) {
            commands.push_back(spec_for_action(
                "autosum-active", "AutoSum column",
                make_set_cell_action(s, id, active.col, active.row, sum_formula(active.col, *top, active.row - 1),
                                     std::nullopt)));
        }
    }

    commands.push_back(go_to_cell_spec());
    commands.push_back(toggle_formula_view_spec(view.formula_view));

    if (s < app.view.sheet_snapshots.size()) {
        context.active = ActiveSheetPart{id, selection_text(bounds.c0, bounds.r0, bounds.c1, bounds.r1),
                                         range_commands_of(commands)};
    }
    return context;
}

} // namespace zellix
