#pragma once

#include "varo_ui/app.hpp"
#include "varo_ui/geometry.hpp"
#include "varo_ui/presence.hpp"
#include "varo_ui/scene.hpp"
#include "varo_ui/text_render.hpp"
#include "varo_ui/theme.hpp"

// One frame of an application, the same for the window and for
// screenshots: view tree, layout over the window, the application's own
// layout pass, then its draw with presence.
namespace varo_ui::frame {

struct FrameInputs {
    // The window's size in logical units.
    Size logical_size;
    float ui_scale = 1;
    const theme::Theme& theme;
    const text_render::TextRenderer& text;
    const presence::PresenceCtx& presence;
    Transform transform;
};

// Lays the application out (a fresh tree whose root fills the window) and
// draws it into `scene`.
void compose(app::Application& application, const FrameInputs& inputs, scene::Scene& scene);

} // namespace varo_ui::frame
