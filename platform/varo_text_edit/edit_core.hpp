#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// A caret and a selection over a UTF-8 text that the caller owns. The core
// never holds the text: every call is given the current text, and every
// change comes back as an Edit in byte offsets of that text, which the
// caller applies before calling clamp_to with the new text. Offsets always
// lie on character boundaries; motions and deletions step over whole
// grapheme clusters (what a reader sees as one character: a letter with its
// combining marks, an emoji sequence joined by ZWJ, a flag), so the caret
// never lands inside one.
namespace varo_ui::text_edit {

// One replacement: `replaced` bytes at `offset` give way to `inserted`.
struct Edit {
    std::size_t offset = 0;
    std::size_t replaced = 0;
    std::string inserted;

    bool changes_nothing() const noexcept { return replaced == 0 && inserted.empty(); }
    bool operator==(const Edit&) const = default;
};

// Applies an edit made against `text`; offsets beyond the text are clamped.
void apply_edit(std::string& text, const Edit& edit);

// Caret motions in logical order: left goes towards the start of the text
// and right towards its end, whatever the script's direction. Word motions
// stop at the start of the previous word and at the end of the next one;
// home and end go to the start and end of the caret's line.
enum class Motion { left, right, word_left, word_right, home, end };

// A byte range, start <= end.
struct ByteRange {
    std::size_t start = 0;
    std::size_t end = 0;

    bool empty() const noexcept { return start == end; }
    bool operator==(const ByteRange&) const = default;
};

struct EditCore {
    std::size_t anchor = 0; // the end of the selection that stays put
    std::size_t caret = 0;  // the end that moves
    // Set by every call of the core that moves the caret, so a view knows to
    // bring it into sight and restart its blink; the caller clears it once it
    // has done so, and whenever it places the caret itself.
    bool caret_moved = false;

    // Caret and anchor at `offset` of `text` (snapped back to a character
    // boundary and clamped to the text).
    static EditCore at(std::string_view text, std::size_t offset);

    // The selection, ordered. Empty when nothing is selected.
    ByteRange range() const noexcept;
    bool has_selection() const noexcept { return anchor != caret; }

    // Replaces the selection (or inserts at the caret) with `inserted`;
    // invalid UTF-8 in it becomes U+FFFD. The caret ends after the insertion.
    Edit insert(std::string_view text, std::string_view inserted);
    // Removes the selection, or else the grapheme cluster before the caret.
    Edit delete_backward(std::string_view text);
    // Removes the selection, or else the grapheme cluster after the caret.
    Edit delete_forward(std::string_view text);

    // Moves the caret; with `extend` the anchor stays, so the selection
    // grows or shrinks. Without it, left and right over a selection collapse
    // it to its start or end.
    void motion(std::string_view text, Motion motion, bool extend);

    // Selects the whole text, caret at its end.
    void select_all(std::string_view text);

    // Brings anchor and caret within `text` and onto character boundaries,
    // after the caller changed the text.
    void clamp_to(std::string_view text);
};

} // namespace varo_ui::text_edit
