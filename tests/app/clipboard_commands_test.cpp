// Copy, cut and paste in the running application, over the in-process
// clipboard (tests never touch the desktop's): references moved, text from
// another program typed, a cut moved once, huge selections refused, and the
// shortcuts that call them.
#include "app/clipboard_commands.hpp"

#include "actions/action_builders.hpp"
#include "app_test_support.hpp"
#include "base/a1.hpp"
#include "varo_clipboard/clipboard.hpp"

#include <gtest/gtest.h>

namespace zellix {
namespace {

using namespace app_test;
namespace clip = varo_ui::text_selection;

// Each test starts from a sheet with A1 = 2, B1 = =A1*10, A2 = 0.5 as a percent and B2 =
// =SUM(A1:A2), so B1 shows 20 and B2 shows 250.00%, from a sum of 2.5.
class Clipboard : public PrivateFolders {
protected:
    void SetUp() override
    {
        PrivateFolders::SetUp();
        // Asserts the in-process clipboard before anything is copied, so these tests never reach
        // the desktop's, and empties it so no earlier test's text is pasted.
        ASSERT_EQ(clip::clipboard_backend(), clip::ClipboardBackend::in_process);
        clip::clipboard_copy("");
        ASSERT_TRUE(poll_until_settled(app_, doc_));
        std::vector<CellEdit> edits{{"2", 0, 0, std::nullopt},
                                    {"=A1*10", 1, 0, std::nullopt},
                                    {"0.5", 0, 1, NumberFormat::percent()},
                                    {"=SUM(A1:A2)", 1, 1, std::nullopt}};
        // CellEdit fields run raw text, column, row and format: {"=A1*10", 1, 0} is B1.
        ASSERT_TRUE(dispatch_action(app_.dispatch_state, doc_, make_set_cells_action(0, sheet_id_at(app_.view, 0), std::move(edits))).ok());
        refresh_after_change(app_, doc_);
    }

    // Clearing saved_ranges first leaves exactly one range selected.
    void select(std::uint32_t c0, std::uint32_t r0, std::uint32_t c1, std::uint32_t r1)
    {
        app_.grid.saved_ranges.clear();
        app_.grid.current_range = SelectionRange{c0, r0, c1, r1};
    }

    // Reads the grid's cache of raw inputs rather than the document, and returns an empty string
    // for a cell with no input.
    std::string raw(const char* a1) const
    {
        const auto at = parse_a1(a1).value();
        const std::string* text = app_.grid.raw_inputs->find({at.col, at.row});
        return text != nullptr ? *text : std::string();
    }

    // Control is held unless asked otherwise; the result is whether handle_event took the key.
    bool key(const char* character, bool control = true)
    {
        varo_ui::events::Modifiers modifiers;
        modifiers.control = control;
        return app_.handle_event(doc_, varo_ui::events::KeyEvent{varo_ui::events::Key::character(character), ""},
                                 modifiers, 1.0);
    }

    void paste() { paste_clipboard(app_.grid, app_.view, app_.clipboard, changes_); }

