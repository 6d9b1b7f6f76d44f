#pragma once

#include <optional>
#include <string>

namespace zellix {

// How a file export ended: nothing on success, else the failure's text.
using ExportFailure = std::optional<std::string>;

} // namespace zellix
