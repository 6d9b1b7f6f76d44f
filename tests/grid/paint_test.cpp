// The grid drawn into scenes: golden text dumps of a few views (measured by
// the fixed-width renderer, so the dumps do not depend on fonts; set
// ZELLIX_UPDATE_GOLDENS=1 to rewrite them, and ZELLIX_GRID_SHOTS to a folder
// to also render each view with the platform's fonts to a PNG there, to
// look at), and the drawing rules checked on the text runs themselves.

#include "grid/cell_editor.hpp"
#include "grid/grid_input.hpp"
#include "grid/grid_paint.hpp"
#include "grid/grid_selection.hpp"
#include "grid_test_support.hpp"
#include "test_support/golden.hpp"
#include "varo_ui_render/offscreen.hpp"
#include "varo_ui_render/pango_text.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

namespace zellix {
namespace {

using varo_ui::Color;
using varo_ui::scene::Scene;
using varo_ui::scene::TextRun;

// The path is joined from a compile-time string literal by adjacent-literal concatenation, so the
// goldens are read from and written to the source tree rather than the build folder.
const std::string golden_dir = ZELLIX_SOURCE_DIR "/tests/grid/golden";

// A function-local static, built on the first call, so every paint and every expected colour in
// these tests use one and the same theme.
const varo_ui::theme::Theme& theme()
{
    static const varo_ui::theme::Theme dark = varo_ui::theme::Theme::dark();
    return dark;
}

// Painting uses the fixed-width renderer, so text widths, and with them every position in a dump,
// are the same on any machine whatever fonts it has installed.
Scene paint(GridView& view)
{
    static const varo_ui::text_render::TextRenderer fixed = varo_ui::text_render::TextRenderer::fixed_width();
    Scene scene;
    paint_grid(view, scene, {}, fixed, theme());
    return scene;
}

// A small sheet: numbers, a text, an error, a boolean, a formula, a percent.
void give_sample(GridView& view)
{
    // Raw inputs and values are given separately, as an evaluation would pair them: B3's "=B2/4"
    // holds 300, which is 1200 / 4, and C3's "=1/0" holds a division-by-zero error. Only B5
    // carries a format, a percent.
    give_cells(view,
               {{{0, 0}, "Item"}, {{1, 0}, "Amount"}, {{0, 1}, "Rent"}, {{1, 1}, "1200"}, {{0, 2}, "Food"},
                {{1, 2}, "=B2/4"}, {{2, 2}, "=1/0"}, {{0, 3}, "Paid"}, {{1, 3}, "TRUE"}, {{1, 4}, "0.25"}},
               {{{0, 0}, CellValue::text("Item")},
                {{1, 0}, CellValue::text("Amount")},
                {{0, 1}, CellValue::text("Rent")},
                {{1, 1}, CellValue::number(1200)},
                {{0, 2}, CellValue::text("Food")},
                {{1, 2}, CellValue::number(300)},
                {{2, 2}, CellValue::error(ErrorKind::DivZero)},
                {{0, 3}, CellValue::text("Paid")},
                {{1, 3}, CellValue::boolean(true)},
                {{1, 4}, CellValue::number(0.25)}},
               {{{1, 4}, NumberFormat::percent()}});
}

// The name is used for both the golden file and the optional PNG. The set-up runs on a freshly
// made view before it is painted.
struct Scenario {
    const char* name;
    std::function<void(GridView&)> set_up;
};

const Scenario scenarios[] = {
    {"plain_sheet", [](GridView& view) { give_sample(view); }},
    {"selection_with_fill_handle",
     [](GridView& view) {
         give_sample(view);
         select_range(view, 1, 1, 2, 3);
         // A second range means two ranges are selected, and the fill handle is only offered for a
         // single range.
         add_selection_range(view, 0, 5, 0, 5);
         select_range(view, 1, 1, 2, 3); // one range again: the handle shows
     }},
    {"editor_with_formula",
     [](GridView& view) {
         give_sample(view);
         select_cell(view, 3, 1);
         begin_cell_edit(view, "=A1+B2+A1");
         // The caret moves to 4 and is then extended to 6, which selects characters 4 and 5 of
         // "=A1+B2+A1", the reference "B2".
         set_editor_caret(view, 4, false);
         set_editor_caret(view, 6, true);
     }},
    {"point_mode",
     [](GridView& view) {
         give_sample(view);
         select_cell(view, 3, 6);
         begin_cell_edit(view, "=SUM(");
         std::vector<PendingCellEdit> pending;
         // The pointer is at 56 + 108 + 54 across and 28 + 26 + 13 down, the centres of column B
         // and row 2 past the header band. Because the open formula ends in "(", the press points
         // rather than commits, and the move stretches the reference to B2:B5. The pending list is
         // never read, since nothing is committed.
         grid_pointer_down(view, false, false, pending, 56 + 108 + 54, 28 + 26 + 13);  // B2
         grid_pointer_move(view, 56 + 108 + 54, 28 + 26 * 4 + 13);                     // B5
     }},
    {"fill_preview",
     [](GridView& view) {
         give_sample(view);
         select_range(view, 1, 1, 1, 2);
         // The fill drag is placed directly in the gesture, so the preview is painted without
         // going through a press on the handle.
         view.gesture = gesture::FillDrag{{1, 1, 1, 2}, 1, 6};
     }},
};

TEST(GridPaint, SceneDumpsMatchTheirGoldens)
{
    for (const Scenario& scenario : scenarios) {
        // Each failure names the scenario it came from.
        SCOPED_TRACE(scenario.name);
        GridView view = view_of(520, 260);
        scenario.set_up(view);
        const Scene scene = paint(view);
        // Every layer the paint pushed must also have been popped.
        EXPECT_EQ(scene.open_layers(), 0u);
        const std::filesystem::path golden = golden_dir + "/" + scenario.name + ".txt";
        const std::string dump = varo_ui::scene::dump(scene);
        test_support::expect_golden(golden, dump);
        // The scenario is set up again on a fresh view, so the PNG is drawn from the same starting
        // state as the dump, using the platform's text renderer.
        if (const char* shots = std::getenv("ZELLIX_GRID_SHOTS")) {
            GridView shown = view_of(520, 260);
            scenario.set_up(shown);
            Scene real;
            paint_grid(shown, real, {}, varo_ui::text_render::make_text_renderer(), theme());
            varo_ui::offscreen::OffscreenRenderer renderer(520, 260);
            renderer.render_resilient(real);
            const std::vector<std::uint8_t> png = renderer.encode_png();
            // The file is written in binary mode so the PNG bytes pass through unchanged.
            std::ofstream(std::string(shots) + "/" + scenario.name + ".png", std::ios::binary)
                .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        }
    }
}

// Copies the text runs out of the scene's commands, keeping them in drawing order.
std::vector<TextRun> runs_of(const Scene& scene)
{
    std::vector<TextRun> out;
    for (const auto& command : scene.commands()) {
        if (const auto* run = std::get_if<TextRun>(&command)) {
            out.push_back(*run);
        }
    }
    return out;
}

// Returns the first run whose text matches exactly, or nullptr if there is none. That is why the
// tests assert on the result before reading its fields.
const TextRun* run_with(const std::vector<TextRun>& runs, const std::string& text)
{
    for (const TextRun& run : runs) {
        if (run.text == text) {
            return &run;
        }
    }
    return nullptr;
}

TEST(GridPaint, CellTextsTakeTheirColoursAndAlignments)
{
    GridView view = view_of();
    // B1 holds the number 12 but is formatted as text, so it is expected to start at the left like
    // a text rather than sit on the right.
    give_cells(view, {{{0, 0}, "=1/0"}, {{1, 0}, "12"}, {{2, 0}, "TRUE"}, {{3, 0}, "=A1*2"}, {{4, 0}, "abc"}},
               {{{0, 0}, CellValue::error(ErrorKind::DivZero)},
                {{1, 0}, CellValue::number(12)},
                {{2, 0}, CellValue::boolean(true)},
                {{3, 0}, CellValue::number(24)},
                {{4, 0}, CellValue::text("abc")}},
               {{{1, 0}, NumberFormat::text()}});
    // Cell texts are inset 6 units from the cell's left edge, and right-aligned texts end 6 units
    // before its right edge.
    const auto left_of = [&](std::uint32_t col) { return cell_rect(view, col, 0).x0 + 6; };
    const auto runs = runs_of(paint(view));
    const TextRun* error = run_with(runs, "#DIV/0!");
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->color, theme().colors.error);
    EXPECT_DOUBLE_EQ(error->origin.x, left_of(0));
    ASSERT_NE(run_with(runs, "12"), nullptr);
    EXPECT_DOUBLE_EQ(run_with(runs, "12")->origin.x, left_of(1)); // a number formatted as text
    ASSERT_NE(run_with(runs, "TRUE"), nullptr);
    EXPECT_DOUBLE_EQ(run_with(runs, "TRUE")->origin.x + run_with(runs, "TRUE")->width,
                     cell_rect(view, 2, 0).x1 - 6); // right-aligned

