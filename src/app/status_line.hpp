#pragma once
// The text of the status bubble.

#include "app/zellix_app.hpp"

#include <optional>
#include <string>

namespace zellix {

// The sum, mean and count of the selection's numbers, "Sum {}    Avg {}
// Count {}", when it holds at least two; sum and mean shown in the active
// format when that is a number, currency or percent format, else as
// numbers. None without an evaluation.
std::optional<std::string> selection_summary(const ZellixApp& app, NumberFormat active_format);

// The status message with the selection's summary after it. With no
// message (or "Ready"): the summary alone, or else the name of the active
// cell's format (nothing for a cell formatted as general). None counts as
// an empty line.
std::optional<std::string> status_line_text(const ZellixApp& app, NumberFormat active_format);

} // namespace zellix
