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

// The sample workbook laid out and drawn in a 1280x800 window (with the
// fixed-width text, so positions are plain arithmetic).
struct Window {
    ZellixApp app;
    automerge::Document doc;
    varo_ui::theme::Theme theme = varo_ui::theme::Theme::dark();
    varo_ui::text_render::TextRenderer text = varo_ui::text_render::TextRenderer::fixed_width();

    Window()
    {
        app.screenshot_mode = true;
        app.poll(doc);
        app.poll(doc);
        frame();
    }
    void frame()
    {
        varo_ui::scene::Scene scene;
        const varo_ui::presence::PresenceCtx presence = varo_ui::presence::PresenceCtx::empty();
        varo_ui::frame::compose(app, varo_ui::frame::FrameInputs{{1280, 800}, 1, theme, text, presence, {}}, scene);
    }
    bool send(const Event& event, Modifiers modifiers = {}) { return app.handle_event(doc, event, modifiers, 1); }
    bool key(Key which, std::string typed = {}, Modifiers modifiers = {})
    {
        KeyEvent event;
        event.key = std::move(which);
        event.text = std::move(typed);
        return send(event, modifiers);
    }
    void type(const std::string& typed)
    {
        for (const char c : typed) {
            key(Key::character(std::string(1, c)), std::string(1, c));
        }
    }
    void click(varo_ui::Point at)
    {
        send(PointerButtonEvent{PointerButton::primary, true, at, 1});
        send(PointerButtonEvent{PointerButton::primary, false, at, 1});
    }
    std::string stored(std::uint32_t col, std::uint32_t row) const
    {
        const SheetContents sheet = read_sheet_contents(doc, *doc_existing_sheet_map(doc, 0), 0);
        const std::string* raw = sheet.raw.find({col, row});
        return raw != nullptr ? *raw : std::string();
    }
};

TEST(GridEvents, TypingAndEnterCommitAndShowTheValueInTheSameEvent)
{
    Window w;
    select_cell(w.app.grid, 9, 0); // J1
    w.type("12");
    EXPECT_TRUE(w.key(Key::named(NamedKey::enter)));
    w.type("=J1*2");
    w.key(Key::named(NamedKey::tab));
    EXPECT_EQ(w.stored(9, 0), "12");
    EXPECT_EQ(w.stored(9, 1), "=J1*2");
    EXPECT_EQ(cell_value_at(w.app.grid, 9, 1), CellValue::number(24));
    EXPECT_EQ(active_cell(w.app.grid), (CellAddress{10, 1}));

    // Select all and fill down go through the shortcut modifier.
    select_range(w.app.grid, 9, 0, 9, 3);
    EXPECT_TRUE(w.key(Key::character("d"), {}, Modifiers{.control = true}));
    EXPECT_EQ(w.stored(9, 3), "12");
    EXPECT_EQ(w.app.status_message, "Filled down J1:J4");

    // A whole column's clearing is refused with a status text.
    select_range(w.app.grid, 9, 0, 9, 30000);
    w.key(Key::named(NamedKey::backspace));
    EXPECT_EQ(w.stored(9, 0), "12");
    EXPECT_EQ(w.app.status_message, "Selection too large to clear: 30001 cells (one edit holds at most 16384)");
}

TEST(GridEvents, DoubleClickOpensTheEditorAndTheFormulaBarEditsIt)
{
    Window w;
    const varo_ui::Rect b3 = cell_rect(w.app.grid, 1, 2);
    w.click(b3.center());
    w.click(b3.center());
    ASSERT_TRUE(w.app.grid.editor.has_value());
    EXPECT_EQ(w.app.grid.editor->text, "420");

    w.frame(); // measures the formula bar's caret stops
    const varo_ui::Rect bar = w.app.formula_text_rect;
    w.click({bar.x0 + 8 + 1 * 7.8 + 1, bar.center().y}); // after "4" at 0.6 em of 13
    EXPECT_EQ(editor_caret(w.app.grid), 1u);
    w.type("0");
    w.key(Key::named(NamedKey::enter));
    EXPECT_EQ(w.stored(1, 2), "4020");

    select_cell(w.app.grid, 9, 5);
    w.click(w.app.fx_box_rect.center());
    EXPECT_EQ(formula_bar_text(w.app.grid), "=");
    EXPECT_EQ(w.app.status_message, "Editing formula");
}

} // namespace
} // namespace zellix
