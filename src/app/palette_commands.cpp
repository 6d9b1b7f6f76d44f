#include "app/palette_commands.hpp"

namespace zellix {

void open_command_palette(ZellixApp&, automerge::Document&) {}

bool open_action_argument(ZellixApp&, automerge::Document&, std::string_view, std::string) { return false; }

} // namespace zellix
