#pragma once
// The text of the status bubble.

#include "app/zellix_app.hpp"

#include <optional>
#include <string>

namespace zellix {

// The status message, or when it is empty or "Ready", the name of the
// active cell's format (nothing for a cell formatted as general). None
// counts as an empty line.
std::optional<std::string> status_line_text(const ZellixApp& app, NumberFormat active_format);

} // namespace zellix
