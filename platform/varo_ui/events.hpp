#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "varo_ui/geometry.hpp"

// Input events as the platform hands them to the application. Positions
// are in device units (logical units times the window's scale).
namespace varo_ui::events {

struct Modifiers {
    bool shift = false;
    bool control = false;
    bool alt = false;
    bool super = false;

    // Control or Super: the shortcut modifier.
    bool shortcut() const { return control || super; }
    bool any() const { return shift || control || alt || super; }

    bool operator==(const Modifiers&) const = default;
};

enum class NamedKey : std::uint8_t {
    enter,
    tab,
    space,
    backspace,
    delete_key,
    escape,
    arrow_left,
    arrow_right,
    arrow_up,
    arrow_down,
    home,
    end,
    page_up,
    page_down,
    insert,
    f1,
    f2,
    f3,
    f4,
    f5,
    f6,
    f7,
    f8,
    f9,
    f10,
    f11,
    f12,
    shift,
    control,
    alt,
    super,
    caps_lock,
    context_menu,
};

// The key's name as the event logs write it: "Enter", "ArrowLeft", "F2"...
std::string_view key_name(NamedKey key);
// The key with that name; absent for any other text.
std::optional<NamedKey> named_key_from_name(std::string_view name);

// A named key, or a character key with the character it stands for. With
// Control or Super held a letter key arrives as its lower-case letter.
struct Key {
    std::variant<NamedKey, std::string> value;

    static Key named(NamedKey key) { return Key{key}; }
    static Key character(std::string text) { return Key{std::move(text)}; }

    const NamedKey* named_key() const { return std::get_if<NamedKey>(&value); }
    const std::string* character() const { return std::get_if<std::string>(&value); }
    bool is(NamedKey key) const { return named_key() != nullptr && *named_key() == key; }

    bool operator==(const Key&) const = default;
};

// Pressed (state code 0), held down and repeating (1), released (2).
enum class KeyState : std::uint8_t { pressed = 0, repeated = 1, released = 2 };

// One key going down, repeating or coming up. `text` is what the key
// types (empty for most named keys, for releases and for shortcut
// combinations). `composing` marks keys that an input method is consuming
// for a composition: editors ignore them.
struct KeyEvent {
    Key key;
    std::string text;
    KeyState state = KeyState::pressed;
    bool composing = false;

    std::uint8_t state_code() const { return static_cast<std::uint8_t>(state); }

    bool operator==(const KeyEvent&) const = default;
};

// An input method's composition (pre-edit) text, shown by text widgets
// until it ends. The composed result arrives as an ordinary KeyEvent
// carrying the text.
enum class CompositionPhase : std::uint8_t { start, update, end };

struct CompositionEvent {
    CompositionPhase phase = CompositionPhase::update;
    std::string text;
    // Caret position within `text`, as a byte offset.
    std::size_t cursor = 0;

    bool operator==(const CompositionEvent&) const = default;
};

struct PointerMove {
    Point position;

    bool operator==(const PointerMove&) const = default;
};

enum class PointerButton : std::uint8_t { primary = 0, secondary = 1, middle = 2, back = 3, forward = 4 };

// A button going down or up. `click_count` counts quick presses at one
// place (2 for the second press of a double click); it is 1 for releases.
struct PointerButtonEvent {
    PointerButton button = PointerButton::primary;
    bool pressed = true;
    Point position;
    std::uint8_t click_count = 1;

    bool operator==(const PointerButtonEvent&) const = default;
};

// Scroll amounts: positive y scrolls towards the top of the content (the
// wheel turned away from the user), positive x towards its left.
struct PixelDelta {
    double dx = 0;
    double dy = 0;
    bool operator==(const PixelDelta&) const = default;
};
struct LineDelta {
    float dx = 0;
    float dy = 0;
    bool operator==(const LineDelta&) const = default;
};

struct WheelEvent {
    std::variant<PixelDelta, LineDelta> delta;
    Point position;

    bool operator==(const WheelEvent&) const = default;
};

struct PointerLeave {
    bool operator==(const PointerLeave&) const = default;
};

struct FocusChange {
    bool focused = true;
    bool operator==(const FocusChange&) const = default;
};

// The window's size in logical units and its scale changed.
struct WindowResize {
    Size logical;
    double scale = 1;
    bool operator==(const WindowResize&) const = default;
};

using Event = std::variant<KeyEvent, CompositionEvent, PointerMove, PointerButtonEvent, WheelEvent, PointerLeave,
                           FocusChange, WindowResize>;

// One line describing the event and the modifiers, for logs and tests:
// "key pressed char "a" text "a" mods ctrl", "wheel lines 0.00 1.00 at 10.00 20.00".
std::string describe(const Event& event, const Modifiers& modifiers);

} // namespace varo_ui::events
