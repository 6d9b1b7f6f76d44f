#pragma once
// Inserting and deleting one row or column of a sheet: stored cells move,
// formula texts are rewritten, and the anchors of charts and comment threads
// follow.

#include "automerge/document.hpp"
#include "doc/sheet_cells.hpp"
#include "formula/cell_map.hpp"
#include "varo_actions/result.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zellix {

enum class GridAxis : std::uint8_t { Rows, Columns };
enum class EditKind : std::uint8_t { Insert, Delete };

// One structural edit: a row or column inserted before, or deleted at, the
// zero-based position `at`.
struct StructuralEdit {
    GridAxis axis = GridAxis::Rows;
    EditKind kind = EditKind::Insert;
    std::uint32_t at = 0;
};

// The grid's last row or column.
constexpr std::uint32_t last_grid_line(GridAxis axis) noexcept
{
    return axis == GridAxis::Rows ? grid_row_count - 1 : grid_column_count - 1;
}

// Where a stored cell goes: down (right) by one at or after an insertion,
// up (left) by one after a deletion; none for a cell on the deleted line.
std::optional<CellAddress> moved_cell(const StructuralEdit& edit, CellAddress cell) noexcept;

// The raw text with its formula references rewritten for the edit; values
// that are not formulas come back unchanged.
std::string rewritten_raw(const StructuralEdit& edit, std::string_view raw);

// The second phase of InsertRow, DeleteRow, InsertColumn and DeleteColumn on
// the sheet with this identity: every stored cell moves with its rewritten
// text and its format, then the chart and comment anchors are shifted.
// Refused before any write with "sheet target no longer exists", or, for an
// insertion, with "the last row holds content that would be pushed off the
// grid" ("the last column ...") when a cell or an anchor of the sheet lies
// in the grid's last row (column), which has no row below it to move to.
varo_actions::Result<void> apply_structural_edit(automerge::Transaction& tx, std::string_view sheet_id,
                                                 const StructuralEdit& edit);

} // namespace zellix
