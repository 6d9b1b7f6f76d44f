/*
 * Builds the workbook resource and the command-list helpers from a CommandContext. The workbook
 * gets the selection commands, then six file operations in index order, the command palette
 * operation and a new-sheet action. The other helpers filter range commands, label sheets, give
 * the sort key for commands and find a resource's edit action.
 */
#include "actions/command_context.hpp"

#include "actions/action_specs.hpp"
#include "actions/resource_ids.hpp"
#include "base/unicode_text.hpp"

#include <array>
#include <string>

namespace zellix {
namespace {

struct FileOperationSpec {
    const char* verb;
    const char* label;
};

// In their operation index order.
constexpr std::array<FileOperationSpec, 6> file_operation_specs{{
    {"import-csv", "Import CSV"},
    {"import-xlsx", "Import Excel workbook"},
    {"import-ods", "Import OpenDocument spreadsheet"},
    {"export-csv", "Export CSV"},
    {"export-xlsx", "Export Excel workbook"},
    {"export-ods", "Export OpenDocument spreadsheet"},
}};

} // namespace

std::vector<ActionSpec> range_commands_of(const std::vector<ActionSpec>& commands)
{
    std::vector<ActionSpec> range;
    range.reserve(commands.size());
    for (const ActionSpec& spec : commands) {
        // The two excluded verbs are left out of the range resource; every other spec is copied in
        // its original order.
        if (spec.verb != "go-to-cell" && spec.verb != "toggle-formula-view") {
            range.push_back(spec);
        }
    }
    return range;
}

Resource workbook_resource(const CommandContext& context)
{
    Resource workbook(std::string(workbook_resource_id), std::string(resource_kinds::workbook), "Workbook");
    // Reserves room for the commands, the six file operations and the two fixed actions added
    // after them.
    workbook.actions.reserve(context.commands.size() + file_operation_specs.size() + 2);
    for (const ActionSpec& spec : context.commands) {
        workbook.with_action(spec);
    }
    for (std::size_t i = 0; i < file_operation_specs.size(); ++i) {
        // The loop index is the operation index, so this table must keep the order of
        // file_operations in action_specs.cpp; entry 3, for example, is ExportCsv.
        workbook.with_action(file_operation_spec(file_operation_specs[i].verb, file_operation_specs[i].label, i));
    }
    workbook.with_action(operation_action_spec("commands", "Open command palette", operation_kinds::other,
                                               ZellixOperation::OpenCommandPalette{}));
    // The sheet count comes from sheet_names, so a new sheet left with a blank name is called
    // "Sheet{count + 1}".
    workbook.with_action(new_sheet_spec(context.sheet_names.size()));
    return workbook;
}

std::string sheet_label(std::string_view name, std::size_t position)
{
    if (!text::trim_white_space(name).empty()) {
        return std::string(name);
    }
    // Example: a blank name at position 0 gives "Sheet1"; a name with content is returned
    // untrimmed.
    return "Sheet" + std::to_string(static_cast<unsigned long long>(position) + 1);
}

bool command_order_key(const FlatAction& action) noexcept { return command_order_key(action.verb); }

// "go-to-cell" maps to false, which sorts before true.
bool command_order_key(std::string_view verb) noexcept { return verb != "go-to-cell"; }

namespace {

bool is_edit_of(std::string_view id, std::string_view verb, std::string_view resource_id) noexcept
{
    // Both the resource id and the verb must match; the finders below return the first match.
    return id == resource_id && verb == "edit";
}

} // namespace

const FlatAction* find_edit_flat_action(const std::vector<FlatAction>& actions, std::string_view resource_id) noexcept
{
    for (const FlatAction& action : actions) {
        if (is_edit_of(action.resource_id, action.verb, resource_id)) {
            return &action;
        }
    }
    return nullptr;
}

const varo_actions::resource::ActionRef* find_edit_action(const std::vector<varo_actions::resource::ActionRef>& actions,
                                                          std::string_view resource_id) noexcept
{
    for (const varo_actions::resource::ActionRef& action : actions) {
        // Each ref's resource and spec are dereferenced, so both must be non-null.
        if (is_edit_of(action.resource->id, action.spec->verb, resource_id)) {
            return &action;
        }
    }
    return nullptr;
}

} // namespace zellix
