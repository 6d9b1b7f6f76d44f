#pragma once
// Filling and opening the command palette.

#include "app/chrome.hpp"
#include "app/workbook_view.hpp"
#include "automerge/document.hpp"
#include "grid/grid_view.hpp"

#include <string>
#include <string_view>

namespace zellix {

// Fills the palette with every command and resource action for the
// workbook and selection as they are, and opens it over the closed panels.
void open_command_palette(Chrome& chrome, const WorkbookView& view, const GridView& grid,
                          const automerge::Document& document);
// Opens the palette on the argument prompt of the "edit" action of the
// resource, with `initial` filled in; false when there is no such action.
bool open_action_argument(Chrome& chrome, const WorkbookView& view, const GridView& grid,
                          const automerge::Document& document, std::string_view resource_id, std::string initial);

// The entry with `value` as its argument's text; an entry without an
// argument gets one with an empty label and hint.
varo_ui::widget::command_palette::CommandEntry
command_entry_with_argument_value(varo_ui::widget::command_palette::CommandEntry entry, std::string value);
// The same, in place.
void set_argument_value(varo_ui::widget::command_palette::CommandEntry& entry, std::string_view value);

} // namespace zellix
