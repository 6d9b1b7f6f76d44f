/*
 * Drives the grid through EventWindow as the platform would. It types values and formulas, and
 * Enter or Tab commits them, so the document and the evaluated value change in the same event. It
 * also covers fill-down and the refusal to clear a too-large selection. Finally it covers the
 * double click that opens the editor and the formula bar, where a click places the caret and the
 * fx box starts a formula.
 */
#include "event_window.hpp"

#include "app/zellix_app.hpp"
#include "doc/sheet_cells.hpp"
#include "doc/workbook_schema.hpp"
#include "grid/cell_editor.hpp"
#include "grid/grid_selection.hpp"
#include "varo_ui/frame.hpp"
#include "varo_ui/presence.hpp"
#include "varo_ui/theme.hpp"

#include <gtest/gtest.h>

#include <string>

namespace zellix {
namespace {

using namespace varo_ui::events;

using Window = app_test::EventWindow;

TEST(GridEvents, TypingAndEnterCommitAndShowTheValueInTheSameEvent)
{
    Window w;
    select_cell(w.app.grid, 9, 0); // J1
    w.type("12");
    // Enter commits J1 and moves down, so the formula lands in J2. Tab then commits it and moves
    // right to K2, CellAddress{10, 1}.
    EXPECT_TRUE(w.key(Key::named(NamedKey::enter)));
    w.type("=J1*2");
    w.key(Key::named(NamedKey::tab));
    EXPECT_EQ(w.stored(9, 0), "12");
    EXPECT_EQ(w.stored(9, 1), "=J1*2");
    EXPECT_EQ(cell_value_at(w.app.grid, 9, 1), CellValue::number(24));
    EXPECT_EQ(active_cell(w.app.grid), (CellAddress{10, 1}));

    // Select all and fill down go through the shortcut modifier.
    select_range(w.app.grid, 9, 0, 9, 3);
    // Fills J1's "12" down through J4.
    EXPECT_TRUE(w.key(Key::character("d"), {}, Modifiers{.control = true}));
    EXPECT_EQ(w.stored(9, 3), "12");
    EXPECT_EQ(w.app.persistence.status_message, "Filled down J1:J4");

    // A whole column's clearing is refused with a status text.
    select_range(w.app.grid, 9, 0, 9, 30000);
    w.key(Key::named(NamedKey::backspace));
    EXPECT_EQ(w.stored(9, 0), "12");
    EXPECT_EQ(w.app.persistence.status_message, "Selection too large to clear: 30001 cells (one edit holds at most 16384)");
}

TEST(GridEvents, DoubleClickOpensTheEditorAndTheFormulaBarEditsIt)
{
    Window w;
    const varo_ui::Rect b3 = cell_rect(w.app.grid, 1, 2);
    w.click(b3.center());
    // A second click on the same cell opens the editor on the stored "420".
    w.click(b3.center());
    ASSERT_TRUE(w.app.grid.editor.has_value());
    EXPECT_EQ(w.app.grid.editor->text, "420");

    w.frame(); // measures the formula bar's caret stops
    const varo_ui::Rect bar = w.app.chrome.formula_text_rect;
    // 8 px of padding plus one 7.8 px character plus 1 px lands just past "4", so the caret is at
    // 1.
    w.click({bar.x0 + 8 + 1 * 7.8 + 1, bar.center().y}); // after "4" at 0.6 em of 13
    EXPECT_EQ(editor_caret(w.app.grid), 1u);
    w.type("0");
    w.key(Key::named(NamedKey::enter));
    // Typing "0" after "4" in "420" gives "4020".
    EXPECT_EQ(w.stored(1, 2), "4020");

    select_cell(w.app.grid, 9, 5);
    w.click(w.app.chrome.fx_box_rect.center());
    // Pressing the fx box on an empty cell opens the editor with "=".
    EXPECT_EQ(formula_bar_text(w.app.grid), "=");
    EXPECT_EQ(w.app.persistence.status_message, "Editing formula");
}

} // namespace
} // namespace zellix
