#pragma once
// Filling and opening the command palette.

#include "app/zellix_app.hpp"

#include <string>
#include <string_view>

namespace zellix {

// Fills the palette with every command and resource action and opens it.
void open_command_palette(ZellixApp& app, automerge::Document& document);
// Opens the palette on the argument prompt of the "edit" action of the
// resource, with `initial` filled in; false when there is no such action.
bool open_action_argument(ZellixApp& app, automerge::Document& document, std::string_view resource_id,
                          std::string initial);

// The entry with `value` as its argument's text; an entry without an
// argument gets one with an empty label and hint.
varo_ui::widget::command_palette::CommandEntry
command_entry_with_argument_value(varo_ui::widget::command_palette::CommandEntry entry, std::string value);
// The same, in place.
void set_argument_value(varo_ui::widget::command_palette::CommandEntry& entry, std::string_view value);

} // namespace zellix
