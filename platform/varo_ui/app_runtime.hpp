#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "varo_actions/action.hpp"
#include "varo_actions/context.hpp"
#include "varo_actions/executor.hpp"
#include "varo_ui/app.hpp"
#include "varo_ui/operation.hpp"
#include "varo_ui/permissions.hpp"
#include "varo_ui/presence.hpp"
#include "varo_ui/scene.hpp"
#include "varo_ui/state.hpp"
#include "varo_ui/text_render.hpp"
#include "varo_ui/theme.hpp"

namespace varo_ui::app {

// How a request (a palette entry, an automation call) ended.
struct RequestOutcome {
    enum class Kind : std::uint8_t { dispatched, applied, started, finished, not_handled, failed };
    Kind kind = Kind::not_handled;
    // The error text of a failure.
    std::string message;
    // The lifecycle operation a started request runs as.
    std::optional<operation::OperationId> operation;
};

// One drawn frame: the scene and the window areas to repaint.
struct Frame {
    scene::Scene scene;
    std::vector<Rect> damage;
};

// The running application as the platform holds it: the application
// object, the live document, the action registry and everything a frame
// needs. The launcher drives it from the window's event loop; it has no
// window of its own, so tests drive it directly.
class App {
public:
    App(std::string app_id, automerge::Document live);

    const std::string& app_id() const noexcept { return app_id_; }
    varo_actions::action::ActionRegistry& action_registry_mut() noexcept { return registry_; }
    const varo_actions::action::ActionRegistry& action_registry() const noexcept { return registry_; }
    state::State& state() noexcept { return state_; }
    automerge::Document& document() noexcept { return state_.document; }

    // The application object; none until installed.
    void install(std::unique_ptr<Application> application);
    Application* application() noexcept { return application_.get(); }

    void set_theme(theme::Theme theme);
    const theme::Theme& theme() const noexcept { return theme_; }
    void set_text_renderer(text_render::TextRenderer renderer) { text_ = std::move(renderer); }
    const text_render::TextRenderer& text_renderer() const noexcept { return text_; }
    void set_presence(presence::PresenceCtx presence);
    const presence::PresenceCtx& presence() const noexcept { return presence_; }
    void set_permissions(permissions::PermissionContext permissions) { permissions_ = permissions; }
    const permissions::PermissionContext& permissions() const noexcept { return permissions_; }
    void set_reduced_motion(bool on);
    bool reduced_motion() const noexcept { return reduced_motion_; }
    void set_ui_scale(float scale);
    float ui_scale() const noexcept { return ui_scale_; }
    // The window's size in logical units and its device scale; a change
    // asks for a full redraw.
    void set_window(Size logical, double scale);
    Size logical_size() const noexcept { return logical_size_; }
    double window_scale() const noexcept { return window_scale_; }
    // Operations of class View applied once, after the first update.
    void set_startup_operations(std::vector<varo_actions::action::EncodedAction> operations);

    // Hands one event to the application, then runs a request it left.
    bool handle_event(const events::Event& event, const events::Modifiers& modifiers);
    // The update before each frame: the application's poll, the startup
    // operations after the first one, and a poll of every running
    // lifecycle operation.
    void update();
    // The window is closing: the application's last step before it goes.
    void close();
    // Whether a frame should be drawn now.
    bool frame_wanted() const;
    // Whether the application animates (frames at a short interval).
    bool animating() const;
    // The next frame repaints the whole window (exposed, resized).
    void request_full_redraw() { full_redraw_ = true; }
    // Lays out and draws one frame, collects what to repaint and clears the
    // application's redraw flags.
    Frame draw_frame();

    // Automation presses the control `control_id`: the application handles
    // it when it knows the id; otherwise an invoke runs the resource action
    // of the application's control-action binding with that id (a row of an
    // open command palette, say) as a request from "automation". False when
    // neither applies.
    bool activate_control(std::string_view control_id, ActivationKind kind);

    // Runs the action `verb` of a resource: an action is dispatched to the
    // document through the registry, an operation is applied or started
    // under the lifecycle as its spec says.
    RequestOutcome run_request(const PendingRequest& request);
    varo_actions::Result<varo_actions::executor::DispatchReport>
    dispatch(const varo_actions::action::EncodedAction& encoded,
             const std::optional<varo_actions::context::ActionContext>& context);
    // Starts a lifecycle operation under a fresh id; the update polls it
    // until it ends.
    operation::StartResult start_operation(operation::OperationClass operation_class,
                                           const varo_actions::action::EncodedAction& encoded,
                                           operation::OperationId& id);
    // Asks the application to cancel the operation and records its outcome.
    void cancel_operation(operation::OperationId id);
    const std::vector<operation::OperationId>& running_operations() const noexcept { return running_; }
    // Outcomes of ended lifecycle operations, oldest first (the last 64).
    const std::vector<operation::OperationOutcome>& finished_operations() const noexcept { return finished_; }
    // How the last requests ended, oldest first (the last 64).
    const std::vector<RequestOutcome>& request_outcomes() const noexcept { return request_outcomes_; }
    varo_actions::executor::LocalTransport& transport() noexcept { return transport_; }

private:
    void poll_operations();
    void record(RequestOutcome outcome);
    void record(operation::OperationOutcome outcome);
    void run_pending_request();

    std::string app_id_;
    varo_actions::action::ActionRegistry registry_;
    state::State state_;
    std::unique_ptr<Application> application_;
    theme::Theme theme_ = theme::Theme::dark();
    text_render::TextRenderer text_ = text_render::TextRenderer::fixed_width();
    presence::PresenceCtx presence_;
    permissions::PermissionContext permissions_ = permissions::PermissionContext::permissive();
    bool reduced_motion_ = false;
    float ui_scale_ = 1;
    Size logical_size_{1280, 800};
    double window_scale_ = 1;
    bool full_redraw_ = true;
    // How many commands the last frame's scene held: the next one is made
    // with room for as many and a little more.
    std::size_t last_frame_commands_ = 0;
    bool first_update_done_ = false;
    std::vector<varo_actions::action::EncodedAction> startup_operations_;
    varo_actions::executor::LocalTransport transport_;
    std::uint64_t next_operation_ = 1;
    std::vector<operation::OperationId> running_;
    std::vector<operation::OperationOutcome> finished_;
    std::vector<RequestOutcome> request_outcomes_;
};

} // namespace varo_ui::app
