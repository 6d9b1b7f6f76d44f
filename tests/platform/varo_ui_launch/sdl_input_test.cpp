/*
 * Feeds hand-built SDL events to SdlInput and compares text descriptions of the events it
 * produces. feed sends every event through one SdlInput, so state such as an open composition
 * carries from one event to the next. A ratio passed to translate scales pointer positions.
 */
#include <string>
#include <vector>

#include "varo_ui_launch/sdl_input.hpp"

#include <gtest/gtest.h>

namespace varo_ui::launch {
namespace {

// Builds a key event; a non-zero repeat marks an auto-repeat.
SDL_Event key(Uint32 type, SDL_Keycode sym, Uint16 mod, Uint8 repeat = 0)
{
    SDL_Event event{};
    event.type = type;
    event.key.keysym.sym = sym;
    event.key.keysym.mod = mod;
    event.key.repeat = repeat;
    return event;
}

// Builds a text-input event, or for SDL_TEXTEDITING a composition update whose start is fixed at
// 1.
SDL_Event text(const char* value, Uint32 type = SDL_TEXTINPUT)
{
    SDL_Event event{};
    event.type = type;
    if (type == SDL_TEXTINPUT) {
        SDL_strlcpy(event.text.text, value, sizeof event.text.text);
    } else {
        SDL_strlcpy(event.edit.text, value, sizeof event.edit.text);
        event.edit.start = 1;
    }
    return event;
}

// Each SDL event may give zero, one or several records, flattened in order.
std::vector<std::string> feed(SdlInput& input, const std::vector<SDL_Event>& events, double ratio = 1)
{
    std::vector<std::string> lines;
    for (const SDL_Event& event : events) {
        for (const InputEvent& out : input.translate(event, ratio)) {
            lines.push_back(events::describe(out.event, out.modifiers));
        }
    }
    return lines;
}

TEST(SdlInput, KeysBecomeOneRecordEach)
{
    SdlInput input;
    const std::vector<std::string> lines = feed(input, {
        key(SDL_KEYDOWN, SDLK_a, KMOD_NONE), text("a"), key(SDL_KEYUP, SDLK_a, KMOD_NONE),
        key(SDL_KEYDOWN, SDLK_a, KMOD_NONE, 1), text("a"),
        key(SDL_KEYDOWN, SDLK_a, KMOD_LSHIFT), text("A"),
        key(SDL_KEYDOWN, SDLK_x, KMOD_LCTRL | KMOD_LSHIFT),
        key(SDL_KEYDOWN, SDLK_g, KMOD_LGUI),
        key(SDL_KEYDOWN, SDLK_SPACE, KMOD_NONE), text(" "),
        key(SDL_KEYDOWN, SDLK_KP_ENTER, KMOD_NONE),
        key(SDL_KEYDOWN, SDLK_F2, KMOD_NONE),
        key(SDL_KEYDOWN, SDLK_e, KMOD_NONE), text("\xC3\xA9"),
    });
    // The 15 events give 10 records: a key-down and the text right after it merge into one record,
    // key-ups and keys without text stand alone, and repeat 1 turns "pressed" into "repeated".
    const std::vector<std::string> expected{
        R"(key pressed char "a" text "a")",
        R"(key released char "a")",
        R"(key repeated char "a" text "a")",
        R"(key pressed char "A" text "A" mods shift)",
        R"(key pressed char "x" mods shift ctrl)",
        R"(key pressed char "g" mods super)",
        R"(key pressed named Space text " ")",
        "key pressed named Enter",
        "key pressed named F2",
        "key pressed char \"\xC3\xA9\" text \"\xC3\xA9\"",
    };
    EXPECT_EQ(lines, expected);
}

TEST(SdlInput, CompositionWrapsTheCommittedText)
{
    SdlInput input;
    const std::vector<std::string> lines = feed(input, {
        text("\xE3\x81\x8B\xE3\x81\x8B", SDL_TEXTEDITING),
        key(SDL_KEYDOWN, SDLK_RETURN, KMOD_NONE),
        text("\xE6\xBC\xA2"),
    });
    // Editing text opens a composition and updates it, with cursor 3 although text() sets start 1;
    // Enter while composing is flagged "composing"; committed text first ends the composition and
    // then arrives as a key record.
    const std::vector<std::string> expected{
        R"(composition start "" cursor 0)",
        "composition update \"\xE3\x81\x8B\xE3\x81\x8B\" cursor 3",
        "key pressed named Enter composing",
        R"(composition end "" cursor 0)",
        "key pressed char \"\xE6\xBC\xA2\" text \"\xE6\xBC\xA2\"",
    };
    EXPECT_EQ(lines, expected);
}

TEST(SdlInput, PointerPositionsAreInDevicePixels)
{
    SdlInput input;
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = 10;
    move.motion.y = 20;
    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.button = SDL_BUTTON_RIGHT;
    press.button.clicks = 2;
    press.button.x = 10;
    press.button.y = 20;
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.preciseX = 1;
    wheel.wheel.preciseY = -2;
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    wheel.wheel.mouseX = 10;
    wheel.wheel.mouseY = 20;
    // With ratio 2, 10 and 20 become 20 and 40; the right button is "secondary", and under the
    // flipped direction x 1 stays 1.00 while y -2 is reported as 2.00.
    const std::vector<std::string> expected{
        "move 20.00 40.00",
        "button secondary down clicks 2 at 20.00 40.00",
        "wheel lines 1.00 2.00 at 20.00 40.00",
    };
    EXPECT_EQ(feed(input, {move, press, wheel}, 2), expected);
}

} // namespace
} // namespace varo_ui::launch
