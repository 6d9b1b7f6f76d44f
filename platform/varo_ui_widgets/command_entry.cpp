#include "varo_ui_widgets/command_entry.hpp"

namespace varo_ui::widget::command_palette {

namespace {

CommandEntry entry_of(const std::string& resource_id, const std::string& resource_kind,
                      const std::string& resource_label, const std::string& verb,
                      const varo_actions::resource::ActionSpec& spec)
{
    CommandEntry entry;
    entry.resource_id = resource_id;
    entry.resource_kind = resource_kind;
    entry.resource_label = resource_label;
    entry.verb = verb;
    entry.label = spec.label;
    entry.destructive = spec.is_destructive;
    if (const auto& input = spec.input) {
        entry.argument = ArgumentInput{input->name, input->label, input->prompt, {}, input->required};
    }
    return entry;
}

} // namespace

CommandEntry CommandEntry::from_flat_action(const varo_actions::resource::FlatAction& action)
{
    return entry_of(action.resource_id, action.resource_kind, action.resource_label, action.verb, action.spec);
}

CommandEntry CommandEntry::from_action(const varo_actions::resource::Resource& resource,
                                       const varo_actions::resource::ActionSpec& spec)
{
    return entry_of(resource.id, resource.kind, resource.label, spec.verb, spec);
}

} // namespace varo_ui::widget::command_palette
