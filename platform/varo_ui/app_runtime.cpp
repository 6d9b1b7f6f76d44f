/*
 * Holds one installed application together with its live document, action registry, theme, text
 * renderer, presence and window metrics, and drives it from outside. Events, automation presses
 * and each update hand work to the application and then run the requests it leaves. Each request
 * resolves a resource, finds its action by verb and either dispatches the built action through the
 * registry, applies it as an operation or starts it as a lifecycle operation. Started operations
 * are kept in a running list that each update polls until they end. Drawing composes a scene,
 * collects damage and clears the redraw flags. Outcomes of requests and ended operations are kept
 * as bounded histories.
 */
#include "varo_ui/app_runtime.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "varo_ui/frame.hpp"
#include "varo_ui/overloaded.hpp"

namespace varo_ui::app {
namespace {

namespace resource = varo_actions::resource;

// Size bound of each outcome history kept by record().
constexpr std::size_t kept_records = 64;

// Appends while holding at most kept_records entries: at 64 the oldest (front) is dropped first,
// so the 65th record leaves entries 2 to 65.
template <class T>
void keep_last(std::vector<T>& records, T record)
{
    if (records.size() >= kept_records) {
        records.erase(records.begin());
    }
    records.push_back(std::move(record));
}

// The resource with this id in the trees, found without recursion.
std::optional<resource::Resource> find_resource(const std::vector<resource::Resource>& roots, std::string_view id)
{
    // An explicit stack replaces recursion. Roots and children are pushed in reverse so they pop
    // in their listed order, giving a depth-first preorder where the first node with a matching id
    // wins.
    std::vector<const resource::Resource*> pending;
    for (auto root = roots.rbegin(); root != roots.rend(); ++root) {
        pending.push_back(&*root);
    }
    while (!pending.empty()) {
        const resource::Resource* node = pending.back();
        pending.pop_back();
        if (node->id == id) {
            // Returns a copy, so the caller keeps nothing pointing into the list.
            return *node;
        }
        for (auto child = node->children.rbegin(); child != node->children.rend(); ++child) {
            pending.push_back(&*child);
        }
    }
    return std::nullopt;
}

RequestOutcome failed(std::string message)
{
    return RequestOutcome{RequestOutcome::Kind::failed, std::move(message), std::nullopt};
}

} // namespace

// The window defaults to 1280 by 800 at scale 1 until set_window is called.
App::App(std::string app_id, automerge::Document live) : app_id_(std::move(app_id)), state_(std::move(live)) {}

void App::install(std::unique_ptr<Application> application)
{
    application_ = std::move(application);
    // A newly installed application inherits the current reduced-motion setting, since
    // set_reduced_motion only forwards to an application already present.
    if (application_) {
        application_->set_reduced_motion(reduced_motion_);
    }
    full_redraw_ = true;
}

void App::set_theme(theme::Theme theme)
{
    theme_ = std::move(theme);
    full_redraw_ = true;
}

void App::set_presence(presence::PresenceCtx presence)
{
    presence_ = std::move(presence);
    full_redraw_ = true;
}

void App::set_reduced_motion(bool on)
{
    reduced_motion_ = on;
    if (application_) {
        application_->set_reduced_motion(on);
    }
}

void App::set_ui_scale(float scale)
{
    // Non-finite scales fall back to 1, others are clamped: 6 becomes 4 and 0.2 becomes 0.5.
    ui_scale_ = std::isfinite(scale) ? std::clamp(scale, 0.5f, 4.0f) : 1.0f;
    full_redraw_ = true;
}

void App::set_window(Size logical, double scale)
{
    // A non-finite, zero or negative scale is treated as 1, and a full redraw is asked for only
    // when size or scale really changed.
    const double clean_scale = std::isfinite(scale) && scale > 0 ? scale : 1.0;
    if (logical != logical_size_ || clean_scale != window_scale_) {
        logical_size_ = logical;
        window_scale_ = clean_scale;
        full_redraw_ = true;
    }
}

void App::set_startup_operations(std::vector<varo_actions::action::EncodedAction> operations)
{
    startup_operations_ = std::move(operations);
}

bool App::handle_event(const events::Event& event, const events::Modifiers& modifiers)
{
    if (!application_) {
        return false;
    }
    const bool handled = application_->handle_event(state_.document, event, modifiers, window_scale_);
    // Requests the event left run before returning, so the caller sees their effects and recorded
    // outcomes at once.
    run_pending_request();
    return handled;
}

bool App::activate_control(std::string_view control_id, ActivationKind kind)
{
    if (!application_) {
        return false;
    }
    if (application_->activate_control(state_.document, control_id, kind)) {
        run_pending_request();
        return true;
    }
    // The binding fallback applies only to invoke activations. Any other kind the application
    // declined is reported as unhandled.
    if (kind != ActivationKind::invoke) {
        return false;
    }
    for (const ControlActionBinding& binding : application_->control_action_bindings()) {
        if (binding.control_id == control_id) {
            // The first binding with this control id is used, and its outcome is recorded whether
            // the request succeeded or failed.
            record(run_request(PendingRequest{binding.resource_id, binding.verb, {}, "automation"}));
            return true;
        }
    }
    return false;
}

void App::update()
{
    if (!application_) {
        return;
    }
    // The application polls before the startup operations, so they apply to a document already
    // brought up to date.
    application_->poll(state_.document);
    if (!first_update_done_) {
        first_update_done_ = true;
        for (const auto& encoded : startup_operations_) {
            // Startup operations are applied as class view, and their results are not checked.
            // Clearing the list afterwards keeps them from running again.
            application_->apply_operation(state_.document, operation::OperationClass::view, encoded);
        }
        startup_operations_.clear();
    }
    run_pending_request();
    // Requests run before the poll, so an operation one of them started is polled in the same
    // update.
    poll_operations();
}

void App::close()
{
    if (application_) {
        application_->before_exit(state_.document);
    }
}

bool App::frame_wanted() const
{
    if (full_redraw_) {
        return true;
    }
    // Without a forced redraw a frame is wanted only when the application asks for one or is
    // animating.
    return application_ && (application_->needs_redraw() || animating());
}

bool App::animating() const
{
    // Reduced motion suppresses animation frames regardless of what the application asks.
    return application_ && !reduced_motion_ && application_->needs_animation_frame();
}

Frame App::draw_frame()
{
    Frame frame;
    if (!application_) {
        full_redraw_ = false;
        return frame;
    }
    const frame::FrameInputs inputs{logical_size_, ui_scale_, theme_, text_, presence_, Transform{}};
    // Capacity is the last frame's command count plus one eighth: after an 800-command frame the
    // next reserves 900.
    frame.scene.reserve(last_frame_commands_ + last_frame_commands_ / 8);
    frame::compose(*application_, inputs, frame.scene);
    last_frame_commands_ = frame.scene.size();
    application_->collect_damage_rects(frame.damage);
    if (full_redraw_ || animating()) {
        // A forced redraw or an animation replaces the collected damage with one rectangle
        // covering the whole logical window.
        frame.damage.assign(1, Rect{0, 0, logical_size_.width, logical_size_.height});
    }
    // Damage is collected before the flags are cleared, so none reported for this frame is lost.
    application_->clear_redraw_flags();
    full_redraw_ = false;
    return frame;
}

void App::run_pending_request()
{
    if (!application_) {
        return;
    }
    // A request may leave another; a bounded number run per call.
    for (int round = 0; round < 8; ++round) {
        std::optional<PendingRequest> request = application_->take_pending_request();
        if (!request) {
            return;
        }
        // At most 8 requests run per call. Any request taken later waits for the next call.
        record(run_request(*request));
    }
}

RequestOutcome App::run_request(const PendingRequest& request)
{
    if (!application_) {
        return failed("no application is running");
    }
    std::optional<resource::Resource> found = application_->resolve_resource(state_.document, request.resource_id);
    if (!found) {
        // When the application cannot resolve the id directly, its listed resource trees are
        // searched.
        found = find_resource(application_->list_resources(state_.document), request.resource_id);
    }
    if (!found) {
        return failed("unknown resource: " + request.resource_id);
    }
    // The first action whose verb matches is used.
    const auto spec = std::find_if(found->actions.begin(), found->actions.end(),
                                   [&](const resource::ActionSpec& candidate) { return candidate.verb == request.verb; });
    if (spec == found->actions.end()) {
        return failed("the resource " + request.resource_id + " has no action " + request.verb);
    }
    varo_actions::resource::HandlerResult built = spec->invoke(request.args);
    if (!built.ok()) {
        return failed(built.error().display_text());
    }
    const varo_actions::action::EncodedAction& encoded = built.value();

    if (spec->operation_type) {
        // The operation kind is capped at 2 before the cast, so any larger kind becomes the class
        // with value 2.
        const auto operation_class = static_cast<operation::OperationClass>(
            std::min<std::uint8_t>(spec->operation_type->operation_kind, 2));
        if (spec->execution_mode == resource::Execution::lifecycle) {
            operation::OperationId id;
            const operation::StartResult started = start_operation(operation_class, encoded, id);
            // Every start result maps to an outcome. NotHandled yields the default not_handled
            // outcome, and both running and finished carry the id that was assigned.
            return std::visit(
                Overloaded{
                    [&](const operation::Running&) {
                        return RequestOutcome{RequestOutcome::Kind::started, {}, id};
                    },
                    [&](const operation::NotHandled&) { return RequestOutcome{}; },
                    [&](const operation::Refused& refused) { return failed(refused.message); },
                    [&](const operation::Finished&) {
                        return RequestOutcome{RequestOutcome::Kind::finished, {}, id};
                    },
                },
                started);
        }
        const operation::ApplyResult applied =
            application_->apply_operation(state_.document, operation_class, encoded);
        // Applied operations carry no operation id, since nothing is left to poll.
        return std::visit(Overloaded{
                              [](const operation::Handled&) { return RequestOutcome{RequestOutcome::Kind::applied, {}, std::nullopt}; },
                              [](const operation::NotHandled&) { return RequestOutcome{}; },
                              [](const operation::OperationError& error) { return failed(error.message); },
                          },
                          applied);
    }

    // Actions without an operation type go through the registry, with a context naming the
    // application, the action label, the resource and the request's origin.
    varo_actions::context::ActionContext context;
    context.application_id = app_id_;
    context.label = spec->label;
    context.resource_kind = found->kind;
    context.resource_id = found->id;
    context.resource_label = found->label;
    context.origin = request.origin;
    const auto dispatched = dispatch(encoded, context);
    if (!dispatched.ok()) {
        return failed(dispatched.error().display_text());
    }
    return RequestOutcome{RequestOutcome::Kind::dispatched, {}, std::nullopt};
}

varo_actions::Result<varo_actions::executor::DispatchReport>
App::dispatch(const varo_actions::action::EncodedAction& encoded,
              const std::optional<varo_actions::context::ActionContext>& context)
{
    auto result = varo_actions::executor::dispatch_encoded(registry_, state_.document, encoded, transport_, {},
                                                           context);
    // A successful dispatch forces a full redraw. A failed one leaves the flag as it was.
    full_redraw_ = full_redraw_ || result.ok();
    return result;
}

operation::StartResult App::start_operation(operation::OperationClass operation_class,
                                            const varo_actions::action::EncodedAction& encoded,
                                            operation::OperationId& id)
{
    // The id is written before the null check, so the out parameter always holds a fresh id and
    // the counter advances even when nothing starts. Ids are {0, n}, with n counting up from 1.
    id = operation::OperationId{0, next_operation_++};
    if (!application_) {
        return operation::NotHandled{};
    }
    operation::StartResult started =
        application_->start_file_operation(state_.document, id, operation_class, encoded);
    if (std::holds_alternative<operation::Running>(started)) {
        // Only running operations are tracked for polling. Finished, refused and unhandled starts
        // are never polled.
        running_.push_back(id);
    }
    return started;
}

void App::cancel_operation(operation::OperationId id)
{
    const auto running = std::find(running_.begin(), running_.end(), id);
    if (!application_ || running == running_.end()) {
        return;
    }
    // Passing true is what separates this call from the ordinary poll in poll_operations. When no
    // outcome comes back the id stays in the running list and later updates keep polling it.
    std::optional<operation::OperationOutcome> outcome = application_->poll_operation(id, true);
    if (outcome) {
        running_.erase(running);
        record(std::move(*outcome));
    }
}

void App::poll_operations()
{
    // The index advances only when nothing was removed, because erasing shifts the next id into
    // slot i.
    for (std::size_t i = 0; i < running_.size();) {
        std::optional<operation::OperationOutcome> outcome = application_->poll_operation(running_[i], false);
        if (outcome) {
            running_.erase(running_.begin() + static_cast<std::ptrdiff_t>(i));
            record(std::move(*outcome));
            // An ended operation forces a full redraw so its result shows.
            full_redraw_ = true;
        } else {
            ++i;
        }
    }
}

void App::record(RequestOutcome outcome) { keep_last(request_outcomes_, std::move(outcome)); }

void App::record(operation::OperationOutcome outcome) { keep_last(finished_, std::move(outcome)); }

} // namespace varo_ui::app