    ZellixApp app_;
    automerge::Document doc_;
    DocumentChanges changes_{app_, doc_};
};

TEST_F(Clipboard, CopiedFormulasPasteWithMovedReferencesAndFormats)
{
    select(0, 0, 1, 1);
    copy_selection(app_.grid, app_.clipboard, app_.persistence.status_message, false);
    EXPECT_EQ(app_.persistence.status_message, "Copied A1:B2");
    EXPECT_EQ(clip::clipboard_paste(), "2\t20\n50.00%\t250.00%");

    // A 2 by 2 copy pasted at D5 fills D5:E6, and each reference moves by 3 columns and 4 rows:
    // =A1*10 becomes =D5*10.
    select(3, 4, 3, 4);
    paste();
    EXPECT_EQ(app_.persistence.status_message, "Pasted into D5:E6");
    EXPECT_EQ(raw("E5"), "=D5*10");
    EXPECT_EQ(raw("E6"), "=SUM(D5:D6)");
    EXPECT_EQ(shown(app_, "D6"), "50.00%");
    EXPECT_EQ(shown(app_, "E6"), "250.00%");
    // A copy pastes again.
    select(0, 9, 0, 9);
    paste();
    EXPECT_EQ(raw("B10"), "=A10*10");
    EXPECT_TRUE(app_.clipboard);
}

TEST_F(Clipboard, TextFromAnotherProgramIsTypedAndTheCopyStays)
{
    select(0, 0, 0, 0);
    copy_selection(app_.grid, app_.clipboard, app_.persistence.status_message, false);
    // Text from outside that differs from the copy wins: CRLF breaks a row like LF, the trailing
    // newline adds no third row, so two rows of two cells land in C3:D4 and $3.50 is read as
    // currency.
    clip::clipboard_copy("7\t$3.50\r\n\tx\n");
    select(2, 2, 2, 2);
    paste();
    EXPECT_EQ(app_.persistence.status_message, "Pasted into C3:D4");
    EXPECT_EQ(raw("C3"), "7");
    EXPECT_EQ(shown(app_, "D3"), "$3.50");
    EXPECT_EQ(raw("D4"), "x");
    EXPECT_TRUE(app_.clipboard);
}

TEST_F(Clipboard, CutMovesTheCellsOnce)
{
    select(0, 0, 1, 0);
    copy_selection(app_.grid, app_.clipboard, app_.persistence.status_message, true);
    EXPECT_EQ(app_.persistence.status_message, "Cut A1:B1");
    EXPECT_EQ(raw("A1"), "2"); // nothing moves before the paste
    select(1, 3, 1, 3);
    paste();
    EXPECT_EQ(raw("A1"), "");
    EXPECT_EQ(raw("B1"), "");
    EXPECT_EQ(raw("B4"), "2");
    // The moved formula keeps =A1*10 unchanged, where a copy would have shifted it; the clipboard
    // is then emptied, so the cut moves only once.
    EXPECT_EQ(raw("C4"), "=A1*10"); // a cut keeps its texts
    EXPECT_FALSE(app_.clipboard);
}

TEST_F(Clipboard, HugeSelectionsAreRefusedWithAStatus)
{
    select(0, 0, 0, 0);
    copy_selection(app_.grid, app_.clipboard, app_.persistence.status_message, false);
    const Heads before = doc_.heads();
    // All of column A is 1048576 cells, over the 16384 limit, for the copy and then for the paste
    // into the same selection.
    select(0, 0, 0, 1048575);
    copy_selection(app_.grid, app_.clipboard, app_.persistence.status_message, false);
    EXPECT_EQ(app_.persistence.status_message, "Too many cells to copy: 1048576, at most 16384");
    EXPECT_EQ(app_.clipboard->text, "2"); // the earlier copy stays
    paste();
    EXPECT_EQ(app_.persistence.status_message, "Too many cells to paste: 1048576, at most 16384");
    // Heads unchanged show the refused paste wrote nothing.
    EXPECT_EQ(doc_.heads(), before);
}

TEST_F(Clipboard, NothingToPasteAndSeveralRanges)
{
    paste();
    EXPECT_EQ(app_.persistence.status_message, "Clipboard is empty");
    // Two ranges, D4 saved and B2 current; the copy spans both, so it holds the 3 rows 2 to 4.
    app_.grid.saved_ranges = {SelectionRange::cell(3, 3)};
    app_.grid.current_range = SelectionRange::cell(1, 1);
    copy_selection(app_.grid, app_.clipboard, app_.persistence.status_message, false);
    EXPECT_EQ(app_.persistence.status_message, "Copied bounding range B2");
    EXPECT_EQ(app_.clipboard->rows.size(), 3u);
}

TEST_F(Clipboard, ShortcutsCopyCutAndPaste)
{
    select(1, 0, 1, 0);
    EXPECT_TRUE(key("c"));
    EXPECT_EQ(app_.persistence.status_message, "Copied B1");
    select(1, 5, 1, 5);
    // An upper-case V with control also pastes; B1's =A1*10 lands in B6 as =A6*10.
    EXPECT_TRUE(key("V"));
    EXPECT_EQ(raw("B6"), "=A6*10");
    EXPECT_TRUE(key("x"));
    EXPECT_EQ(app_.persistence.status_message, "Cut B6");
    // A plain v is typed into the cell; with the editor open the shortcut
    // pastes the clipboard's text into it, and the cut waits.
    key("v", false);
    ASSERT_TRUE(app_.grid.editor);
    EXPECT_TRUE(key("v"));
    // B6 holds =A6*10, which shows 0, so pasting into an editor holding "v" gives "v0", and the
    // cut is still held.
    EXPECT_EQ(app_.grid.editor->text, "v0"); // B6 shows 0
    EXPECT_TRUE(app_.clipboard);
}

} // namespace
} // namespace zellix