    view.formula_view = true;
    view.layout_dirty = true;
    const auto raw_runs = runs_of(paint(view));
    ASSERT_NE(run_with(raw_runs, "=A1*2"), nullptr);
    EXPECT_EQ(run_with(raw_runs, "=A1*2")->color, theme().colors.accent);
    EXPECT_DOUBLE_EQ(run_with(raw_runs, "=A1*2")->origin.x, left_of(3));
    ASSERT_NE(run_with(raw_runs, "abc"), nullptr);
    EXPECT_EQ(run_with(raw_runs, "abc")->color, theme().colors.text);
}

TEST(GridPaint, ANarrowCellDrawsNoText)
{
    GridView view = view_of();
    give_cells(view, {{{0, 0}, "x"}}, {{{0, 0}, CellValue::text("x")}});
    // The width of 3 is applied at once, and clearing the dirty flag keeps the paint from laying
    // the view out again before it draws.
    view.column_widths[0] = 3;
    relayout_grid(view);
    view.layout_dirty = false;
    EXPECT_EQ(run_with(runs_of(paint(view)), "x"), nullptr);
}

TEST(GridPaint, EqualReferencesShareAColourInTheTextAndTheBoxes)
{
    GridView view = view_of();
    begin_cell_edit(view, "=A1+B2+A1");
    const auto runs = runs_of(paint(view));
    std::vector<std::pair<std::string, Color>> spans;
    for (const TextRun& run : runs) {
        // Only runs at the body text size are kept. These are the editor's spans, which separates
        // them from the header labels.
        if (run.size == theme().text.body) {
            spans.emplace_back(run.text, run.color);
        }
    }
    // The colour belongs to the reference, not to where it appears. Both A1s take index 0, and B2,
    // the second distinct reference, takes index 1.
    const std::vector<std::pair<std::string, Color>> expected{
        {"=", theme().colors.text},
        {"A1", reference_highlight_color(0)},
        {"+", theme().colors.text},
        {"B2", reference_highlight_color(1)},
        {"+", theme().colors.text},
        {"A1", reference_highlight_color(0)},
    };
    EXPECT_EQ(spans, expected);
}

TEST(GridPaint, TheEditorGrowsOverEmptyNeighboursOnly)
{
    GridView view = view_of(1000, 400);
    give_cells(view, {{{2, 0}, "filled"}}, {{{2, 0}, CellValue::text("filled")}});
    // With the fixed-width renderer, 60 characters measure wider than two 108-unit columns.
    begin_cell_edit(view, std::string(60, 'w')); // wider than two columns
    const Scene scene = paint(view);
    // The editor's box is the last clip pushed: A1 and B1, not C1.
    const varo_ui::scene::PushLayer* box = nullptr;
    // The loop keeps overwriting the pointer, so it ends on the last layer pushed, which is the
    // editor's box.
    for (const auto& command : scene.commands()) {
        if (const auto* layer = std::get_if<varo_ui::scene::PushLayer>(&command)) {
            box = layer;
        }
    }
    ASSERT_NE(box, nullptr);
    const auto* rect = std::get_if<varo_ui::Rect>(&box->clip);
    ASSERT_NE(rect, nullptr);
    EXPECT_DOUBLE_EQ(rect->x0, cell_rect(view, 0, 0).x0);
    EXPECT_DOUBLE_EQ(rect->x1, cell_rect(view, 1, 0).x1);
}

TEST(GridPaint, SelectionOffScreenDrawsNoTintAndWholeColumnsLightEveryRowHeader)
{
    GridView view = view_of();
    select_range(view, 40, 150, 41, 160);
    // The huge negative amounts clamp the scroll to 0 on both axes.
    scroll_by(view, -1e9, -1e9); // back to the top-left; the range lies far below
    // The selection tint is the accent colour at 15% alpha. The check passes only if no fill of
    // exactly that colour was drawn.
    const Color tint = theme().colors.accent.with_alpha_factor(0.15F);
    const auto tinted = [&](const Scene& scene) {
        for (const auto& command : scene.commands()) {
            if (const auto* fill = std::get_if<varo_ui::scene::Fill>(&command); fill && fill->color == tint) {
                return true;
            }
        }
        return false;
    };
    EXPECT_FALSE(tinted(paint(view)));

    // With all of column B selected, every visible row header, labelled row + 1, is drawn in the
    // text colour. The header of A, which is not selected, stays muted.
    select_columns(view, 1, 1);
    const auto runs = runs_of(paint(view));
    for (const std::uint32_t row : visible_rows(view)) {
        const TextRun* label = run_with(runs, std::to_string(row + 1));
        ASSERT_NE(label, nullptr) << row;
        EXPECT_EQ(label->color, theme().colors.text) << row;
    }
    EXPECT_EQ(run_with(runs, "A")->color, theme().colors.muted_text);
    EXPECT_EQ(run_with(runs, "B")->color, theme().colors.text);
}

TEST(GridPaint, DrawingWalksOnlyWhatIsVisible)
{
    // A sheet far larger than the window: the scene stays the size of the
    // visible part, wherever the view is scrolled.
    GridView view = view_of(1280, 800);
    std::vector<SheetCells::Entry> raw;
    std::vector<SheetValues::Entry> values;
    for (std::uint32_t row = 0; row < 2000; ++row) {
        for (std::uint32_t col = 0; col < 50; ++col) {
            raw.push_back({{col, row}, "1"});
            values.push_back({{col, row}, CellValue::number(1)});
        }
    }
    give_cells(view, std::move(raw), std::move(values));
    // The sheet has 100000 cells, 2000 rows by 50 columns, yet the command count stays below 2000
    // both at the top-left and after a scroll far into the sheet.
    const std::size_t top = paint(view).size();
    scroll_by(view, 3000, 30000);
    const std::size_t further = paint(view).size();
    EXPECT_LT(top, 2000u);
    EXPECT_LT(further, 2000u);
}

} // namespace
} // namespace zellix
