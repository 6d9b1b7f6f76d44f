#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "varo_text_edit/edit_core.hpp"
#include "varo_ui/color.hpp"
#include "varo_ui/events.hpp"
#include "varo_ui/geometry.hpp"
#include "varo_ui/scene.hpp"
#include "varo_ui/text_render.hpp"
#include "varo_ui/theme.hpp"

// The editing and drawing the single-line text widgets share: a text with
// its caret and selection (moved and edited by grapheme cluster through
// EditCore), typing through a character filter, the input method's
// pre-edit text, clipboard shortcuts, clicks and drags that place the
// caret, and a drawing that scrolls sideways to keep the caret in sight.
namespace varo_ui::widget {

// Decides whether a typed or pasted character may enter the text.
using CharFilter = std::function<bool(char32_t)>;

// What a key did to the editor.
enum class KeyOutcome { ignored, handled, submitted };

// What an event did to an editor laid out in an area: besides a key's
// outcomes, a button pressed outside the area (the host decides what that
// means).
enum class EventOutcome { ignored, handled, submitted, pressed_outside };

// How a line is drawn: its size and colours, and what an empty line shows.
struct LineLook {
    double text_size = 13;
    Color text;
    Color placeholder;
    Color caret;
    Color selection;
    std::string_view placeholder_text;
    bool show_caret = true;
};

// The theme's look for a line at `text_size`: the caret and an accent
// selection while focused (the caret hidden while a selection shows), a
// muted selection otherwise.
LineLook line_look(const theme::Theme& theme, double text_size, bool focused, bool has_selection);

class LineEditor {
public:
    // The longest text a line holds, in bytes; typing and pasting stop
    // there (at a character boundary).
    static constexpr std::size_t max_bytes = 64 * 1024;

    const std::string& text() const noexcept { return text_; }
    // Replaces the text (made valid UTF-8 and cut to max_bytes; the filter
    // does not apply) and puts the caret at its end.
    void set_text(std::string text);
    void set_filter(CharFilter filter) { filter_ = std::move(filter); }

    const text_edit::EditCore& core() const noexcept { return core_; }
    void select_all();
    std::string_view selected_text() const;
    // The input method's composition, shown at the caret until it ends.
    const std::string& preedit() const noexcept { return preedit_; }

    // Keys: typing (through the filter; line breaks and tabs become
    // spaces, other control characters are dropped), Backspace and Delete
    // (by word with the shortcut modifier), the arrows, Home and End (Shift
    // extends the selection, the shortcut modifier moves by word), Enter
    // (submitted), and with the shortcut modifier A (select all), C, X and V
    // (the clipboard). Releases and keys an input method is composing with
    // are ignored, and so is every other key.
    KeyOutcome handle_key(const events::KeyEvent& key, const events::Modifiers& modifiers);
    void handle_composition(const events::CompositionEvent& composition);
    // Any event for an editor whose widget occupies `area` (logical
    // units; positions are divided by `window_scale` first): keys and
    // compositions as above, primary presses inside and drags as below.
    EventOutcome handle_event(const events::Event& event, const events::Modifiers& modifiers, double window_scale,
                              const Rect& area);
    // A primary press at `point` (logical units) places the caret there
    // (Shift extends the selection); a double click selects the word, a
    // triple click the whole text. The caret then follows the pointer
    // until the release. Positions are read from the last draw.
    void press(Point point, std::uint8_t click_count, bool extend);
    // True when the editor was following a drag.
    bool drag_to(Point point);
    bool release();
    bool dragging() const noexcept { return dragging_; }

    // Draws the line in `area` (clipped to it): selection, text, pre-edit
    // (underlined) and caret, scrolled so the caret stays in sight.
    void draw(scene::Scene& scene, const Transform& transform, const text_render::TextRenderer& renderer,
              const Rect& area, const LineLook& look);

    // The byte offset whose caret position lies nearest to `x` (logical
    // units), as the last draw placed the text; 0 before any draw.
    std::size_t offset_at_x(double x) const;

private:
    // Replaces the selection with `inserted` after filtering it.
    bool insert_filtered(std::string_view inserted);
    void apply(const text_edit::Edit& edit);
    double prefix_width(std::size_t offset) const;

    std::string text_;
    text_edit::EditCore core_;
    std::string preedit_;
    std::size_t preedit_cursor_ = 0;
    CharFilter filter_;
    bool dragging_ = false;

    // What the last draw used, for clicks: the renderer, the text size,
    // the x of the text's start (after scrolling), and the scroll itself.
    std::optional<text_render::TextRenderer> renderer_;
    double drawn_size_ = 13;
    double text_x_ = 0;
    double scroll_ = 0;
};

} // namespace varo_ui::widget
