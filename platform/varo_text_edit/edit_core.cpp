/*
 * Edits a text through a selection held as anchor and caret byte offsets. Each operation first
 * brings both offsets in line with the current text. It then returns an Edit describing the byte
 * replacement instead of changing the text, and the caller applies it with apply_edit. caret_moved
 * is set after each change of position.
 */
#include "varo_text_edit/edit_core.hpp"

#include <algorithm>

#include "varo_text_edit/text_boundaries.hpp"

namespace varo_ui::text_edit {
namespace {

std::size_t line_start(std::string_view text, std::size_t offset) noexcept
{
    if (offset == 0) {
        return 0;
    }
    // Searching from offset - 1 keeps a caret resting on a newline on its own line: in "ab\ncd",
    // offset 3 gives start 3, and offset 2 gives start 0.
    const std::size_t newline = text.rfind('\n', offset - 1);
    return newline == std::string_view::npos ? 0 : newline + 1;
}

std::size_t line_end(std::string_view text, std::size_t offset) noexcept
{
    // A caret resting on a newline is already the line's end.
    const std::size_t newline = text.find('\n', offset);
    return newline == std::string_view::npos ? text.size() : newline;
}

} // namespace

void apply_edit(std::string& text, const Edit& edit)
{
    // Out-of-range values are clamped: in a 5-byte text, offset 7 with replaced 3 becomes offset 5
    // with replaced 0, an append.
    const std::size_t offset = std::min(edit.offset, text.size());
    const std::size_t replaced = std::min(edit.replaced, text.size() - offset);
    text.replace(offset, replaced, edit.inserted);
}

EditCore EditCore::at(std::string_view text, std::size_t offset)
{
    const std::size_t position = floor_char_boundary(text, offset);
    return EditCore{position, position, false};
}

ByteRange EditCore::range() const noexcept
{
    return {std::min(anchor, caret), std::max(anchor, caret)};
}

Edit EditCore::insert(std::string_view text, std::string_view inserted)
{
    clamp_to(text);
    const ByteRange selection = range();
    Edit edit{selection.start, selection.end - selection.start, valid_utf8(inserted)};
    // Measured on edit.inserted, the bytes actually inserted, not on the argument, so the caret
    // lands right after them and the selection collapses.
    caret = anchor = edit.offset + edit.inserted.size();
    caret_moved = true;
    return edit;
}

Edit EditCore::delete_backward(std::string_view text)
{
    clamp_to(text);
    ByteRange removed = range();
    if (removed.empty()) {
        // The whole cluster before the caret, also when a caret placed by the
        // caller stands inside one.
        removed.end = is_grapheme_boundary(text, caret) ? caret : next_grapheme(text, caret);
        removed.start = previous_grapheme(text, removed.end);
    }
    caret = anchor = removed.start;
    caret_moved = true;
    return Edit{removed.start, removed.end - removed.start, {}};
}

Edit EditCore::delete_forward(std::string_view text)
{
    clamp_to(text);
    ByteRange removed = range();
    if (removed.empty()) {
        // The mirror of delete_backward: a caret inside a cluster starts the removal at that
        // cluster's start, so the whole cluster goes.
        removed.start = is_grapheme_boundary(text, caret) ? caret : previous_grapheme(text, caret);
        removed.end = next_grapheme(text, removed.start);
    }
    caret = anchor = removed.start;
    caret_moved = true;
    return Edit{removed.start, removed.end - removed.start, {}};
}

void EditCore::motion(std::string_view text, Motion motion, bool extend)
{
    clamp_to(text);
    const ByteRange selection = range();
    // Plain left or right with a selection only collapses it to its near side; the word, home and
    // end moves always start from the caret.
    const bool collapse = !extend && !selection.empty();
    std::size_t target = caret;
    switch (motion) {
    case Motion::left:
        target = collapse ? selection.start : previous_grapheme(text, caret);
        break;
    case Motion::right:
        target = collapse ? selection.end : next_grapheme(text, caret);
        break;
    case Motion::word_left:
        target = previous_word_start(text, caret);
        break;
    case Motion::word_right:
        target = next_word_end(text, caret);
        break;
    case Motion::home:
        target = line_start(text, caret);
        break;
    case Motion::end:
        target = line_end(text, caret);
        break;
    }
    caret = target;
    // Extending leaves the anchor where it is, so the selection grows or shrinks from that fixed
    // end.
    if (!extend) {
        anchor = target;
    }
    caret_moved = true;
}

void EditCore::select_all(std::string_view text)
{
    // No clamping is needed, since 0 and the text's size are always boundaries.
    anchor = 0;
    caret = text.size();
    caret_moved = true;
}

// Offsets may date from an earlier or longer text, so both are fitted to the given text before
// use.
void EditCore::clamp_to(std::string_view text)
{
    anchor = floor_char_boundary(text, anchor);
    caret = floor_char_boundary(text, caret);
}

} // namespace varo_ui::text_edit
