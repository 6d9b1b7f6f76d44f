#pragma once
// What the command list and the resource tree are built from: the sheets as
// the application's caches know them, the commands for the current
// selection, and the active sheet's part (its range resource). Made anew
// for every request; every spec in it is already built for that moment.

#include "varo_actions/resource.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zellix {

using varo_actions::resource::ActionSpec;
using varo_actions::resource::FlatAction;
using varo_actions::resource::Resource;

// One sheet of the caches' snapshots, in tab order.
struct SheetEntry {
    std::string sheet_id;
    std::string name; // as stored, possibly empty
};

// The active sheet's range resource.
struct ActiveSheetPart {
    std::string sheet_id;
    std::string selection; // A1 text of the selection bounds
    std::vector<ActionSpec> range_commands;
};

struct CommandContext {
    std::vector<std::string> sheet_names;
    std::vector<SheetEntry> sheets;
    std::vector<ActionSpec> commands;
    // Present when the active sheet index is below the number of sheets.
    std::optional<ActiveSheetPart> active;
};

// The commands without "go-to-cell" and "toggle-formula-view", in order.
std::vector<ActionSpec> range_commands_of(const std::vector<ActionSpec>& commands);

// The workbook resource with its actions but without sheets: every command,
// the six file operations, "commands", then "new-sheet".
Resource workbook_resource(const CommandContext& context);

// The label of the sheet at a 0-based position: its name when it holds
// anything but white space, else "Sheet{position + 1}".
std::string sheet_label(std::string_view name, std::size_t position);

// False for "go-to-cell", true for every other action: a stable sort on
// this key lists "go-to-cell" first.
bool command_order_key(const FlatAction& action) noexcept;
bool command_order_key(std::string_view verb) noexcept;

// The first flattened action of the resource whose verb is "edit".
const FlatAction* find_edit_flat_action(const std::vector<FlatAction>& actions, std::string_view resource_id) noexcept;
// The same among actions read in place.
const varo_actions::resource::ActionRef* find_edit_action(const std::vector<varo_actions::resource::ActionRef>& actions,
                                                          std::string_view resource_id) noexcept;

} // namespace zellix
