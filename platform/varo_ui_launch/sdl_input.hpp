#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "varo_ui/events.hpp"

// Turns SDL's input events into the platform's event records. A printable
// key becomes one key event carrying its text when SDL's text-input event
// for it arrives; with Control or Super held (when no text comes) it
// arrives at once as its lower-case character without text. Named keys
// arrive at once. Positions are multiplied by the window's pixel ratio, so
// they are in device pixels.
namespace varo_ui::launch {

struct InputEvent {
    events::Event event;
    events::Modifiers modifiers;
};

class SdlInput {
public:
    std::vector<InputEvent> translate(const SDL_Event& event, double pixel_ratio);
    const events::Modifiers& modifiers() const noexcept { return modifiers_; }

private:
    events::Modifiers modifiers_;
    bool composing_ = false;
    // The state of the last printable key going down, for the text that follows.
    events::KeyState text_state_ = events::KeyState::pressed;
    // A text SDL sends for a key already delivered as a named key (Space).
    std::string swallow_text_;
};

// The modifiers SDL's flags stand for.
events::Modifiers modifiers_from_sdl(Uint16 mod);

} // namespace varo_ui::launch
