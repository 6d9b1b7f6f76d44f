/*
 * Carries out one accessibility bus request (activate, focus or set text) on the node it names,
 * and returns whether it was done. A node with an automation id goes through the app's
 * activate_control, with a toggle, invoke or focus kind chosen by role. A cell without a usable id
 * falls back to a synthetic primary click at the centre of its bounds. Setting text first opens
 * the input, then sends Ctrl+A followed by the text, or Delete when the text is empty.
 */
#include "varo_ui_launch/bus_request_runner.hpp"

namespace varo_ui::launch {
namespace {

using a11y::AccessNode;
using a11y::Role;
using a11y::bus::RequestKind;

bool is_toggle(Role role) { return role == Role::switch_button || role == Role::check_box || role == Role::radio_button; }

bool is_input(Role role) { return role == Role::text_input || role == Role::search_box || role == Role::combo_box; }

// A primary click at the centre of the node's rectangle.
bool click(app::App& app, const AccessNode& node)
{
    const Rect& rect = node.bounds;
    // A non-finite or empty rectangle has no point to click, so the request fails instead of
    // clicking at a meaningless spot.
    if (!rect.is_finite() || rect.width() <= 0 || rect.height() <= 0) {
        return false;
    }
    const double scale = app.window_scale();
    // Bounds are scaled by the window scale into event coordinates: x from 10 to 30 at scale 2
    // gives a centre x of (10 + 30) / 2 × 2 = 40.
    const Point centre{(rect.x0 + rect.x1) / 2 * scale, (rect.y0 + rect.y1) / 2 * scale};
    const events::Modifiers none;
    // The pointer is moved first, then pressed and released at the same spot with a click count of
    // 1.
    app.handle_event(events::PointerMove{centre}, none);
    app.handle_event(events::PointerButtonEvent{events::PointerButton::primary, true, centre, 1}, none);
    app.handle_event(events::PointerButtonEvent{events::PointerButton::primary, false, centre, 1}, none);
    return true;
}

// Opens the input unless it already has the caret.
bool open_input(app::App& app, const AccessNode& node)
{
    // An input that already has focus is not activated again; otherwise the answer is whether
    // invoking it worked.
    return node.flags.focused || app.activate_control(node.automation_id, app::ActivationKind::invoke);
}

bool type_text(app::App& app, const std::string& text)
{
    events::Modifiers control;
    control.control = true;
    // Ctrl+A selects the current contents, so the next key replaces them rather than inserting
    // into them.
    app.handle_event(events::KeyEvent{events::Key::character("a"), {}, events::KeyState::pressed, false}, control);
    const events::Modifiers none;
    if (text.empty()) {
        // With no text to type, Delete removes the selection, which clears the field.
        app.handle_event(events::KeyEvent{events::Key::named(events::NamedKey::delete_key), {}, events::KeyState::pressed,
                                          false},
                         none);
    } else {
        app.handle_event(events::KeyEvent{events::Key::character(text), text, events::KeyState::pressed, false}, none);
    }
    // Reports success whatever the app did with the key events.
    return true;
}

} // namespace

bool run_bus_request(app::App& app, const a11y::bus::BusRequest& request)
{
    const AccessNode& node = request.node;
    const bool has_id = !node.automation_id.empty();
    switch (request.kind) {
    case RequestKind::activate:
        if (has_id) {
            // Switches, check boxes and radio buttons are toggled, every other role is invoked. A
            // failed activation is not retried with a click.
            return app.activate_control(node.automation_id,
                                        is_toggle(node.role) ? app::ActivationKind::toggle : app::ActivationKind::invoke);
        }
        return node.role == Role::cell && click(app, node);
    case RequestKind::focus:
        // Focus goes by id first. An input that refuses focus is opened instead, and a cell is
        // clicked.
        if (has_id && app.activate_control(node.automation_id, app::ActivationKind::focus)) {
            return true;
        }
        if (has_id && is_input(node.role)) {
            return open_input(app, node);
        }
        return node.role == Role::cell && click(app, node);
    case RequestKind::set_text:
        // The steps run in order and stop at the first failure, so no text is typed into an input
        // that could not be opened.
        return has_id && is_input(node.role) && open_input(app, node) && type_text(app, request.text);
    }
    // Reached only for a request kind outside the three the switch handles.
    return false;
}

} // namespace varo_ui::launch
