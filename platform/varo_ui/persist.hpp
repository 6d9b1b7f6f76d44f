#pragma once

#include <functional>
#include <string_view>

#include "automerge/document.hpp"

// The platform's persistence of the live document. The platform keeps no
// store of its own: each run starts from a new, empty live document, and
// the application loads and saves its own file into it.
namespace varo_ui::persist {

// The live document the application `app_id` starts with: empty.
automerge::Document open(std::string_view app_id);

// The opener a launch configuration names.
using Opener = std::function<automerge::Document(std::string_view app_id)>;

} // namespace varo_ui::persist
