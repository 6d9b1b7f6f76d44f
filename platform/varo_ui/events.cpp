/*
 * Names keys for logs and turns each input event, with its modifiers, into one line of text. A
 * fixed table maps every named key to its log name, and both key_name and named_key_from_name scan
 * it linearly. The describe function visits the event variant, writing its kind, its fields in a
 * fixed order and any points with two decimals, then appends the held modifiers.
 */
#include "varo_ui/events.hpp"

#include <array>
#include <string>

#include "varo_ui/overloaded.hpp"
#include "varo_ui/quoted_text.hpp"
#include "varo_ui/scene.hpp"

namespace varo_ui::events {
namespace {

// One entry per NamedKey value. The size, 33, must match the enum, and names must stay unique so
// named_key_from_name round-trips with key_name.
constexpr std::array<std::pair<NamedKey, std::string_view>, 33> key_names = {{
    {NamedKey::enter, "Enter"},
    {NamedKey::tab, "Tab"},
    {NamedKey::space, "Space"},
    {NamedKey::backspace, "Backspace"},
    {NamedKey::delete_key, "Delete"},
    {NamedKey::escape, "Escape"},
    {NamedKey::arrow_left, "ArrowLeft"},
    {NamedKey::arrow_right, "ArrowRight"},
    {NamedKey::arrow_up, "ArrowUp"},
    {NamedKey::arrow_down, "ArrowDown"},
    {NamedKey::home, "Home"},
    {NamedKey::end, "End"},
    {NamedKey::page_up, "PageUp"},
    {NamedKey::page_down, "PageDown"},
    {NamedKey::insert, "Insert"},
    {NamedKey::f1, "F1"},
    {NamedKey::f2, "F2"},
    {NamedKey::f3, "F3"},
    {NamedKey::f4, "F4"},
    {NamedKey::f5, "F5"},
    {NamedKey::f6, "F6"},
    {NamedKey::f7, "F7"},
    {NamedKey::f8, "F8"},
    {NamedKey::f9, "F9"},
    {NamedKey::f10, "F10"},
    {NamedKey::f11, "F11"},
    {NamedKey::f12, "F12"},
    {NamedKey::shift, "Shift"},
    {NamedKey::control, "Control"},
    {NamedKey::alt, "Alt"},
    {NamedKey::super, "Super"},
    {NamedKey::caps_lock, "CapsLock"},
    {NamedKey::context_menu, "ContextMenu"},
}};

// Both coordinates are written with two decimals and separated by a space: (10, 20.5) becomes
// "10.00 20.50".
void put_point(std::string& out, Point p)
{
    out += scene::format_2dp(p.x);
    out += ' ';
    out += scene::format_2dp(p.y);
}

std::string_view state_name(KeyState state)
{
    switch (state) {
    case KeyState::pressed:
        return "pressed";
    case KeyState::repeated:
        return "repeated";
    case KeyState::released:
        return "released";
    }
    // Reached only for a value outside the enum, which still yields printable text.
    return "?";
}

std::string_view phase_name(CompositionPhase phase)
{
    switch (phase) {
    case CompositionPhase::start:
        return "start";
    case CompositionPhase::update:
        return "update";
    case CompositionPhase::end:
        return "end";
    }
    return "?";
}

std::string_view button_name(PointerButton button)
{
    switch (button) {
    case PointerButton::primary:
        return "primary";
    case PointerButton::secondary:
        return "secondary";
    case PointerButton::middle:
        return "middle";
    case PointerButton::back:
        return "back";
    case PointerButton::forward:
        return "forward";
    }
    return "?";
}

// Writes nothing when no modifier is held. Otherwise writes " mods" followed by the held ones,
// always in the order shift, ctrl, alt, super.
void put_modifiers(std::string& out, const Modifiers& modifiers)
{
    if (!modifiers.any()) {
        return;
    }
    out += " mods";
    if (modifiers.shift) {
        out += " shift";
    }
    if (modifiers.control) {
        out += " ctrl";
    }
    if (modifiers.alt) {
        out += " alt";
    }
    if (modifiers.super) {
        out += " super";
    }
}

} // namespace

std::string_view key_name(NamedKey key)
{
    for (const auto& [value, name] : key_names) {
        if (value == key) {
            return name;
        }
    }
    // Values missing from the table are written as "?" instead of failing.
    return "?";
}

std::optional<NamedKey> named_key_from_name(std::string_view name)
{
    for (const auto& [value, text] : key_names) {
        if (text == name) {
            return value;
        }
    }
    // Matching is exact and case-sensitive: "enter" finds nothing, while "Enter" finds the Enter
    // key.
    return std::nullopt;
}

std::string describe(const Event& event, const Modifiers& modifiers)
{
    std::string out;
    std::visit(Overloaded{
                   [&](const KeyEvent& key) {
                       out += "key ";
                       out += state_name(key.state);
                       if (const NamedKey* named = key.key.named_key()) {
                           out += " named ";
                           out += key_name(*named);
                       } else {
                           out += " char ";
                           // A key that is not named holds the character alternative, so
                           // dereferencing character() here never sees null.
                           append_quoted(out, *key.key.character());
                       }
                       // Text is written only when the key typed something, which leaves it out
                       // for releases and shortcut combinations.
                       if (!key.text.empty()) {
                           out += " text ";
                           append_quoted(out, key.text);
                       }
                       if (key.composing) {
                           out += " composing";
                       }
                   },
                   [&](const CompositionEvent& composition) {
                       out += "composition ";
                       out += phase_name(composition.phase);
                       out += ' ';
                       append_quoted(out, composition.text);
                       out += " cursor ";
                       out += std::to_string(composition.cursor);
                   },
                   [&](const PointerMove& move) {
                       out += "move ";
                       put_point(out, move.position);
                   },
                   [&](const PointerButtonEvent& button) {
                       out += "button ";
                       out += button_name(button.button);
                       out += button.pressed ? " down" : " up";
                       out += " clicks ";
                       out += std::to_string(button.click_count);
                       out += " at ";
                       put_point(out, button.position);
                   },
                   [&](const WheelEvent& wheel) {
                       out += "wheel ";
                       if (const auto* lines = std::get_if<LineDelta>(&wheel.delta)) {
                           out += "lines ";
                           put_point(out, {lines->dx, lines->dy});
                       } else {
                           const auto& pixels = std::get<PixelDelta>(wheel.delta);
                           out += "pixels ";
                           put_point(out, {pixels.dx, pixels.dy});
                       }
                       out += " at ";
                       put_point(out, wheel.position);
                   },
                   [&](const PointerLeave&) { out += "leave"; },
                   [&](const FocusChange& focus) { out += focus.focused ? "focus in" : "focus out"; },
                   [&](const WindowResize& resize) {
                       out += "resize ";
                       // Width and height reuse the point format: a 1280 by 800 window at scale 2
                       // gives "resize 1280.00 800.00 scale 2.00".
                       put_point(out, {resize.logical.width, resize.logical.height});
                       out += " scale ";
                       out += scene::format_2dp(resize.scale);
                   },
               },
               event);
    // Modifiers come last for every event kind, for example "button primary down clicks 2 at 10.00
    // 20.00 mods shift".
    put_modifiers(out, modifiers);
    return out;
}

} // namespace varo_ui::events
