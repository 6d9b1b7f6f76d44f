#pragma once

#include <string>
#include <vector>

#include "varo_ui/events.hpp"
#include "varo_ui_widgets/widget.hpp"

// Event records as the launcher makes them, for driving widgets in tests.
namespace widget_test {

using namespace varo_ui::events;

inline Event typed(std::string text) { return KeyEvent{Key::character(text), text, KeyState::pressed, false}; }
inline Event key(NamedKey name) { return KeyEvent{Key::named(name), {}, KeyState::pressed, false}; }
inline Event released(NamedKey name) { return KeyEvent{Key::named(name), {}, KeyState::released, false}; }
// A letter pressed with the shortcut modifier: no text comes with it.
inline Event chord(char letter) { return KeyEvent{Key::character(std::string(1, letter)), {}, KeyState::pressed, false}; }
inline Event press(double x, double y, std::uint8_t clicks = 1)
{
    return PointerButtonEvent{PointerButton::primary, true, {x, y}, clicks};
}
inline Event release(double x, double y) { return PointerButtonEvent{PointerButton::primary, false, {x, y}, 1}; }

inline const Modifiers none{};
inline const Modifiers shift{true, false, false, false};
inline const Modifiers control{false, true, false, false};
inline const Modifiers control_shift{true, true, false, false};

// Types each character of `text` as its own key press.
inline void type_text(varo_ui::widget::Widget& widget, const std::string& text)
{
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = at + 1;
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
            ++end;
        }
        widget.handle_event(typed(text.substr(at, end - at)), none);
        at = end;
    }
}

} // namespace widget_test
