/*
 * Drives TextInput and EditableLabel with the synthetic events from widget_test and checks their
 * text, caret, selection and outcomes. The TextInput tests cover deleting whole user-perceived
 * characters, word and line motion, single submission, the character filter on typing and pasting,
 * input-method pre-edit, pointer hit testing against where the text was drawn, and the byte limit.
 * The EditableLabel test covers begin_edit, commit on Enter or an outside press, cancel on Escape
 * restoring the earlier text, and taking each outcome once. The click test draws before it clicks,
 * since hits are measured against the drawn layout.
 */
#include <string>

#include "varo_clipboard/clipboard.hpp"
#include "varo_ui_widgets/editable_label.hpp"
#include "varo_ui_widgets/text_input.hpp"
#include "widget_events.hpp"

#include <gtest/gtest.h>

namespace varo_ui::widget {
namespace {

using namespace widget_test;

// Refuses white space, as a cell-reference box does.
bool no_spaces(char32_t c) { return c != ' ' && c != 0x3000; }

TEST(TextInput, TypesEditsAndDeletesWholeCharacters)
{
    struct Case {
        const char* name;
        std::string typed;
        std::string after_backspace;
    };
    // Each typed string ends in one user-perceived character, and backspace must remove it whole:
    // the combining-mark case loses the letter and its mark together, the family case loses all
    // its joined code points.
    const Case cases[] = {
        {"ascii", "abc", "ab"},
        {"multi-byte", "d\xC3\xAD" "a \xE6\x97\xA5\xE6\x9C\xAC", "d\xC3\xAD" "a \xE6\x97\xA5"},
        {"combining mark", "caf" "e\xCC\x81", "caf"},
        {"emoji ZWJ family", "x\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7", "x"},
        {"hebrew", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", "\xD7\xA9\xD7\x9C\xD7\x95"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextInput input = TextInput::local();
        // type_text sends each UTF-8 sequence as its own key press.
        type_text(input, c.typed);
        EXPECT_EQ(input.text(), c.typed);
        EXPECT_TRUE(input.handle_event(key(NamedKey::backspace), none));
        EXPECT_EQ(input.text(), c.after_backspace);
    }

    // An initial value leaves the caret at its end, byte 11 of "hello world".
    TextInput input = TextInput::local().with_initial_value("hello world");
    EXPECT_EQ(input.edit_core().caret, 11u);
    // Control+Left moves back to byte 6 and Shift+End extends to 11, so typing replaces "world".
    input.handle_event(key(NamedKey::arrow_left), control); // to the start of "world"
    input.handle_event(key(NamedKey::end), shift);
    EXPECT_EQ(input.edit_core().range(), (text_edit::ByteRange{6, 11}));
    type_text(input, "there");
    EXPECT_EQ(input.text(), "hello there");
    // Control+Backspace removes the word before the caret but not the space before it.
    input.handle_event(key(NamedKey::backspace), control);
    EXPECT_EQ(input.text(), "hello ");
    input.handle_event(key(NamedKey::home), none);
    input.handle_event(key(NamedKey::delete_key), none);
    EXPECT_EQ(input.text(), "ello ");
}

TEST(TextInput, SubmitsOnEnterOnceAndIgnoresWhatIsNotTyping)
{
    TextInput input = TextInput::local().with_id("sheet_name_box").with_initial_value("C7");
    EXPECT_EQ(input.id(), "sheet_name_box");
    EXPECT_FALSE(input.take_submission().has_value());
    // Releases, keys an input method composes with, Escape and Tab are the host's.
    EXPECT_FALSE(input.handle_event(released(NamedKey::enter), none));
    EXPECT_FALSE(input.handle_event(KeyEvent{Key::named(NamedKey::enter), {}, KeyState::pressed, true}, none));
    EXPECT_FALSE(input.handle_event(key(NamedKey::escape), none));
    EXPECT_FALSE(input.handle_event(key(NamedKey::tab), none));
    EXPECT_FALSE(input.has_submission());

    // Enter is consumed and queues the text once; the second take is empty.
    EXPECT_TRUE(input.handle_event(key(NamedKey::enter), none));
    EXPECT_EQ(input.take_submission(), "C7");
    EXPECT_FALSE(input.take_submission().has_value());
    EXPECT_EQ(input.text(), "C7") << "the input keeps its text";
}

TEST(TextInput, CharFilterGuardsTypingAndPasting)
{
    // Copy and paste go through an in-process clipboard, so the test never touches the system one.
    text_selection::force_in_process_clipboard(true);
    TextInput input = TextInput::local().with_char_filter(no_spaces).with_initial_value("B 2");
    EXPECT_EQ(input.text(), "B 2") << "the initial value is the host's and is not filtered";
    input.select_all();
    // The whole text is selected, so a refused space must not delete the selection.
    type_text(input, " ");
    EXPECT_EQ(input.text(), "B 2") << "a refused character leaves the selection alone";
    // Typing replaces the selection and the filter drops both spaces: "A", "1", ":", "B", "2" give
    // "A1:B2".
    type_text(input, "A1 : B2");
    EXPECT_EQ(input.text(), "A1:B2");

    text_selection::clipboard_copy("Sheet 1!\r\nC\tD\x01");
    input.handle_event(chord('v'), control);
    // Of the pasted text, only the printable non-space characters remain, in order, appended at
    // the caret.
    EXPECT_EQ(input.text(), "A1:B2Sheet1!CD");

    // Copy and cut go to the clipboard; paste turns line breaks into spaces.
    TextInput other = TextInput::local().with_initial_value("one\ntwo");
    EXPECT_EQ(other.text(), "one\ntwo");
    other.handle_event(chord('a'), control);
    // Control+A then Control+X moves the whole text to the clipboard.
    other.handle_event(chord('x'), control);
    EXPECT_EQ(other.text(), "");
    other.handle_event(chord('v'), control);
    EXPECT_EQ(other.text(), "one two");
    // Control+Q is not bound and leaves the text alone.
    other.handle_event(chord('q'), control);
    EXPECT_EQ(other.text(), "one two");
}

TEST(TextInput, CompositionShowsPreeditUntilTheTextArrives)
{
    TextInput input = TextInput::local();
    input.move_panel_rect(Rect{0, 0, 200, 24});
    // Pre-edit text is only shown, never put in the text; the committed character arrives
    // afterwards as an ordinary typed key.
    input.handle_event(CompositionEvent{CompositionPhase::start, {}, 0}, none);
    input.handle_event(CompositionEvent{CompositionPhase::update, "\xE3\x81\x8B", 3}, none);
    EXPECT_EQ(input.text(), "");
    scene::Scene scene;
    input.draw(scene, {}, text_render::TextRenderer::fixed_width(), theme::Theme::dark());
    EXPECT_NE(scene::dump(scene).find("underline"), std::string::npos) << "the pre-edit is drawn underlined";
    input.handle_event(CompositionEvent{CompositionPhase::end, {}, 0}, none);
    input.handle_event(typed("\xE6\x97\xA5"), none);
    EXPECT_EQ(input.text(), "\xE6\x97\xA5");
}

TEST(TextInput, ClicksAndDragsPlaceTheCaretWhereTheTextWasDrawn)
{
    // 10 units a character at size 10 (advance 1 em).
    const text_render::TextRenderer text = text_render::TextRenderer::fixed_width(1.0);
    TextInput input = TextInput::local().with_initial_value("abcdef");
    input.set_text_size(10);
    // Text starts at x 100, so with 10 units a character the caret boundaries fall at 100, 110,
    // 120 and so on.
    input.move_panel_rect(Rect{100, 10, 300, 30});
    scene::Scene scene;
    input.draw(scene, {}, text, theme::Theme::dark());

    // Device units at scale 2: x 2 * 123 is logical 123, two characters and
    // a bit in, nearest to the caret after "ab".
    EXPECT_TRUE(input.handle_event(press(246, 40), none, 2));
    EXPECT_EQ(input.edit_core().caret, 2u);
    EXPECT_FALSE(input.edit_core().has_selection());
    // Logical 147 is nearest the boundary at 150, so the drag selects bytes 2 to 5.
    EXPECT_TRUE(input.handle_event(PointerMove{{2 * 147.0, 40}}, none, 2));
    // The release ends the drag wherever it lands and is consumed.
    EXPECT_TRUE(input.handle_event(release(0, 0), none, 2));
    EXPECT_EQ(input.edit_core().range(), (text_edit::ByteRange{2, 5}));
    EXPECT_FALSE(input.handle_event(PointerMove{{2 * 160.0, 40}}, none, 2)) << "no drag after the release";
    // Device (10, 10) is logical (5, 5), outside the box.
    EXPECT_FALSE(input.handle_event(press(10, 10), none, 2)) << "a press outside is the host's";

    input.handle_event(press(2 * 400.0, 40), none, 2); // outside: not taken
    // Logical 190 is inside; a triple press selects the whole text, bytes 0 to 6.
    input.handle_event(press(2 * 190.0, 40, 3), none, 2);
    EXPECT_EQ(input.edit_core().range(), (text_edit::ByteRange{0, 6}));
}

TEST(TextInput, HoldsAtMostItsLimit)
{
    // An initial value longer than max_bytes is cut to max_bytes.
    TextInput input = TextInput::local().with_initial_value(std::string(LineEditor::max_bytes + 10, 'x'));
    EXPECT_EQ(input.text().size(), LineEditor::max_bytes);
    type_text(input, "\xC3\xA9");
    EXPECT_EQ(input.text().size(), LineEditor::max_bytes);
    input.handle_event(key(NamedKey::backspace), none);
    // After one backspace a single byte is free, and the two-byte character does not fit, so the
    // text stays at max_bytes - 1.
    type_text(input, "\xC3\xA9");
    EXPECT_EQ(input.text().size(), LineEditor::max_bytes - 1) << "a character that does not fit whole is left out";
}

TEST(EditableLabel, CommitsOrCancelsOnceAndRestoresOnCancel)
{
    EditableLabel label = EditableLabel("Sheet1").with_id("sheet_tab_rename");
    label.move_panel_rect_and_origin(Rect{0, 0, 150, 30});
    EXPECT_EQ(label.id(), "sheet_tab_rename");
    EXPECT_FALSE(label.handle_event(typed("x"), none)) << "typing does nothing until editing begins";

    label.begin_edit();
    EXPECT_TRUE(label.editing());
    // Beginning an edit selects the whole label text, so typing replaces it.
    EXPECT_EQ(label.edit_core().range(), (text_edit::ByteRange{0, 6}));
    type_text(label, "Budget \xE2\x82\xAC");
    EXPECT_TRUE(std::holds_alternative<NoOutcome>(label.take_outcome()));
    label.handle_event(key(NamedKey::enter), none);
    EXPECT_EQ(label.take_outcome(), LabelOutcome(Committed{"Budget \xE2\x82\xAC"}));
    // Committing also ends editing.
    EXPECT_TRUE(std::holds_alternative<NoOutcome>(label.take_outcome())) << "taking resets the outcome";
    EXPECT_FALSE(label.editing());

    label.begin_edit();
    type_text(label, "Other");
    label.handle_event(key(NamedKey::escape), none);
    EXPECT_EQ(label.take_outcome(), LabelOutcome(Cancelled{}));
    // Escape restores the text of the last commit.
    EXPECT_EQ(label.text(), "Budget \xE2\x82\xAC");

    // A press outside the box commits what was typed; a double click on
    // the resting label starts editing again.
    label.begin_edit();
    type_text(label, "Q1");
    // The box spans x 0 to 150, so a press at 400 is outside: it commits "Q1" and is consumed.
    EXPECT_TRUE(label.handle_event(press(400, 10), none));
    EXPECT_EQ(label.take_outcome(), LabelOutcome(Committed{"Q1"}));
    // A single press on the resting label is not taken; only a double press begins editing.
    EXPECT_FALSE(label.handle_event(press(20, 10), none));
    EXPECT_TRUE(label.handle_event(press(20, 10, 2), none));
    EXPECT_TRUE(label.editing());
}

} // namespace
} // namespace varo_ui::widget
