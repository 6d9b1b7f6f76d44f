#include "varo_ui_widgets/command_entry.hpp"

namespace varo_ui::widget::command_palette {

CommandEntry CommandEntry::from_flat_action(const varo_actions::resource::FlatAction& action)
{
    CommandEntry entry;
    entry.resource_id = action.resource_id;
    entry.resource_kind = action.resource_kind;
    entry.resource_label = action.resource_label;
    entry.verb = action.verb;
    entry.label = action.spec.label;
    entry.destructive = action.spec.is_destructive;
    if (const auto& input = action.spec.input) {
        entry.argument = ArgumentInput{input->name, input->label, input->prompt, {}, input->required};
    }
    return entry;
}

} // namespace varo_ui::widget::command_palette
