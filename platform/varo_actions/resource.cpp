/*
 * Builds resource trees and their action specs with chainable setters, flattens the trees into
 * lists of specs, and checks what handlers produce. Each rvalue setter calls its lvalue twin and
 * then moves the spec or resource out. flatten_refs walks the trees twice with for_each_resource,
 * sharing one stack, and flatten copies what those references point to.
 */
#include "varo_actions/resource.hpp"

#include <cstddef>
#include <utility>

namespace varo_actions::resource {

ActionSpec ActionSpec::action(std::string verb, std::string label, Handler handler)
{
    ActionSpec spec;
    spec.verb = std::move(verb);
    spec.label = std::move(label);
    spec.handler = std::move(handler);
    return spec;
}

ActionSpec ActionSpec::operation(std::string verb, std::string label, OperationType type, Handler handler)
{
    ActionSpec spec = action(std::move(verb), std::move(label), std::move(handler));
    spec.operation_type = std::move(type);
    return spec;
}

ActionSpec& ActionSpec::with_input(ActionInput value) &
{
    input = std::move(value);
    return *this;
}
ActionSpec ActionSpec::with_input(ActionInput value) &&
{
    // with_input returns a reference to this same temporary, so moving from it hands the updated
    // spec to the caller.
    return std::move(with_input(std::move(value)));
}

ActionSpec& ActionSpec::destructive() &
{
    is_destructive = true;
    return *this;
}
ActionSpec ActionSpec::destructive() &&
{
    return std::move(destructive());
}

ActionSpec& ActionSpec::execution(Execution mode) &
{
    execution_mode = mode;
    return *this;
}
ActionSpec ActionSpec::execution(Execution mode) &&
{
    return std::move(execution(mode));
}

ActionSpec& ActionSpec::returns(Returns kind) &
{
    return_kind = kind;
    return *this;
}
ActionSpec ActionSpec::returns(Returns kind) &&
{
    return std::move(returns(kind));
}

Resource::Resource(std::string id_, std::string kind_, std::string label_)
    : id(std::move(id_)), kind(std::move(kind_)), label(std::move(label_))
{
}

Resource& Resource::with_child(Resource child) &
{
    children.push_back(std::move(child));
    return *this;
}
Resource Resource::with_child(Resource child) &&
{
    return std::move(with_child(std::move(child)));
}

Resource& Resource::with_action(ActionSpec spec) &
{
    actions.push_back(std::move(spec));
    return *this;
}
Resource Resource::with_action(ActionSpec spec) &&
{
    return std::move(with_action(std::move(spec)));
}

namespace {

// Calls `visit` on each resource of the trees depth-first, a resource before
// its children, without recursion: the stack holds resources still to visit,
// the next one on top.
template <typename Visit>
void for_each_resource(const std::vector<Resource>& resources, std::vector<const Resource*>& pending, Visit visit)
{
    // Cleared so that the second walk in flatten_refs can reuse the stack left by the first.
    pending.clear();
    // Pushed in reverse so the first resource ends on top. For trees A (children B, C) and D, the
    // visits run A, B, B's descendants, C, then D.
    for (auto it = resources.rbegin(); it != resources.rend(); ++it) {
        pending.push_back(&*it);
    }
    while (!pending.empty()) {
        const Resource* resource = pending.back();
        pending.pop_back();
        visit(*resource);
        for (auto it = resource->children.rbegin(); it != resource->children.rend(); ++it) {
            pending.push_back(&*it);
        }
    }
}

} // namespace

std::vector<ActionRef> flatten_refs(const std::vector<Resource>& resources)
{
    std::vector<const Resource*> pending;
    // Counted first, so the list is sized once.
    std::size_t count = 0;
    // The first pass only sums the action counts, so the reserve below fits every entry exactly.
    for_each_resource(resources, pending, [&](const Resource& resource) { count += resource.actions.size(); });
    std::vector<ActionRef> flat;
    flat.reserve(count);
    for_each_resource(resources, pending, [&](const Resource& resource) {
        for (const ActionSpec& spec : resource.actions) {
            flat.push_back(ActionRef{&resource, &spec});
        }
    });
    return flat;
}

std::vector<FlatAction> flatten(const std::vector<Resource>& resources)
{
    const std::vector<ActionRef> refs = flatten_refs(resources);
    std::vector<FlatAction> flat;
    flat.reserve(refs.size());
    for (const ActionRef& ref : refs) {
        const Resource& resource = *ref.resource;
        // Each entry copies the resource's three strings and the whole spec, handler included;
        // that handler's function object stays shared with the tree's spec.
        flat.push_back(FlatAction{resource.id, resource.kind, resource.label, ref.spec->verb, *ref.spec});
    }
    return flat;
}

ActionInput derive_input(std::string name, std::string label, std::string prompt, const Handler& handler)
{
    // The handler really runs here, with empty arguments. Success means the argument can be left
    // out, so required is the opposite of that success.
    const bool runs_without = handler(params::ActionArgs{}).ok();
    return ActionInput{std::move(name), std::move(label), std::move(prompt), !runs_without};
}

HandlerResult enforce_operation_type(HandlerResult result, std::string_view kind)
{
    // The comparison is exact: kinds that differ only in case count as different.
    if (result.ok() && result.value().kind != kind) {
        return action::ActionError::Encode{"expected an action of kind " + std::string(kind) + ", got "
                                           + result.value().kind};
    }
    return result;
}

} // namespace varo_actions::resource
