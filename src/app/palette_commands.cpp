#include "app/palette_commands.hpp"

#include "actions/action_specs.hpp"
#include "actions/command_context.hpp"
#include "app/command_list.hpp"
#include "base/a1.hpp"
#include "doc/resource_tree.hpp"

#include <utility>
#include <vector>

namespace zellix {

namespace {

using varo_ui::widget::command_palette::ArgumentInput;
using varo_ui::widget::command_palette::CommandEntry;

// The pop-ups the palette opens over: closed, nothing in them committed.
void close_other_popups(Chrome& chrome)
{
    chrome.close_panels();
    chrome.name_box.reset();
    chrome.tab_rename.reset();
}

} // namespace

void set_argument_value(CommandEntry& entry, std::string_view value)
{
    if (!entry.argument) {
        entry.argument = ArgumentInput{};
    }
    entry.argument->value.assign(value);
}

CommandEntry command_entry_with_argument_value(CommandEntry entry, std::string value)
{
    set_argument_value(entry, value);
    return entry;
}

void open_command_palette(Chrome& chrome, const WorkbookView& view, const GridView& grid,
                          const automerge::Document& document)
{
    close_other_popups(chrome);
    const SelectionRange& selection = grid.current_range;
    const std::string active_cell = format_a1(selection.active_col, selection.active_row);

    // The entries are read off the tree in place: no action is copied.
    // Listed to be shown only: a chosen entry runs through its resource
    // looked up again, so the sheets and annotations carry no handlers.
    // The tree is made anew at each opening, from the caches and the
    // document as they are, and dropped once the entries are filled.
    const std::vector<varo_actions::resource::Resource> tree =
        build_resource_tree(build_action_specs(view, grid), document, SpecHandlers::omitted);
    const std::vector<varo_actions::resource::ActionRef> actions = varo_actions::resource::flatten_refs(tree);
    // Every go-to-cell first, then the rest, each in the tree's order (a
    // stable partition, without moving the actions).
    std::vector<const varo_actions::resource::ActionRef*> listed;
    listed.reserve(actions.size());
    std::size_t go_to_cells = 0;
    for (const bool go_to_cell : {true, false}) {
        for (const varo_actions::resource::ActionRef& action : actions) {
            const std::string& verb = action.spec->verb;
            // "commands" is the action that opens this palette.
            if (!command_order_key(verb) != go_to_cell || verb == "commands") {
                continue;
            }
            listed.push_back(&action);
            go_to_cells += go_to_cell ? 1 : 0;
        }
    }
    // Written over the entries of the last opening, reusing their storage.
    chrome.palette.refill(listed.size(), [&](CommandEntry& entry, std::size_t i) {
        entry.assign_action(*listed[i]->resource, *listed[i]->spec);
        if (i < go_to_cells) {
            set_argument_value(entry, active_cell);
        }
    });
    chrome.palette.open();
}

bool open_action_argument(Chrome& chrome, const WorkbookView& view, const GridView& grid,
                          const automerge::Document& document, std::string_view resource_id, std::string initial)
{
    // Looked for in the tree in place, as the palette's entries are read.
    const std::vector<varo_actions::resource::Resource> tree =
        build_resource_tree(build_action_specs(view, grid), document, SpecHandlers::omitted);
    const std::vector<varo_actions::resource::ActionRef> actions = varo_actions::resource::flatten_refs(tree);
    const varo_actions::resource::ActionRef* edit = find_edit_action(actions, resource_id);
    if (!edit) {
        return false;
    }
    // An edit action without an argument has no prompt to open.
    return chrome.palette.open_action_argument(CommandEntry::from_action(*edit->resource, *edit->spec),
                                               std::move(initial));
}

} // namespace zellix
