#pragma once
// The bounds every action is checked against before it touches the workbook.
// All limits include the value named.

#include "doc/sheet_cells.hpp"

#include <cstddef>
#include <cstdint>

namespace zellix::action_limits {

// The last row and column an inserted row or column may go before: the one
// after it must still exist inside the grid.
inline constexpr std::uint32_t last_row_insert_position = grid_row_count - 2;
inline constexpr std::uint32_t last_column_insert_position = grid_column_count - 2;

// Cell writes in one SetCells or SetFormats.
inline constexpr std::size_t cells_per_action = 16384;
// Bytes of one cell's raw text.
inline constexpr std::size_t cell_input_bytes = 32768;

// Sheets, populated cells and raw-text bytes of one ImportSheets, the last
// two counted over all its sheets together.
inline constexpr std::size_t import_min_sheets = 1;
inline constexpr std::size_t import_max_sheets = 64;
inline constexpr std::uint64_t import_cells = 65536;
inline constexpr std::uint64_t import_input_bytes = 8388608;

// Unicode scalar values of a sheet name, counted on the whole name.
inline constexpr std::size_t sheet_name_characters = 100;
// Bytes of a comment's or reply's author and body, and of a chart title.
inline constexpr std::size_t annotation_text_bytes = 4096;

// Tab colours are indexes 0 to 5 into the tab palette.
inline constexpr std::uint32_t tab_color_count = 6;

} // namespace zellix::action_limits
