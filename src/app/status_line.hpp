#pragma once
// The text of the status bubble.

#include "app/workbook_view.hpp"
#include "cell_text/number_format.hpp"
#include "grid/grid_view.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace zellix {

// The sum, mean and count of the selection's numbers, "Sum {}    Avg {}
// Count {}", when it holds at least two; sum and mean shown in the active
// format when that is a number, currency or percent format, else as
// numbers. None without an evaluation.
std::optional<std::string> selection_summary(const WorkbookView& view, const GridView& grid, NumberFormat active_format);

// The status message with the selection's summary after it. With no
// message (or "Ready"): the summary alone, or else the name of the active
// cell's format (nothing for a cell formatted as general). None counts as
// an empty line.
std::optional<std::string> status_line_text(const WorkbookView& view, const GridView& grid,
                                            std::string_view status_message, NumberFormat active_format);

} // namespace zellix
