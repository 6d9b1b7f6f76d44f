#include "grid/cell_editor.hpp"
#include "grid/grid_input.hpp"
#include "grid/grid_selection.hpp"
#include "grid_test_support.hpp"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

namespace zellix {
namespace {

using varo_ui::events::Key;
using varo_ui::events::KeyEvent;
using varo_ui::events::Modifiers;
using varo_ui::events::NamedKey;

// The centre of a cell of a view at scale 1, unscrolled, with default sizes.
double cx(std::uint32_t col) { return 56 + 108.0 * col + 54; }
double cy(std::uint32_t row) { return 28 + 26.0 * row + 13; }

KeyEvent key_event(varo_ui::events::Key key, std::string text = {},
                   varo_ui::events::KeyState state = varo_ui::events::KeyState::pressed, bool composing = false)
{
    KeyEvent event;
    event.key = std::move(key);
    event.text = std::move(text);
    event.state = state;
    event.composing = composing;
    return event;
}

struct Harness {
    GridView view = view_of();
    std::vector<PendingCellEdit> pending;

    bool key(NamedKey k, Modifiers m = {}) { return grid_key_input(view, key_event(Key::named(k)), m, pending); }
    bool type(const std::string& text, Modifiers m = {})
    {
        bool handled = true;
        for (const char c : text) {
            handled = grid_key_input(view, key_event(Key::character(std::string(1, c)), std::string(1, c)), m, pending)
                && handled;
        }
        return handled;
    }
    bool press(std::uint32_t col, std::uint32_t row, bool extend = false, bool add = false)
    {
        return grid_pointer_down(view, extend, add, pending, cx(col), cy(row));
    }
    void drag_to(std::uint32_t col, std::uint32_t row) { grid_pointer_move(view, cx(col), cy(row)); }
    std::string text() const { return view.editor ? view.editor->text : "<closed>"; }
};

TEST(GridKeys, ControlClickAddsARangeAndBackspaceClearsEveryCellOnce)
{
    Harness h;
    h.press(0, 0);
    h.drag_to(0, 2);
    end_pointer_drag(h.view);
    h.press(1, 1, false, true);
    EXPECT_EQ(selection_label(h.view), "4 cells");
    EXPECT_TRUE(h.key(NamedKey::backspace));
    EXPECT_EQ(h.pending, (std::vector<PendingCellEdit>{{"", 0, 0}, {"", 0, 1}, {"", 0, 2}, {"", 1, 1}}));
}

TEST(GridKeys, ClearingAWholeColumnOfAHugeExtentIsRefusedWithAStatusText)
{
    Harness h;
    select_range(h.view, 0, 0, 0, 20000);
    h.key(NamedKey::delete_key);
    EXPECT_TRUE(h.pending.empty());
    ASSERT_TRUE(h.view.status_note.has_value());
    EXPECT_EQ(*h.view.status_note, "Selection too large to clear: 20001 cells (one edit holds at most 16384)");
}

TEST(GridKeys, KeysWithAndWithoutAnEditor)
{
    const Modifiers shift{.shift = true};
    {
        Harness h; // Enter and Tab move; Shift reverses them without an editor
        select_cell(h.view, 2, 2);
        h.key(NamedKey::enter, shift);
        EXPECT_EQ(h.view.current_range, SelectionRange::cell(2, 1));
        h.key(NamedKey::tab, shift);
        EXPECT_EQ(h.view.current_range, SelectionRange::cell(1, 1));
    }
    {
        Harness h; // with an editor Shift+Enter still commits and moves down
        select_cell(h.view, 2, 2);
        h.type("12");
        h.key(NamedKey::enter, shift);
        EXPECT_EQ(h.pending, (std::vector<PendingCellEdit>{{"12", 2, 2}}));
        EXPECT_EQ(h.view.current_range, SelectionRange::cell(2, 3));
        EXPECT_FALSE(h.view.editor.has_value());
    }
    {
        Harness h; // Home with Shift keeps the anchor
        select_cell(h.view, 3, 4);
        h.key(NamedKey::home, shift);
        EXPECT_EQ(h.view.current_range, (SelectionRange{3, 4, 0, 4}));
        h.key(NamedKey::home);
        EXPECT_EQ(h.view.current_range, SelectionRange::cell(0, 4));
    }
    {
        Harness h; // Escape drops the editor; F2 opens it on the raw input
        give_cells(h.view, {{{0, 0}, "=B1"}});
        h.type("x");
        EXPECT_TRUE(h.key(NamedKey::escape));
        EXPECT_FALSE(h.view.editor.has_value());
        EXPECT_TRUE(h.pending.empty());
        EXPECT_FALSE(h.key(NamedKey::escape));
        h.key(NamedKey::f2);
        EXPECT_EQ(h.text(), "=B1");
        EXPECT_EQ(editor_caret(h.view), 3u);
    }
    {
        Harness h; // shortcut letters and End are not the grid's without an editor
        EXPECT_FALSE(h.type("c", Modifiers{.control = true}));
        EXPECT_FALSE(h.key(NamedKey::end));
        EXPECT_FALSE(h.key(NamedKey::space));
        EXPECT_FALSE(h.view.editor.has_value());
        // a released key and a key an input method composes are ignored
        EXPECT_FALSE(grid_key_input(h.view, key_event(Key::named(NamedKey::enter), "", varo_ui::events::KeyState::released),
                                    {}, h.pending));
        EXPECT_FALSE(grid_key_input(h.view, key_event(Key::character("a"), "a", varo_ui::events::KeyState::pressed, true),
                                    {}, h.pending));
    }
}

TEST(GridKeys, ACellTextTooLongForACellStaysInTheEditor)
{
    Harness h;
    begin_cell_edit(h.view, std::string(32769, 'x'));
    h.key(NamedKey::enter);
    EXPECT_TRUE(h.pending.empty());
    EXPECT_TRUE(h.view.editor.has_value());
    EXPECT_EQ(h.view.current_range, SelectionRange::cell(0, 0));
    EXPECT_TRUE(h.view.status_note.has_value());
}

TEST(CellEditor, CaretAndSelectionCountCharactersOverMultiByteText)
{
    Harness h;
    begin_cell_edit(h.view, "aé€😀b"); // 1, 2, 3, 4 and 1 bytes
    EXPECT_EQ(editor_caret(h.view), 5u);
    h.key(NamedKey::arrow_left);
    h.key(NamedKey::arrow_left, Modifiers{.shift = true});
    EXPECT_EQ(editor_caret(h.view), 3u);
    EXPECT_EQ(editor_selection(h.view), (CharRange{3, 4}));
    EXPECT_EQ(editor_selected_text(h.view), "😀");
    set_editor_caret(h.view, 1, false);
    set_editor_caret(h.view, 3, true);
    EXPECT_EQ(editor_selected_text(h.view), "é€");
    EXPECT_EQ(editor_cut(h.view), "é€");
    EXPECT_EQ(h.text(), "a😀b");
    h.key(NamedKey::delete_key);
    EXPECT_EQ(h.text(), "ab");
    set_editor_caret(h.view, 99, false); // clamped to the end
    EXPECT_EQ(editor_caret(h.view), 2u);
    h.key(NamedKey::backspace);
    EXPECT_EQ(h.text(), "a");
    editor_paste(h.view, "a\tb\r\nc");
    EXPECT_EQ(h.text(), "aa b  c");
    editor_select_all(h.view);
    h.type("z");
    EXPECT_EQ(h.text(), "z");
    EXPECT_FALSE(editor_cut(h.view).has_value());
}

TEST(CellEditor, FormulaBarAndHighlightedFormulaFollowTheEditorOrTheActiveCell)
{
    Harness h;
    give_cells(h.view, {{{0, 0}, "=B2*2"}, {{1, 0}, "text"}});
    EXPECT_EQ(formula_bar_text(h.view), "=B2*2");
    EXPECT_EQ(active_formula_body(h.view), "B2*2");
    select_cell(h.view, 1, 0);
    EXPECT_FALSE(active_formula_body(h.view).has_value());
    h.type("=C");
    EXPECT_TRUE(editing_formula(h.view));
    EXPECT_EQ(formula_bar_text(h.view), "=C");
    EXPECT_EQ(active_formula_body(h.view), "C");
}

// Point mode: what clicks and drags do to the formula being typed.
TEST(PointMode, InsertsReplacesAndLeavesReferences)
{
    {
        Harness h;
        h.type("=SUM(");
        EXPECT_TRUE(h.press(2, 2));
        EXPECT_EQ(h.text(), "=SUM(C3");
        h.drag_to(3, 4);
        EXPECT_EQ(h.text(), "=SUM(C3:D5");
        h.drag_to(1, 0); // dragging up and left normalises the range
        EXPECT_EQ(h.text(), "=SUM(B1:C3");
        end_pointer_drag(h.view);
        h.press(4, 0); // point mode stays on: the next click replaces
        EXPECT_EQ(h.text(), "=SUM(E1");
        h.type(")");
        h.press(5, 5); // ")" is no trigger: the edit is committed
        EXPECT_EQ(h.pending, (std::vector<PendingCellEdit>{{"=SUM(E1)", 0, 0}}));
        EXPECT_EQ(h.view.current_range, SelectionRange::cell(5, 5));
    }
    {
        Harness h; // a click on the edited cell commits and selects it
        select_cell(h.view, 1, 1);
        h.type("=1+");
        h.press(1, 1);
        EXPECT_EQ(h.pending, (std::vector<PendingCellEdit>{{"=1+", 1, 1}}));
        EXPECT_FALSE(h.view.editor.has_value());
    }
    {
        Harness h; // inserts at the caret with text after it; a second click replaces to the end
        begin_cell_edit(h.view, "=A1+*3");
        set_editor_caret(h.view, 4, false);
        h.press(1, 1);
        EXPECT_EQ(h.text(), "=A1+B2*3");
        end_pointer_drag(h.view);
        h.press(2, 3);
        EXPECT_EQ(h.text(), "=A1+C4");
        EXPECT_EQ(editor_caret(h.view), 6u);
    }
    {
        Harness h; // typing ends point mode; a plain text never points
        h.type("=A1+");
        h.press(1, 1);
        h.type("-");
        EXPECT_FALSE(h.view.point_ref_start.has_value());
        h.press(2, 2);
        EXPECT_EQ(h.text(), "=A1+B2-C3");
        Harness t;
        t.type("a+");
        t.press(2, 2);
        EXPECT_EQ(t.pending, (std::vector<PendingCellEdit>{{"a+", 0, 0}}));
    }
}

TEST(FillHandle, DragTargetsGoDownOrRightNeverUpOrLeft)
{
    const CellRange source{1, 1, 2, 2}; // B2:C3
    EXPECT_EQ(fill_drag_target(source, 4, 3), (CellRange{3, 1, 4, 2}));  // E4: right to D2:E3
    EXPECT_EQ(fill_drag_target(source, 4, 4), (CellRange{1, 3, 2, 4}));  // E5: a tie goes down
    EXPECT_EQ(fill_drag_target(source, 1, 1), std::nullopt);             // inside
    EXPECT_EQ(fill_drag_target(source, 0, 0), std::nullopt);             // above and left
    EXPECT_EQ(fill_drag_target(source, 0, 5), (CellRange{1, 3, 2, 5}));  // below, left of the source
    EXPECT_EQ(fill_drag_target(source, 6, 0), (CellRange{3, 1, 6, 2}));  // right, above the source
}

TEST(FillHandle, PressOnTheHandleDragAndReleaseLeaveAPendingFill)
{
    Harness h;
    select_range(h.view, 0, 0, 0, 1); // A1:A2
    const varo_ui::Rect handle = *fill_handle_rect(h.view);
    ASSERT_TRUE(grid_pointer_down(h.view, false, false, h.pending, handle.x1 + 2, handle.y1 + 2));
    EXPECT_TRUE(std::holds_alternative<gesture::FillDrag>(h.view.gesture));
    h.drag_to(0, 4);
    end_pointer_drag(h.view);
    EXPECT_EQ(h.view.pending_fill, (PendingFill{{0, 0, 0, 1}, {0, 2, 0, 4}}));
    EXPECT_EQ(h.view.current_range, (SelectionRange{0, 0, 0, 4}));

    Harness inside; // a drag ending inside the source fills nothing
    fill_to_cell(inside.view, 0, 0);
    EXPECT_FALSE(inside.view.pending_fill.has_value());
}

TEST(GridPointer, HeaderPressesSelectWholeColumnsAndRows)
{
    Harness h;
    ASSERT_TRUE(grid_pointer_down(h.view, false, false, h.pending, cx(2), 10)); // C's header
    EXPECT_EQ(h.view.current_range, (SelectionRange{2, 199, 2, 0}));
    grid_pointer_down(h.view, true, false, h.pending, cx(4), 10); // Shift: E, anchor stays at C
    EXPECT_EQ(h.view.current_range, (SelectionRange{2, 199, 4, 0}));
    grid_pointer_down(h.view, false, true, h.pending, 20, cy(3)); // Control: row 4 added
    EXPECT_EQ(h.view.saved_ranges.size(), 1u);
    EXPECT_EQ(h.view.current_range, (SelectionRange{47, 3, 0, 3}));
    EXPECT_TRUE(cell_selected(h.view, 3, 150));
    EXPECT_TRUE(cell_selected(h.view, 40, 3));
    EXPECT_FALSE(cell_selected(h.view, 40, 4));
    // A double click opens the editor on the cell's raw input.
    give_cells(h.view, {{{1, 1}, "hello"}});
    EXPECT_TRUE(select_cell_at(h.view, cx(1), cy(1)));
    EXPECT_EQ(h.text(), "hello");
    EXPECT_TRUE(h.view.saved_ranges.empty());
    EXPECT_FALSE(select_cell_at(h.view, 5, 5)); // the corner
}

} // namespace
} // namespace zellix
