/*
 * Implements LineEditor. Typed and pasted text first passes through clean_line and the byte cap,
 * and then EditCore turns it into an edit. apply writes that edit into the text and clamps the
 * caret to it. handle_event sends each event kind to handle_key, handle_composition, or the
 * pointer methods press, drag_to and release. draw records the renderer, the size and the scrolled
 * start of the text, which offset_at_x later reads to map clicks back to byte offsets. Pointer
 * hits therefore follow the last draw, and before any draw every press lands at offset 0. The
 * pre-edit text is kept apart from the text and is only drawn, never written into it.
 */
#include "varo_ui_widgets/line_editor.hpp"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "varo_clipboard/clipboard.hpp"
#include "varo_text_edit/text_boundaries.hpp"
#include "varo_ui/overloaded.hpp"
#include "varo_ui_widgets/widget_input.hpp"

namespace varo_ui::widget {
namespace {

using events::NamedKey;

// The code point that starts at `at` in valid UTF-8, and the offset after it.
char32_t decode(std::string_view text, std::size_t& at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    // The sequence length comes from the lead byte alone, so a lead of 0xC3 gives 2.
    std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // Clamped so a sequence cut short at the end of the text never reads past it.
    length = std::min(length, text.size() - at);
    // Only the lead's payload bits are kept, and each continuation byte then adds six bits. For C3
    // A9 this gives 3, then (3 << 6) | 0x29 = 0xE9.
    char32_t code = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
    for (std::size_t i = 1; i < length; ++i) {
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    at += length;
    return code;
}

// One line of text from what was typed or pasted: valid UTF-8, line
// breaks and tabs as single spaces, other control characters left out,
// and only the characters the filter accepts.
std::string clean_line(std::string_view raw, const CharFilter& filter)
{
    // Made valid first, because decode assumes valid UTF-8.
    const std::string valid = text_edit::valid_utf8(raw);
    std::string out;
    out.reserve(valid.size());
    for (std::size_t at = 0; at < valid.size();) {
        const std::size_t start = at;
        char32_t code = decode(valid, at);
        // A CR LF pair is consumed as one break, so "a\r\nb" becomes "a b" rather than holding two
        // spaces.
        if (code == '\r' && at < valid.size() && valid[at] == '\n') {
            ++at;
        }
        if (code == '\r' || code == '\n' || code == '\t') {
            code = ' ';
        } else if (code < 0x20 || (code >= 0x7F && code < 0xA0)) {
            continue;
        }
        // The filter sees the mapped code point, so a filter that rejects spaces also drops line
        // breaks and tabs.
        if (filter && !filter(code)) {
            continue;
        }
        // A break or tab turned into a space is written as a literal space. Copying its source
        // bytes would keep the control character, and for CR LF it would keep two bytes.
        if (code == ' ' && valid[start] != ' ') {
            out += ' ';
        } else {
            out.append(valid, start, at - start);
        }
    }
    return out;
}

// Lowercases ASCII only, so Shift or Caps Lock still lets the shortcut letters match. Every other
// byte passes through unchanged.
char lower_ascii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

} // namespace

LineLook line_look(const theme::Theme& theme, double text_size, bool focused, bool has_selection)
{
    const theme::ThemeColors& colors = theme.colors;
    LineLook look;
    look.text_size = text_size;
    look.text = colors.text;
    look.placeholder = colors.muted_text;
    look.caret = colors.accent;
    look.selection = focused ? colors.accent.with_alpha_factor(0.38f) : colors.muted_text.with_alpha_factor(0.25f);
    // The caret hides while a selection shows, even when focused.
    look.show_caret = focused && !has_selection;
    return look;
}

void LineEditor::set_text(std::string text)
{
    text_ = text_edit::valid_utf8(text);
    // The cut falls on a character boundary at or below max_bytes, so no partial sequence is left
    // at the end.
    if (text_.size() > max_bytes) {
        text_.resize(text_edit::floor_char_boundary(text_, max_bytes));
    }
    // The caret goes to the end, and the pre-edit and any drag are dropped, so that no old offset
    // points into the new text.
    core_ = text_edit::EditCore::at(text_, text_.size());
    preedit_.clear();
    dragging_ = false;
}

void LineEditor::select_all() { core_.select_all(text_); }

std::string_view LineEditor::selected_text() const
{
    const text_edit::ByteRange range = core_.range();
    // A view into text_, valid only until the text next changes.
    return std::string_view(text_).substr(range.start, range.end - range.start);
}

void LineEditor::apply(const text_edit::Edit& edit)
{
    text_edit::apply_edit(text_, edit);
    // The core is clamped after every edit so its offsets stay inside the changed text.
    core_.clamp_to(text_);
}

bool LineEditor::insert_filtered(std::string_view inserted)
{
    std::string clean = clean_line(inserted, filter_);
    // Input that is filtered away entirely leaves the text and the selection untouched.
    if (clean.empty()) {
        return false;
    }
    const text_edit::ByteRange range = core_.range();
    // kept is the byte count that survives replacing the selection, and room is what max_bytes
    // leaves for the insert. For example, 65530 bytes with 10 selected gives kept 65520 and room
    // 16.
    const std::size_t kept = text_.size() - (range.end - range.start);
    const std::size_t room = max_bytes > kept ? max_bytes - kept : 0;
    if (clean.size() > room) {
        // The insert is cut back to a character boundary within room. If not even one character
        // fits, nothing is inserted.
        clean.resize(text_edit::floor_char_boundary(clean, room));
        if (clean.empty()) {
            return false;
        }
    }
    apply(core_.insert(text_, clean));
    return true;
}

KeyOutcome LineEditor::handle_key(const events::KeyEvent& key, const events::Modifiers& modifiers)
{
    // Keys that an input method is composing with are left to handle_composition, so they are not
    // also typed.
    if (key.state == events::KeyState::released || key.composing) {
        return KeyOutcome::ignored;
    }
    // The shortcut modifier turns character and arrow steps into word steps.
    const bool by_word = modifiers.shortcut();
    if (const NamedKey* named = key.key.named_key()) {
        switch (*named) {
        case NamedKey::enter:
            // Enter only reports submission and leaves the text as it is.
            return KeyOutcome::submitted;
        case NamedKey::backspace:
            // Without a selection, the deletion is first widened to the word boundary. An existing
            // selection is deleted on its own, even when moving by word.
            if (by_word && !core_.has_selection()) {
                core_.motion(text_, text_edit::Motion::word_left, true);
            }
            apply(core_.delete_backward(text_));
            return KeyOutcome::handled;
        case NamedKey::delete_key:
            if (by_word && !core_.has_selection()) {
                core_.motion(text_, text_edit::Motion::word_right, true);
            }
            apply(core_.delete_forward(text_));
            return KeyOutcome::handled;
        case NamedKey::arrow_left:
            core_.motion(text_, by_word ? text_edit::Motion::word_left : text_edit::Motion::left, modifiers.shift);
            return KeyOutcome::handled;
        case NamedKey::arrow_right:
            core_.motion(text_, by_word ? text_edit::Motion::word_right : text_edit::Motion::right, modifiers.shift);
            return KeyOutcome::handled;
        case NamedKey::home:
            core_.motion(text_, text_edit::Motion::home, modifiers.shift);
            return KeyOutcome::handled;
        case NamedKey::end:
            core_.motion(text_, text_edit::Motion::end, modifiers.shift);
            return KeyOutcome::handled;
        case NamedKey::space:
            if (key.text.empty()) {
                return KeyOutcome::ignored;
            }
            insert_filtered(key.text);
            return KeyOutcome::handled;
        default:
            return KeyOutcome::ignored;
        }
    }
    const std::string* character = key.key.character();
    if (character == nullptr) {
        return KeyOutcome::ignored;
    }
    // Only single-byte characters count as shortcuts. Any other character typed with the shortcut
    // modifier is ignored rather than typed.
    if (modifiers.shortcut()) {
        if (character->size() != 1) {
            return KeyOutcome::ignored;
        }
        switch (lower_ascii((*character)[0])) {
        case 'a':
            select_all();
            return KeyOutcome::handled;
        case 'c':
            if (core_.has_selection()) {
                text_selection::clipboard_copy(selected_text());
            }
            // Copy reports handled even when nothing is selected, so the key does not fall through
            // to the host.
            return KeyOutcome::handled;
        case 'x':
            if (core_.has_selection()) {
                text_selection::clipboard_copy(selected_text());
                // Cut removes the selection with the same deletion that Backspace uses.
                apply(core_.delete_backward(text_));
            }
            return KeyOutcome::handled;
        case 'v':
            // Pasted text goes through clean_line and the cap, so multi-line text arrives as one
            // line.
            if (const std::optional<std::string> pasted = text_selection::clipboard_paste()) {
                insert_filtered(*pasted);
            }
            return KeyOutcome::handled;
        default:
            return KeyOutcome::ignored;
        }
    }
    // Keys that carry no text, such as bare modifiers, are ignored.
    if (key.text.empty()) {
        return KeyOutcome::ignored;
    }
    insert_filtered(key.text);
    return KeyOutcome::handled;
}

void LineEditor::handle_composition(const events::CompositionEvent& composition)
{
    switch (composition.phase) {
    case events::CompositionPhase::start:
    case events::CompositionPhase::end:
        preedit_.clear();
        preedit_cursor_ = 0;
        return;
    case events::CompositionPhase::update:
        // The pre-edit is cleaned with no filter, so the character filter never hides what is
        // being composed.
        preedit_ = clean_line(composition.text, {});
        // The input method's cursor is clamped to the pre-edit length and then to a character
        // boundary.
        preedit_cursor_ = text_edit::floor_char_boundary(preedit_, std::min(composition.cursor, preedit_.size()));
        return;
    }
}

EventOutcome LineEditor::handle_event(const events::Event& event, const events::Modifiers& modifiers,
                                      double window_scale, const Rect& area)
{
    const auto outcome = [](bool used) { return used ? EventOutcome::handled : EventOutcome::ignored; };
    return std::visit(
        Overloaded{
            [&](const events::KeyEvent& key) {
                switch (handle_key(key, modifiers)) {
                case KeyOutcome::submitted:
                    return EventOutcome::submitted;
                case KeyOutcome::handled:
                    return EventOutcome::handled;
                case KeyOutcome::ignored:
                    return EventOutcome::ignored;
                }
                // Reached only for a value outside the three outcomes.
                return EventOutcome::ignored;
            },
            [&](const events::CompositionEvent& composition) {
                handle_composition(composition);
                return EventOutcome::handled;
            },
            [&](const events::PointerButtonEvent& button) {
                if (!button.pressed) {
                    // A release counts as handled only for the primary button while a drag was in
                    // progress.
                    return outcome(button.button == events::PointerButton::primary && release());
                }
                // Positions are divided by window_scale into logical units before being compared
                // with area.
                const Point at = logical_point(button.position, window_scale);
                // Checked before the button, so a press of any button outside the area reports
                // pressed_outside.
                if (!area.contains(at)) {
                    return EventOutcome::pressed_outside;
                }
                if (button.button != events::PointerButton::primary) {
                    return EventOutcome::ignored;
                }
                press(at, button.click_count, modifiers.shift);
                return EventOutcome::handled;
            },
            [&](const events::PointerMove& move) { return outcome(drag_to(logical_point(move.position, window_scale))); },
            [](const auto&) { return EventOutcome::ignored; },
        },
        event);
}

double LineEditor::prefix_width(std::size_t offset) const
{
    if (!renderer_ || offset == 0) {
        return 0;
    }
    return renderer_->measure(std::string_view(text_).substr(0, offset), drawn_size_);
}

std::size_t LineEditor::offset_at_x(double x) const
{
    // Before any draw, or for a non-finite x, the answer is offset 0.
    if (!renderer_ || !std::isfinite(x)) {
        return 0;
    }
    // Measured from where the last draw started the text, so the horizontal scroll is included.
    const double target = x - text_x_;
    // Only grapheme boundaries are candidates, so a click never puts the caret inside a cluster.
    std::vector<std::size_t> stops{0};
    for (std::size_t at = 0; at < text_.size();) {
        at = text_edit::next_grapheme(text_, at);
        stops.push_back(at);
    }
    // The first stop at or right of the target (widths grow with the
    // prefix), then the nearer of it and the stop before.
    std::size_t low = 0;
    std::size_t high = stops.size() - 1;
    while (low < high) {
        const std::size_t middle = (low + high) / 2;
        if (prefix_width(stops[middle]) < target) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    // With stop widths 0, 8, 16 and a target of 10, the search ends at 16. Since 10 - 8 = 2 is at
    // most 16 - 10 = 6, the stop at 8 is taken instead. Ties go left.
    if (low > 0 && target - prefix_width(stops[low - 1]) <= prefix_width(stops[low]) - target) {
        --low;
    }
    return stops[low];
}

void LineEditor::press(Point point, std::uint8_t click_count, bool extend)
{
    const std::size_t offset = offset_at_x(point.x);
    if (click_count >= 3) {
        select_all();
    } else if (click_count == 2) {
        // A double click finds the end of the word at the offset, then that word's start, and
        // selects from the start to the end.
        const std::size_t end = text_edit::next_word_end(text_, offset);
        core_.anchor = text_edit::previous_word_start(text_, end);
        core_.caret = end;
    } else {
        // Shift keeps the old anchor, so the click extends the selection instead of starting a new
        // one.
        if (!extend) {
            core_.anchor = offset;
        }
        core_.caret = offset;
    }
    core_.caret_moved = true;
    // Subsequent pointer moves follow the caret until release.
    dragging_ = true;
}

bool LineEditor::drag_to(Point point)
{
    if (!dragging_) {
        return false;
    }
    // Only the caret moves, so dragging extends the selection from where the press left the
    // anchor.
    core_.caret = offset_at_x(point.x);
    core_.caret_moved = true;
    return true;
}

// Reports whether a drag was in progress, and ends it.
bool LineEditor::release() { return std::exchange(dragging_, false); }

void LineEditor::draw(scene::Scene& scene, const Transform& transform, const text_render::TextRenderer& renderer,
                      const Rect& area, const LineLook& look)
{
    // These are recorded before the early return, so clicks measure with the latest renderer and
    // size even when nothing can be drawn.
    renderer_ = renderer;
    drawn_size_ = look.text_size;
    if (!area.is_finite() || area.is_empty() || !std::isfinite(look.text_size) || look.text_size <= 0) {
        return;
    }
    const double size = look.text_size;
    const std::string_view text(text_);
    const std::string_view before = text.substr(0, core_.caret);
    const std::string_view after = text.substr(core_.caret);

    // Where the caret stands in the shown line (inside the pre-edit while
    // composing), and how wide the whole line is.
    double caret_x = renderer.measure(before, size);
    double total = renderer.measure(text, size);
    if (!preedit_.empty()) {
        // The pre-edit is drawn at the caret, so the caret shown sits inside it at the composition
        // cursor.
        caret_x += renderer.measure(std::string_view(preedit_).substr(0, preedit_cursor_), size);
        total += renderer.measure(preedit_, size);
    }

    // Scroll sideways just enough to keep the caret in sight, and never
    // further than the end of the line needs.
    constexpr double margin = 2;
    const double room = area.width();
    // The view scrolls right once the caret passes the right edge less the margin. With a room of
    // 100, a caret at 150 and a scroll of 0, the scroll becomes 52.
    if (caret_x - scroll_ > room - margin) {
        scroll_ = caret_x - room + margin;
    }
    if (caret_x < scroll_) {
        // When the caret leaves on the left, the view jumps so that the caret sits a third of the
        // width in from the left edge. A caret at 40 with a room of 90 gives a scroll of 10.
        scroll_ = std::max(0.0, caret_x - room / 3);
    }
    // The scroll is capped so that no blank space shows past the end of the line. A total of 120
    // in a room of 100 allows at most 22.
    scroll_ = std::clamp(scroll_, 0.0, std::max(0.0, total - room + margin));
    text_x_ = area.x0 - scroll_;

    const double y = area.y0 + (area.height() - size) / 2;
    const double middle = area.y0 + area.height() / 2;
    // The half-height of the caret and the selection band, kept within the area.
    const double band = std::min(area.height() / 2, size * 0.72);

    // The clip is widened by 2 on the left and right so that a caret standing at either edge still
    // shows.
    scene.push_clip(transform, area.inset(-2, 0, -2, 0));
    // While composing, the selection band is hidden.
    if (core_.has_selection() && preedit_.empty()) {
        const text_edit::ByteRange range = core_.range();
        const double x0 = text_x_ + renderer.measure(text.substr(0, range.start), size);
        const double x1 = text_x_ + renderer.measure(text.substr(0, range.end), size);
        scene.fill(transform, look.selection, Rect{x0, middle - band, x1, middle + band});
    }
    if (text.empty() && preedit_.empty()) {
        if (!look.placeholder_text.empty()) {
            // The placeholder starts at the area's left edge and is not scrolled.
            renderer.draw_text(scene, look.placeholder_text, size, look.placeholder, transform, {area.x0, y});
        }
    } else if (preedit_.empty()) {
        renderer.draw_text(scene, text, size, look.text, transform, {text_x_, y});
    } else {
        double x = text_x_;
        // draw_text returns the advance, which places the next piece right after the previous one.
        x += renderer.draw_text(scene, before, size, look.text, transform, {x, y});
        scene::TextStyle underlined;
        underlined.underline = true;
        x += renderer.draw_text_styled(scene, preedit_, size, look.text, transform, underlined, {x, y});
        renderer.draw_text(scene, after, size, look.text, transform, {x, y});
    }
    if (look.show_caret) {
        const double x = text_x_ + caret_x;
        scene.stroke(scene::Stroke::of_width(1.5), transform, look.caret,
                     scene::Line{{x, middle - band}, {x, middle + band}});
    }
    scene.pop_layer();
}

} // namespace varo_ui::widget
