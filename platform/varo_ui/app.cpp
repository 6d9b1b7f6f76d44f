/*
 * Gives every Application hook its default: most ignore their arguments and answer nothing, false
 * or NotHandled, so an application overrides only what it serves. Three defaults walk
 * child_components, skipping null entries: needs_animation_frame asks each child,
 * set_reduced_motion passes the setting down, and all_operation_kinds gathers kinds recursively.
 * Others route through virtual calls, so draw_with_presence reaches the override of draw,
 * apply_operation_result that of apply_operation, and start_file_operation_forward that of
 * start_file_operation. build_view_tree is the one default that adds state: a leaf in the tree,
 * recorded in ViewState.
 */
#include "varo_ui/app.hpp"

#include <cstdlib>

namespace varo_ui::app {

void Application::poll(automerge::Document&) {}
void Application::before_exit(automerge::Document&) {}

layout::NodeId Application::build_view_tree(layout::LayoutTree& tree, ViewState& state)
{
    layout::Style style;
    // percent(1) on both axes makes the leaf take its parent's full width and height.
    style.width = layout::Dimension::percent(1);
    style.height = layout::Dimension::percent(1);
    const std::optional<layout::NodeId> node = tree.new_leaf(style);
    if (!node) {
        // The tree refuses nodes only when it is full: an invariant failure.
        std::abort();
    }
    // Records the node in state.app_view, where the platform looks for the node that holds the
    // application's view.
    state.register_app_view(*node);
    return *node;
}

void Application::apply_layout(const layout::Layout&, Point) {}

void Application::draw(DrawContext&) {}

void Application::draw_with_presence(DrawContext& context, const presence::PresenceCtx& presence)
{
    // The pointer stays in the context after draw returns, so presence must outlive any later use
    // of this context.
    context.presence = &presence;
    draw(context);
}

bool Application::needs_redraw() const { return false; }

bool Application::needs_animation_frame() const
{
    // True as soon as one child wants a frame; with no children, as by default, this is false.
    for (Application* child : child_components()) {
        if (child != nullptr && child->needs_animation_frame()) {
            return true;
        }
    }
    return false;
}

void Application::clear_redraw_flags() {}

void Application::collect_damage_rects(std::vector<Rect>&) const {}

Rect Application::content_rect() const { return {}; }

void Application::set_reduced_motion(bool on)
{
    // The base keeps no setting of its own; each non-null child receives it and, if it keeps this
    // default, hands it on to its own children.
    for (Application* child : child_components()) {
        if (child != nullptr) {
            child->set_reduced_motion(on);
        }
    }
}

bool Application::handle_event(automerge::Document&, const events::Event&, const events::Modifiers&, double)
{
    return false;
}

std::optional<PendingRequest> Application::take_pending_request() { return std::nullopt; }

std::vector<ControlActionBinding> Application::control_action_bindings() const { return {}; }

bool Application::pending_flag() const { return false; }

void Application::clear_pending_flag() {}

// A bare application-role node with no label, id, bounds or children.
a11y::AccessNode Application::build_access_tree() const { return a11y::AccessNode(a11y::Role::application); }

bool Application::activate_control(automerge::Document&, std::string_view, ActivationKind) { return false; }

std::string Application::type_name() const { return "Application"; }

std::vector<Application*> Application::child_components() const { return {}; }

std::vector<std::string> Application::operation_kinds() const { return {}; }

std::set<std::string> Application::all_operation_kinds()
{
    std::set<std::string> kinds;
    // Binding each string by reference into the temporary vector lets it be moved into the set
    // rather than copied; duplicate kinds are dropped.
    for (std::string& kind : operation_kinds()) {
        kinds.insert(std::move(kind));
    }
    for (Application* child : child_components()) {
        if (child != nullptr) {
            // merge moves over only the kinds the set lacks, so kinds shared between components
            // appear once.
            kinds.merge(child->all_operation_kinds());
        }
    }
    return kinds;
}

std::optional<value::Value> Application::active_sheet_resource() const { return std::nullopt; }

std::vector<varo_actions::resource::Resource> Application::list_resources(automerge::Document&) { return {}; }

ResourcePage Application::list_resources_page(const std::optional<std::string>&, std::size_t) { return {}; }

std::optional<varo_actions::resource::Resource> Application::resolve_resource(automerge::Document&,
                                                                              std::string_view)
{
    return std::nullopt;
}

std::shared_ptr<search::provider::SearchProvider> Application::search_provider() { return nullptr; }

std::optional<Heads> Application::take_dispatch_report() { return std::nullopt; }

operation::ApplyResult Application::apply_operation(automerge::Document&, operation::OperationClass,
                                                    const varo_actions::action::EncodedAction&)
{
    return operation::NotHandled{};
}

operation::ApplyResultForm Application::apply_operation_result(automerge::Document& document,
                                                               operation::OperationClass operation_class,
                                                               const varo_actions::action::EncodedAction& encoded)
{
    // Goes through the virtual apply_operation, so overriding that alone also answers this form.
    return operation::to_result_form(apply_operation(document, operation_class, encoded));
}

operation::StartResult Application::start_file_operation(automerge::Document&, operation::OperationId,
                                                         operation::OperationClass,
                                                         const varo_actions::action::EncodedAction&)
{
    return operation::NotHandled{};
}

operation::StartResult Application::start_file_operation_forward(automerge::Document& document,
                                                                 operation::OperationId id,
                                                                 operation::OperationClass operation_class,
                                                                 const varo_actions::action::EncodedAction& encoded)
{
    return start_file_operation(document, id, operation_class, encoded);
}

// Ignores cancel and reports no outcome for any id.
std::optional<operation::OperationOutcome> Application::poll_operation(operation::OperationId, bool)
{
    return std::nullopt;
}

} // namespace varo_ui::app
