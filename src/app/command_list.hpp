#pragma once
// The command list: the actions that apply to the active sheet's selection
// and active cell, built from the application's caches every time it is
// asked for (so labels, formulas and targets match the moment, and charts
// and comments get fresh ids). Offered on the workbook resource, on the
// active sheet's range resource and in the command palette.

#include "actions/action_builders.hpp"
#include "actions/command_context.hpp"
#include "app/workbook_view.hpp"
#include "grid/grid_view.hpp"
#include "formula/cell_map.hpp"

#include <cstdint>
#include <optional>
#include <vector>

namespace zellix {

// The context with the commands for the grid's selection on the active
// sheet, and the active part. Reads only the caches; changes nothing.
CommandContext build_action_specs(const WorkbookView& workbook, const GridView& grid);
// The sheets alone: names and snapshots' identities, no commands, no active
// part.
CommandContext sheet_list_context(const WorkbookView& view);

// One write of "sum-selection": "=SUM({top}:{bottom})" of the column at
// `write_row`, without a format.
CellWrite sum_formula_for_column(std::uint32_t col, std::uint32_t top_row, std::uint32_t bottom_row,
                                 std::uint32_t write_row);
// The format on every cell, in the order given.
std::vector<FormatTarget> fill_format_targets(const std::vector<CellAddress>& cells, NumberFormat format);
// The topmost row of the run of numbers and formulas right above the cell,
// when there is one.
std::optional<std::uint32_t> autosum_run_top(const GridView& view, std::uint32_t col, std::uint32_t row);

} // namespace zellix
