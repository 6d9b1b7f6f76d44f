#pragma once

#include "varo_ui/events.hpp"
#include "varo_ui/geometry.hpp"
#include "varo_ui/presence.hpp"
#include "varo_ui/scene.hpp"
#include "varo_ui/text_render.hpp"
#include "varo_ui/theme.hpp"

// What every widget offers its host: input from the platform's event
// records, drawing into the scene, and the rectangle it occupies.
namespace varo_ui::widget {

// What a draw is told besides where to draw. A default value is what a
// host passes when it has nothing to say.
struct DrawState {
    // The widget holds the keyboard focus: a text widget shows its caret
    // and its selection in the accent colour.
    bool focused = true;
    // Collaborators' presence, for widgets that show who is where (the
    // command palette marks entries whose resource a peer is on).
    const presence::PresenceCtx* presence = nullptr;
};

class Widget {
public:
    virtual ~Widget() = default;

    // One input event. Positions arrive in device units and are divided by
    // `window_scale` (device units per logical unit) before they are
    // compared with the widget's rectangle. Returns whether the widget used
    // the event.
    virtual bool handle_event(const events::Event& event, const events::Modifiers& modifiers,
                              double window_scale = 1) = 0;

    // Draws the widget into `scene` within its rectangle; `transform` maps
    // logical units onto the scene. A draw also remembers what the next
    // events need from it (where the characters lie, for clicks).
    virtual void draw(scene::Scene& scene, const Transform& transform, const text_render::TextRenderer& text,
                      const theme::Theme& theme, const DrawState& state = {}) = 0;

    // The rectangle the widget occupies, in logical units.
    const Rect& rect() const noexcept { return rect_; }
    // Places the widget: its content moves with the rectangle's top-left
    // corner.
    void move_panel_rect(const Rect& rect) { rect_ = rect; }

protected:
    Widget() = default;
    Widget(const Widget&) = default;
    Widget(Widget&&) noexcept = default;
    Widget& operator=(const Widget&) = default;
    Widget& operator=(Widget&&) noexcept = default;

private:
    Rect rect_;
};

} // namespace varo_ui::widget
