#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "automerge/document.hpp"
#include "varo_actions/encoded_action.hpp"
#include "varo_actions/params.hpp"
#include "varo_actions/resource.hpp"
#include "varo_ui/a11y.hpp"
#include "varo_ui/events.hpp"
#include "varo_ui/geometry.hpp"
#include "varo_ui/layout.hpp"
#include "varo_ui/operation.hpp"
#include "varo_ui/presence.hpp"
#include "varo_ui/scene.hpp"
#include "varo_ui/text_render.hpp"
#include "varo_ui/theme.hpp"
#include "varo_ui/value.hpp"

namespace varo_ui::search::provider {
class SearchProvider;
}

// The application interface: what the platform calls on the application it
// runs, one call at a time on the platform's thread. Every operation has a
// default that does nothing (or answers "nothing", "not handled", "false");
// an application overrides what it serves. Calls that read or change the
// workbook receive the live document.
namespace varo_ui::app {

using Heads = std::vector<automerge::ChangeHash>;

// What the platform hands the view-tree pass besides the tree: the UI
// scale (the user's interface zoom, 1 by default) and the node that holds
// the application's view.
struct ViewState {
    float ui_scale = 1;
    std::optional<layout::NodeId> app_view;

    // Makes `node` the node the application's view is laid out in.
    void register_app_view(layout::NodeId node) { app_view = node; }
};

// Everything a draw needs. Shapes and texts go into `scene` through
// `transform` (the view transform: logical units onto the scene);
// `presence` is set when the draw comes through draw_with_presence.
struct DrawContext {
    scene::Scene& scene;
    Transform transform;
    const text_render::TextRenderer& text;
    const theme::Theme& theme;
    const presence::PresenceCtx* presence = nullptr;
};

// How automation activates a control.
enum class ActivationKind : std::uint8_t { invoke = 0, toggle = 1, focus = 2, expand = 3, collapse = 4 };

// A request left by a widget (the command palette's chosen entry): run the
// action `verb` of the resource `resource_id` with these arguments.
struct PendingRequest {
    std::string resource_id;
    std::string verb;
    varo_actions::params::ActionArgs args;
    // Where it came from ("palette", "automation", ...).
    std::string origin;

    bool operator==(const PendingRequest& other) const
    {
        return resource_id == other.resource_id && verb == other.verb && args.values() == other.args.values()
            && origin == other.origin;
    }
};

// A control that runs a resource's action when activated by its id.
struct ControlActionBinding {
    std::string control_id;
    std::string resource_id;
    std::string verb;

    bool operator==(const ControlActionBinding&) const = default;
};

// One page of the resource listing; `next_cursor` asks for the next page.
struct ResourcePage {
    std::vector<varo_actions::resource::Resource> resources;
    std::optional<std::string> next_cursor;
};

class Application {
public:
    virtual ~Application() = default;

    // ----------------------------------------------------------- frames
    // The per-frame update, called before every frame and on every idle
    // wake-up.
    virtual void poll(automerge::Document& document);
    // Called once when the window closes, after the last update and before
    // the application is destroyed: the place to write what must outlive
    // the process. The default does nothing.
    virtual void before_exit(automerge::Document& document);
    // Adds the application's nodes to the tree and returns its root; the
    // default adds one leaf filling its parent and registers it.
    virtual layout::NodeId build_view_tree(layout::LayoutTree& tree, ViewState& state);
    // The root's computed place; `origin` is where the parent's top-left
    // corner lies in the window.
    virtual void apply_layout(const layout::Layout& layout, Point origin);
    virtual void draw(DrawContext& context);
    // The draw with collaborators' presence; the default sets the presence
    // on the context and draws.
    virtual void draw_with_presence(DrawContext& context, const presence::PresenceCtx& presence);
    virtual bool needs_redraw() const;
    virtual bool needs_animation_frame() const;
    virtual void clear_redraw_flags();
    // Appends the window areas to repaint.
    virtual void collect_damage_rects(std::vector<Rect>& damage) const;
    virtual Rect content_rect() const;
    virtual void set_reduced_motion(bool on);

    // ----------------------------------------------------------- input
    // One input event with the modifiers held and the window's scale
    // (device units per logical unit); returns whether it was handled.
    virtual bool handle_event(automerge::Document& document, const events::Event& event,
                              const events::Modifiers& modifiers, double window_scale);
    // A request a widget left (the palette's chosen entry), taken once.
    virtual std::optional<PendingRequest> take_pending_request();
    virtual std::vector<ControlActionBinding> control_action_bindings() const;
    virtual bool pending_flag() const;
    virtual void clear_pending_flag();

    // ----------------------------------------------------------- accessibility and automation
    virtual a11y::AccessNode build_access_tree() const;
    virtual bool activate_control(automerge::Document& document, std::string_view control_id,
                                  ActivationKind kind);

    // ----------------------------------------------------------- identity and components
    virtual std::string type_name() const;
    // Components the defaults below consult; none by default.
    virtual std::vector<Application*> child_components() const;
    virtual std::vector<std::string> operation_kinds() const;
    // The application's kinds and those of its components.
    virtual std::set<std::string> all_operation_kinds();

    // ----------------------------------------------------------- resources and search
    virtual std::optional<value::Value> active_sheet_resource() const;
    virtual std::vector<varo_actions::resource::Resource> list_resources(automerge::Document& document);
    virtual ResourcePage list_resources_page(const std::optional<std::string>& cursor, std::size_t limit);
    virtual std::optional<varo_actions::resource::Resource> resolve_resource(automerge::Document& document,
                                                                             std::string_view resource_id);
    virtual std::shared_ptr<search::provider::SearchProvider> search_provider();
    // The heads from before the dispatches since the last call, taken once.
    virtual std::optional<Heads> take_dispatch_report();

    // ----------------------------------------------------------- operations
    virtual operation::ApplyResult apply_operation(automerge::Document& document,
                                                   operation::OperationClass operation_class,
                                                   const varo_actions::action::EncodedAction& encoded);
    // apply_operation's answer in the second form.
    virtual operation::ApplyResultForm apply_operation_result(automerge::Document& document,
                                                              operation::OperationClass operation_class,
                                                              const varo_actions::action::EncodedAction& encoded);
    virtual operation::StartResult start_file_operation(automerge::Document& document, operation::OperationId id,
                                                        operation::OperationClass operation_class,
                                                        const varo_actions::action::EncodedAction& encoded);
    // Forwards to start_file_operation.
    virtual operation::StartResult start_file_operation_forward(automerge::Document& document,
                                                                operation::OperationId id,
                                                                operation::OperationClass operation_class,
                                                                const varo_actions::action::EncodedAction& encoded);
    virtual std::optional<operation::OperationOutcome> poll_operation(operation::OperationId id, bool cancel);
};

} // namespace varo_ui::app
