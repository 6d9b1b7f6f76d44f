/*
 * Fills palette entries from action specs, with all three entry points going through one helper
 * that assigns every field. from_flat_action reads the fields of a flattened action, while
 * from_action and assign_action read a resource and its spec in place. Assigning instead of
 * constructing lets assign_action reuse the strings an existing entry already holds.
 */
#include "varo_ui_widgets/command_entry.hpp"

namespace varo_ui::widget::command_palette {

namespace {

void assign_entry(CommandEntry& entry, const std::string& resource_id, const std::string& resource_kind,
                  const std::string& resource_label, const std::string& verb,
                  const varo_actions::resource::ActionSpec& spec)
{
    // assign copies into the existing string, reusing its capacity when it is large enough.
    entry.resource_id.assign(resource_id);
    entry.resource_kind.assign(resource_kind);
    entry.resource_label.assign(resource_label);
    entry.verb.assign(verb);
    entry.label.assign(spec.label);
    entry.destructive = spec.is_destructive;
    const auto& input = spec.input;
    if (!input) {
        // An action without input drops any argument left over from the entry's previous action.
        entry.argument.reset();
        return;
    }
    // An existing argument is reused for its storage; otherwise one is made with the defaults,
    // whose fields are all overwritten below.
    ArgumentInput& argument = entry.argument ? *entry.argument : entry.argument.emplace();
    argument.name.assign(input->name);
    argument.label.assign(input->label);
    argument.hint.assign(input->prompt);
    // The value is cleared so the field starts empty, even when the argument is reused from
    // another action.
    argument.value.clear();
    argument.required = input->required;
}

} // namespace

CommandEntry CommandEntry::from_flat_action(const varo_actions::resource::FlatAction& action)
{
    CommandEntry entry;
    assign_entry(entry, action.resource_id, action.resource_kind, action.resource_label, action.verb, action.spec);
    return entry;
}

CommandEntry CommandEntry::from_action(const varo_actions::resource::Resource& resource,
                                       const varo_actions::resource::ActionSpec& spec)
{
    CommandEntry entry;
    entry.assign_action(resource, spec);
    return entry;
}

void CommandEntry::assign_action(const varo_actions::resource::Resource& resource,
                                 const varo_actions::resource::ActionSpec& spec)
{
    // The verb comes from the spec here, while a flat action carries its own.
    assign_entry(*this, resource.id, resource.kind, resource.label, spec.verb, spec);
}

} // namespace varo_ui::widget::command_palette
