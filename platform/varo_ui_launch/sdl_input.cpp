/*
 * Translates SDL events into the platform's event records and keeps state across calls. The state
 * is the modifiers last reported, whether an input-method composition is open, the repeat state of
 * the last printable key press, and one text to drop. A printable key press without shortcut
 * modifiers emits nothing by itself; the SDL_TEXTINPUT that follows carries the text and picks up
 * the saved repeat state. SDL_TEXTEDITING is bracketed by composition start, update and end
 * records, and a committed text closes an open composition. Pointer and wheel positions are
 * multiplied by the given pixel ratio.
 */
#include "varo_ui_launch/sdl_input.hpp"

#include <optional>

namespace varo_ui::launch {
namespace {

using events::NamedKey;

// Several SDL keys share one named key: both Return keys and keypad Enter, and the left and right
// variants of each modifier. So which side was pressed is lost. Every other key gives nullopt and
// goes on to key_character.
std::optional<NamedKey> named_key(SDL_Keycode sym)
{
    switch (sym) {
    case SDLK_RETURN:
    case SDLK_RETURN2:
    case SDLK_KP_ENTER:
        return NamedKey::enter;
    case SDLK_TAB:
        return NamedKey::tab;
    case SDLK_SPACE:
        return NamedKey::space;
    case SDLK_BACKSPACE:
        return NamedKey::backspace;
    case SDLK_DELETE:
        return NamedKey::delete_key;
    case SDLK_ESCAPE:
        return NamedKey::escape;
    case SDLK_LEFT:
        return NamedKey::arrow_left;
    case SDLK_RIGHT:
        return NamedKey::arrow_right;
    case SDLK_UP:
        return NamedKey::arrow_up;
    case SDLK_DOWN:
        return NamedKey::arrow_down;
    case SDLK_HOME:
        return NamedKey::home;
    case SDLK_END:
        return NamedKey::end;
    case SDLK_PAGEUP:
        return NamedKey::page_up;
    case SDLK_PAGEDOWN:
        return NamedKey::page_down;
    case SDLK_INSERT:
        return NamedKey::insert;
    case SDLK_F1:
        return NamedKey::f1;
    case SDLK_F2:
        return NamedKey::f2;
    case SDLK_F3:
        return NamedKey::f3;
    case SDLK_F4:
        return NamedKey::f4;
    case SDLK_F5:
        return NamedKey::f5;
    case SDLK_F6:
        return NamedKey::f6;
    case SDLK_F7:
        return NamedKey::f7;
    case SDLK_F8:
        return NamedKey::f8;
    case SDLK_F9:
        return NamedKey::f9;
    case SDLK_F10:
        return NamedKey::f10;
    case SDLK_F11:
        return NamedKey::f11;
    case SDLK_F12:
        return NamedKey::f12;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
        return NamedKey::shift;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
        return NamedKey::control;
    case SDLK_LALT:
    case SDLK_RALT:
        return NamedKey::alt;
    case SDLK_LGUI:
    case SDLK_RGUI:
        return NamedKey::super;
    case SDLK_CAPSLOCK:
        return NamedKey::caps_lock;
    case SDLK_APPLICATION:
        return NamedKey::context_menu;
    default:
        return std::nullopt;
    }
}

// The character a printable key stands for, lower-case for letters; empty
// for keys without one.
std::string key_character(SDL_Keycode sym)
{
    // These give empty: keys carrying the scancode mask bit, control codes below 32, 127, and
    // values past the last Unicode code point 0x10FFFF.
    if ((sym & SDLK_SCANCODE_MASK) != 0 || sym < 32 || sym == 127 || sym > 0x10FFFF) {
        return {};
    }
    auto code = static_cast<std::uint32_t>(sym);
    // Only ASCII A to Z are lowered; every other code is kept as it is.
    if (code >= 'A' && code <= 'Z') {
        code += 'a' - 'A';
    }
    std::string out;
    // Encodes the code point as UTF-8 in one to four bytes. For example 'é' (0xE9) takes the
    // two-byte branch and becomes 0xC3 0xA9.
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
    return out;
}

// Buttons other than these five give nullopt, and their presses and releases are dropped.
std::optional<events::PointerButton> pointer_button(Uint8 button)
{
    switch (button) {
    case SDL_BUTTON_LEFT:
        return events::PointerButton::primary;
    case SDL_BUTTON_RIGHT:
        return events::PointerButton::secondary;
    case SDL_BUTTON_MIDDLE:
        return events::PointerButton::middle;
    case SDL_BUTTON_X1:
        return events::PointerButton::back;
    case SDL_BUTTON_X2:
        return events::PointerButton::forward;
    default:
        return std::nullopt;
    }
}

} // namespace

// The SDL masks cover the left and right keys together, so either side sets the flag.
events::Modifiers modifiers_from_sdl(Uint16 mod)
{
    return events::Modifiers{(mod & KMOD_SHIFT) != 0, (mod & KMOD_CTRL) != 0, (mod & KMOD_ALT) != 0,
                             (mod & KMOD_GUI) != 0};
}

std::vector<InputEvent> SdlInput::translate(const SDL_Event& event, double pixel_ratio)
{
    std::vector<InputEvent> out;
    // Each record carries modifiers_ as it is when emitted. For a key event this already includes
    // that key's own flags.
    const auto emit = [&](events::Event record) { out.push_back(InputEvent{std::move(record), modifiers_}); };
    // SDL gives window coordinates. For example ratio 2 turns (10, 5) into (20, 10).
    const auto device = [pixel_ratio](double x, double y) { return Point{x * pixel_ratio, y * pixel_ratio}; };

    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const SDL_Keysym& keysym = event.key.keysym;
        const bool down = event.type == SDL_KEYDOWN;
        // SDL's flags already include a modifier key going down and leave
        // out one coming up.
        modifiers_ = modifiers_from_sdl(keysym.mod);
        if (const auto named = named_key(keysym.sym)) {
            events::KeyEvent key;
            key.key = events::Key::named(*named);
            key.state = !down ? events::KeyState::released
                              : (event.key.repeat != 0 ? events::KeyState::repeated : events::KeyState::pressed);
            key.composing = composing_;
            // Space goes out at once as a named key with text " ", unless a shortcut modifier is
            // held. The SDL_TEXTINPUT " " that follows is kept in swallow_text_ so it is not
            // delivered twice.
            if (*named == NamedKey::space && down && !modifiers_.shortcut()) {
                key.text = " ";
                swallow_text_ = " ";
            }
            emit(std::move(key));
            break;
        }
        // A key that is neither named nor printable produces no record at all.
        std::string character = key_character(keysym.sym);
        if (character.empty()) {
            break;
        }
        // A release is emitted at once and without text, since no text event follows it.
        if (!down) {
            emit(events::KeyEvent{events::Key::character(std::move(character)), {}, events::KeyState::released, composing_});
            break;
        }
        const events::KeyState state = event.key.repeat != 0 ? events::KeyState::repeated : events::KeyState::pressed;
        // With the mode-switch modifier (KMOD_MODE) set, the press waits for its text like an
        // ordinary key, even when a shortcut modifier is held.
        if (modifiers_.shortcut() && (keysym.mod & KMOD_MODE) == 0) {
            // No text comes for shortcut combinations: the key is the event.
            emit(events::KeyEvent{events::Key::character(std::move(character)), {}, state, composing_});
        } else {
            // Nothing is emitted yet. The press's repeat state waits for the SDL_TEXTINPUT that
            // carries its character.
            text_state_ = state;
        }
        break;
    }
    case SDL_TEXTINPUT: {
        const std::string text(event.text.text);
        // Only an exact match is dropped. Any other text also clears the pending swallow, so a
        // leftover Space text cannot hide later input.
        if (!swallow_text_.empty() && text == swallow_text_) {
            swallow_text_.clear();
            break;
        }
        swallow_text_.clear();
        // A committed text closes an open composition first, so the end record comes before the
        // key event with the text.
        if (composing_) {
            composing_ = false;
            emit(events::CompositionEvent{events::CompositionPhase::end, {}, 0});
        }
        if (!text.empty()) {
            // The key is the whole committed text, which may be several characters, and it is
            // marked as not composing.
            emit(events::KeyEvent{events::Key::character(text), text, text_state_, false});
        }
        // This resets the saved state, so a text without a key press of its own counts as pressed.
        text_state_ = events::KeyState::pressed;
        break;
    }
    case SDL_TEXTEDITING: {
        const std::string text(event.edit.text);
        // An empty preedit closes an open composition; with none open, the event is ignored.
        if (text.empty()) {
            if (composing_) {
                composing_ = false;
                emit(events::CompositionEvent{events::CompositionPhase::end, {}, 0});
            }
            break;
        }
        if (!composing_) {
            composing_ = true;
            emit(events::CompositionEvent{events::CompositionPhase::start, {}, 0});
        }
        // SDL counts the cursor in characters; the record holds bytes.
        std::size_t cursor = 0;
        // Steps over one lead byte and its 10xxxxxx continuation bytes per character. For example
        // "aé" with start 2: 'a' moves the cursor to 1, the 'é' bytes move it to 3, so the cursor
        // is 3. A start past the end stops at the text's size.
        for (Sint32 chars = 0; cursor < text.size() && chars < event.edit.start; ++chars) {
            ++cursor;
            while (cursor < text.size() && (static_cast<unsigned char>(text[cursor]) & 0xC0) == 0x80) {
                ++cursor;
            }
        }
        emit(events::CompositionEvent{events::CompositionPhase::update, text, cursor});
        break;
    }
    case SDL_MOUSEMOTION:
        emit(events::PointerMove{device(event.motion.x, event.motion.y)});
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (const auto button = pointer_button(event.button.button)) {
            const bool pressed = event.type == SDL_MOUSEBUTTONDOWN;
            // Presses carry SDL's click count, raised to at least 1, which tells a double click
            // from a single one. Releases always carry 1.
            emit(events::PointerButtonEvent{*button, pressed, device(event.button.x, event.button.y),
                                            static_cast<std::uint8_t>(pressed ? std::max<Uint8>(event.button.clicks, 1) : 1)});
        }
        break;
    case SDL_MOUSEWHEEL: {
        float dx = event.wheel.preciseX;
        float dy = event.wheel.preciseY;
        // A flipped wheel reports its deltas reversed, and negating both axes undoes that.
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
            dx = -dx;
            dy = -dy;
        }
        // SDL counts rightwards as positive; the record counts leftwards.
        emit(events::WheelEvent{events::LineDelta{-dx, dy}, device(event.wheel.mouseX, event.wheel.mouseY)});
        break;
    }
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_LEAVE:
            emit(events::PointerLeave{});
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            emit(events::FocusChange{true});
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // Clearing the modifiers keeps a modifier held while focus moved away from staying
            // set, since its release goes to the other window.
            modifiers_ = {};
            emit(events::FocusChange{false});
            break;
        default:
            break;
        }
        break;
    default:
        break;
    }
    return out;
}

} // namespace varo_ui::launch
