#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "varo_actions/handler.hpp"

namespace varo_actions::resource {

// The one text argument a spec may ask for.
struct ActionInput {
    std::string name;   // the argument's name in ActionArgs
    std::string label;  // what the argument is called on screen
    std::string prompt; // placeholder text shown in an empty field
    bool required = true; // false when the handler also runs without it

    bool operator==(const ActionInput&) const = default;
};

// Marks a spec whose handler produces an operation rather than an action:
// the kind its results carry and the application's own operation class.
struct OperationType {
    std::string kind;
    std::uint8_t operation_kind = 0;

    bool operator==(const OperationType&) const = default;
};

// How the platform runs an invoked operation: at once, or under its
// operation lifecycle (started, polled, then committed or cancelled).
enum class Execution { immediate, lifecycle };

// What an invocation gives back to its caller: nothing, or the outcome of a
// lifecycle operation.
enum class Returns { nothing, outcome };

// One thing a user or a script can do to a resource.
struct ActionSpec {
    std::string verb;
    std::string label;
    std::optional<ActionInput> input;
    std::optional<OperationType> operation_type;
    bool is_destructive = false;
    Execution execution_mode = Execution::immediate;
    Returns return_kind = Returns::nothing;
    Handler handler;

    // A spec whose handler builds an action.
    static ActionSpec action(std::string verb, std::string label, Handler handler);
    // A spec whose handler builds an operation of the given type.
    static ActionSpec operation(std::string verb, std::string label, OperationType type, Handler handler);

    // Setters that return the action spec: in place on a named spec, by value on
    // a temporary, so both `spec.destructive();` and chains work.
    ActionSpec& with_input(ActionInput value) &;
    ActionSpec with_input(ActionInput value) &&;
    ActionSpec& destructive() &;
    ActionSpec destructive() &&;
    ActionSpec& execution(Execution mode) &;
    ActionSpec execution(Execution mode) &&;
    ActionSpec& returns(Returns kind) &;
    ActionSpec returns(Returns kind) &&;

    // Runs the handler with the invocation's arguments.
    HandlerResult invoke(const params::ActionArgs& args) const { return handler(args); }
};

// A named thing in the resource tree, with its actions and its children in
// the order they were added.
struct Resource {
    std::string id;
    std::string kind;
    std::string label;
    std::vector<Resource> children;
    std::vector<ActionSpec> actions;

    Resource(std::string id, std::string kind, std::string label);

    Resource& with_child(Resource child) &;
    Resource with_child(Resource child) &&;
    Resource& with_action(ActionSpec spec) &;
    Resource with_action(ActionSpec spec) &&;
};

// One spec of the tree with the resource it belongs to.
struct FlatAction {
    std::string resource_id;
    std::string resource_kind;
    std::string resource_label;
    std::string verb;
    ActionSpec spec;
};

// One spec of the tree and the resource it belongs to, pointing into the
// tree (valid while the tree is neither changed nor destroyed).
struct ActionRef {
    const Resource* resource = nullptr;
    const ActionSpec* spec = nullptr;
};

// Every spec of the trees, one entry each: a resource's own actions come
// before those of its children, children in order, trees in order.
std::vector<FlatAction> flatten(const std::vector<Resource>& resources);
// The same order as flatten, without copying a spec.
std::vector<ActionRef> flatten_refs(const std::vector<Resource>& resources);

// The input of a spec that takes the argument `name`: the argument is
// required unless `handler` also succeeds when it is absent.
ActionInput derive_input(std::string name, std::string label, std::string prompt, const Handler& handler);

// The handler's result when it is of the expected kind; an Encode error
// naming both kinds when it is of another; an error passes through.
HandlerResult enforce_operation_type(HandlerResult result, std::string_view kind);

} // namespace varo_actions::resource
