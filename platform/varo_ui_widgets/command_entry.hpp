#pragma once

#include <optional>
#include <string>

#include "varo_actions/resource.hpp"

namespace varo_ui::widget::command_palette {

// The text argument an entry asks for before it runs: the argument's name
// in the invocation, what the field is called, the hint shown while it is
// empty, the text it starts with, and whether the entry also runs without
// it.
struct ArgumentInput {
    std::string name = "value";
    std::string label;
    std::string hint;
    std::string value;
    bool required = true;

    bool operator==(const ArgumentInput&) const = default;
};

// One runnable line of the palette: an action of a resource.
struct CommandEntry {
    std::string resource_id;
    std::string resource_kind;
    std::string resource_label;
    std::string verb;
    // The action's label, what the palette lists.
    std::string label;
    bool destructive = false;
    std::optional<ArgumentInput> argument;

    // The entry of one flattened action: its resource, verb and label,
    // and an argument input when the action takes one (the input's label
    // and prompt become the field's label and hint; it starts empty).
    static CommandEntry from_flat_action(const varo_actions::resource::FlatAction& action);
    // The same entry for one action of a resource, read in place.
    static CommandEntry from_action(const varo_actions::resource::Resource& resource,
                                    const varo_actions::resource::ActionSpec& spec);
    // Makes this the entry of that action of the resource, in place: texts
    // keep their storage where it is large enough.
    void assign_action(const varo_actions::resource::Resource& resource,
                       const varo_actions::resource::ActionSpec& spec);

    bool operator==(const CommandEntry&) const = default;
};

} // namespace varo_ui::widget::command_palette
