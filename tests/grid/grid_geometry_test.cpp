#include "grid/fitted_widths.hpp"
#include "grid/grid_input.hpp"
#include "grid/grid_selection.hpp"
#include "grid/grid_view.hpp"
#include "grid_test_support.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <variant>

namespace zellix {
namespace {

using varo_ui::Rect;

TEST(GridView, StartsAsTheViewOfAnEmptySheet)
{
    const GridView view;
    EXPECT_EQ(view.extent_cols, 48u);
    EXPECT_EQ(view.extent_rows, 200u);
    EXPECT_EQ(view.column_edges.size(), 49u);
    EXPECT_EQ(view.row_edges.size(), 201u);
    EXPECT_DOUBLE_EQ(view.column_edges.back(), 48 * 108.0);
    EXPECT_EQ(view.current_range, SelectionRange::cell(0, 0));
    EXPECT_EQ(view.gesture, PointerGesture{gesture::None{}});
    EXPECT_TRUE(view.layout_dirty);
    EXPECT_TRUE(view.needs_redraw);
}

TEST(GridView, ScaleIsClampedAndASameScaleChangesNothing)
{
    const struct {
        double given;
        double kept;
    } cases[] = {{0.2, 0.5}, {10, 4}, {std::numeric_limits<double>::quiet_NaN(), 1},
                 {std::numeric_limits<double>::infinity(), 1}, {2, 2}};
    for (const auto& c : cases) {
        GridView view = view_of();
        set_grid_scale(view, 3); // something else first
        set_grid_scale(view, c.given);
        EXPECT_DOUBLE_EQ(view.scale, c.kept) << c.given;
        EXPECT_DOUBLE_EQ(view.column_edges[1], 108 * c.kept);
    }
    GridView view = view_of();
    set_grid_scale(view, 2);
    view.layout_dirty = false;
    set_grid_scale(view, 2);
    EXPECT_FALSE(view.layout_dirty);
}

TEST(GridView, ExtentGrowsWithTheCellsWithinTheSheetGridAndNeverShrinks)
{
    GridView view = view_of();
    give_cells(view, {{{3, 9}, "x"}}); // D10
    EXPECT_EQ(view.extent_cols, 48u);
    EXPECT_EQ(view.extent_rows, 200u);
    give_cells(view, {{{51, 299}, "x"}}); // AZ300
    EXPECT_EQ(view.extent_cols, 55u);
    EXPECT_EQ(view.extent_rows, 307u);
    give_cells(view, {});
    EXPECT_EQ(view.extent_cols, 55u);
    EXPECT_EQ(view.extent_rows, 307u);
    give_cells(view, {{{16383, 1048575}, "x"}}); // XFD1048576
    EXPECT_EQ(view.extent_cols, 16384u);
    EXPECT_EQ(view.extent_rows, 1048576u);
    EXPECT_EQ(view.row_edges.size(), 1048577u);
    select_cell(view, 16383, 1048575);
    EXPECT_EQ(view.extent_cols, 16384u);
    EXPECT_EQ(view.extent_rows, 1048576u);
    // The last cell is hit where it is drawn.
    const Rect last = cell_rect(view, 16383, 1048575);
    EXPECT_EQ(hit_test_cell(view, last.x0 + 1, last.y0 + 1), (GridHit{1, 16383, 1048575}));
}

// After an edit the extent is what the cells now give: a changed cell
// beyond it grows it when it holds text, not when its text went.
TEST(GridView, ExtentAfterAnEditGrowsForChangedCellsThatHoldText)
{
    GridView view = view_of();
    give_cells(view, {{{3, 9}, "x"}});
    const auto edit = [&](std::vector<SheetCells::Entry> raw, std::vector<CellAddress> changed) {
        set_sheet_data(view, std::make_shared<const SheetCells>(SheetCells::from_entries(std::move(raw))),
                       view.formats, view.values, &changed);
    };
    edit({{{3, 9}, "x"}}, {{60, 0}, {70, 9}}); // emptied cells far right
    EXPECT_EQ(view.extent_cols, 48u);
    edit({{{3, 9}, "x"}, {{60, 0}, "y"}, {{70, 1}, "z"}}, {{60, 0}, {70, 1}, {80, 2}});
    EXPECT_EQ(view.extent_cols, 74u);
    EXPECT_EQ(view.extent_rows, 200u);
    edit({{{3, 9}, "x"}, {{60, 0}, "y"}}, {{70, 1}});
    EXPECT_EQ(view.extent_cols, 74u); // never shrinks
}

TEST(GridView, HitTestFindsLaidOutCellsOnly)
{
    GridView view = view_of();
    EXPECT_EQ(hit_test_cell(view, 56, 28), (GridHit{1, 0, 0}));
    EXPECT_EQ(hit_test_cell(view, 56 + 108, 28 + 26), (GridHit{1, 1, 1})); // edges belong to the next cell
    EXPECT_EQ(hit_test_cell(view, 56 + 107.9, 28 + 25.9), (GridHit{1, 0, 0}));
    EXPECT_EQ(hit_test_cell(view, 10, 10).found, 0u);     // the corner square
    EXPECT_EQ(hit_test_cell(view, 990, 590).found, 0u);   // between the scrollbars
    EXPECT_EQ(hit_test_cell(view, 984, 100).found, 0u);   // the vertical track
    EXPECT_EQ(hit_test_cell(view, 100, 584).found, 0u);   // the horizontal track

    // Right of the last laid-out column (3 columns of 108 after a narrow scroll).
    view.scroll_x = max_scroll_x(view);
    const double last_edge_on_screen = 56 + view.column_edges.back() - view.scroll_x;
    EXPECT_EQ(hit_test_cell(view, last_edge_on_screen - 1, 100).col, 47u);

    GridView narrow = view_of();
    narrow.extent_cols = 2;
    relayout_grid(narrow);
    EXPECT_EQ(hit_test_cell(narrow, 56 + 216 + 5, 100).found, 0u);
}

// The binary search agrees with the walk the view's edges describe, on
// every boundary and in between, with uneven widths and a scroll.
TEST(GridView, HitTestAgreesWithAWalkOverTheWidths)
{
    std::mt19937 random(7);
    GridView view = view_of(1400, 900);
    for (std::uint32_t col = 0; col < 48; col += 3) {
        view.column_widths[col] = 40 + static_cast<double>(random() % 300);
    }
    for (std::uint32_t row = 0; row < 200; row += 7) {
        view.row_heights[row] = 18 + static_cast<double>(random() % 60);
    }
    set_grid_scale(view, 1.25);
    view.scroll_x = 333.3;
    view.scroll_y = 517.25;
    const auto walk = [](const GridView& v, double content, bool columns) -> std::optional<std::uint32_t> {
        double sum = 0;
        const std::uint32_t extent = columns ? v.extent_cols : v.extent_rows;
        for (std::uint32_t i = 0; i < extent; ++i) {
            const double size = columns ? column_width(v, i) : row_height(v, i);
            if (content >= sum && content < sum + size) {
                return i;
            }
            sum += size;
        }
        return std::nullopt;
    };
    const Rect cells = grid_content_rect(view);
    for (int i = 0; i < 3000; ++i) {
        const double x = cells.x0 + std::uniform_real_distribution<double>(0, cells.width())(random);
        const double y = cells.y0 + std::uniform_real_distribution<double>(0, cells.height())(random);
        const GridHit hit = hit_test_cell(view, x, y);
        const auto col = walk(view, view.scroll_x + (x - cells.x0), true);
        const auto row = walk(view, view.scroll_y + (y - cells.y0), false);
        ASSERT_EQ(hit.found == 1, col && row);
        if (hit.found == 1) {
            ASSERT_EQ(hit.col, *col);
            ASSERT_EQ(hit.row, *row);
        }
    }
    // Exactly on a column's left edge.
    const double left_of_5 = cells.x0 + view.column_edges[5] - view.scroll_x;
    EXPECT_EQ(hit_test_cell(view, left_of_5, cells.y0 + 1).col, 5u);
}

TEST(GridView, VisibleColumnsIncludeCutOnesButNotOneStartingAtTheBorder)
{
    // A cell area exactly 3 columns wide: 56 + 3 * 108 + 16.
    GridView view = view_of(56 + 324 + 16);
    EXPECT_EQ(visible_columns(view), (std::vector<std::uint32_t>{0, 1, 2}));
    view.scroll_x = 50;
    EXPECT_EQ(visible_columns(view), (std::vector<std::uint32_t>{0, 1, 2, 3}));
    view.scroll_x = 108;
    EXPECT_EQ(visible_columns(view), (std::vector<std::uint32_t>{1, 2, 3}));
}

TEST(GridView, ResizeGrabsWithinFourUnitsAndStopsAtTheNarrowestWidth)
{
    GridView view = view_of();
    set_grid_scale(view, 2);
    const double border = 112 + 216; // column A's right border on screen
    EXPECT_TRUE(header_resize_press(view, border + 8, 10));
    const auto* column_resize = std::get_if<gesture::Resizing>(&view.gesture);
    ASSERT_NE(column_resize, nullptr);
    EXPECT_EQ(column_resize->axis, ResizeAxis::column);
    EXPECT_EQ(column_resize->index, 0u);
    end_pointer_drag(view);
    EXPECT_FALSE(header_resize_press(view, border + 8.001, 10));
    EXPECT_TRUE(header_resize_press(view, border - 8, 10));
    grid_pointer_move(view, border - 400, 10);
    EXPECT_DOUBLE_EQ(column_width(view, 0), 80); // 40s
    EXPECT_DOUBLE_EQ(view.column_widths[0], 40);
    set_grid_scale(view, 1);
    EXPECT_DOUBLE_EQ(column_width(view, 0), 40); // keeps its proportion
    end_pointer_drag(view);
    EXPECT_EQ(view.gesture, PointerGesture{gesture::None{}});

    // Rows: the bottom border of row 2 in the row header.
    EXPECT_TRUE(header_resize_press(view, 20, 28 + 2 * 26 + 3));
    const auto* row_resize = std::get_if<gesture::Resizing>(&view.gesture);
    ASSERT_NE(row_resize, nullptr);
    EXPECT_EQ(row_resize->axis, ResizeAxis::row);
    EXPECT_EQ(row_resize->index, 1u);
    grid_pointer_move(view, 20, 28 + 2 * 26 + 3 + 30);
    EXPECT_DOUBLE_EQ(row_height(view, 1), 56);
    EXPECT_DOUBLE_EQ(view.row_edges[2], 26 + 56);
}

TEST(GridView, ScrollbarThumbFollowsTheContent)
{
    // Content that fits: the thumb fills its track; a press does not scroll.
    GridView small = view_of(1000, 600);
    small.extent_cols = 2;
    small.extent_rows = 3;
    relayout_grid(small);
    const Rect track = vertical_scrollbar_track(small);
    EXPECT_EQ(scrollbar_thumb(small, ScrollAxis::vertical),
              (Rect{track.x0 + 2, track.y0, track.x1 - 2, track.y1}));
    EXPECT_TRUE(scrollbar_press(small, track.x0 + 5, track.y1 - 3));
    EXPECT_EQ(small.scroll_y, 0);

    // Content twice as long as the view: half the track, and at the end of
    // the scroll range the thumb touches the track's end.
    GridView view = view_of(1000, 28 + 26 * 100 + 16);
    view.extent_rows = 200;
    relayout_grid(view);
    const Rect vtrack = vertical_scrollbar_track(view);
    const Rect thumb = scrollbar_thumb(view, ScrollAxis::vertical);
    EXPECT_DOUBLE_EQ(thumb.height(), vtrack.height() / 2);
    view.scroll_y = max_scroll_y(view);
    EXPECT_DOUBLE_EQ(scrollbar_thumb(view, ScrollAxis::vertical).y1, vtrack.y1);

    // A press below the thumb puts its centre under the pointer; a drag
    // moves the content by the track's proportion.
    view.scroll_y = 0;
    const double p = vtrack.y0 + vtrack.height() * 0.75;
    EXPECT_TRUE(scrollbar_press(view, vtrack.x0 + 5, p));
    const auto* thumb_drag = std::get_if<gesture::ThumbDrag>(&view.gesture);
    ASSERT_NE(thumb_drag, nullptr);
    EXPECT_EQ(thumb_drag->axis, ScrollAxis::vertical);
    EXPECT_NEAR(view.scroll_y, max_scroll_y(view), 1e-9);
    grid_pointer_move(view, vtrack.x0 + 5, p - vtrack.height() / 4);
    EXPECT_NEAR(view.scroll_y, max_scroll_y(view) / 2, 1e-9);
}

TEST(GridView, EnsureActiveVisibleScrollsTheLeastAmount)
{
    GridView view = view_of();
    select_cell(view, 20, 100);
    const Rect cells = grid_content_rect(view);
    const Rect active = cell_rect(view, 20, 100);
    EXPECT_DOUBLE_EQ(active.x1, cells.x1);
    EXPECT_DOUBLE_EQ(active.y1, cells.y1);
    select_cell(view, 2, 3);
    EXPECT_DOUBLE_EQ(cell_rect(view, 2, 3).x0, cells.x0);
    EXPECT_DOUBLE_EQ(cell_rect(view, 2, 3).y0, cells.y0);
}

TEST(GridView, FillHandleShowsAtTheRangesCornerWhenInReach)
{
    GridView view = view_of();
    view.current_range = {1, 1, 2, 3};
    const Rect corner = cell_rect(view, 2, 3);
    EXPECT_EQ(fill_handle_rect(view), (Rect{corner.x1 - 4, corner.y1 - 4, corner.x1 + 4, corner.y1 + 4}));
    view.saved_ranges.push_back(SelectionRange::cell(0, 0));
    EXPECT_FALSE(fill_handle_rect(view));
    view.saved_ranges.clear();
    view.scroll_y = 1000;
    EXPECT_FALSE(fill_handle_rect(view));
}

// Widths by text, so the fit's arithmetic is exact; counts its calls.
class TableShaper final : public varo_ui::text_render::TextShaper {
public:
    std::map<std::string, double> widths;
    mutable int calls = 0;
    double measure(std::string_view text, double, const varo_ui::scene::TextStyle&) const override
    {
        ++calls;
        const auto found = widths.find(std::string(text));
        return found == widths.end() ? 50 : found->second;
    }
};

TEST(GridView, FittedWidthsFollowTheShownTexts)
{
    auto shaper = std::make_shared<TableShaper>();
    shaper->widths = {{"wide", 400}, {"narrow", 90}, {"middle", 150}};
    const varo_ui::text_render::TextRenderer text(shaper);
    GridView view = view_of();
    give_cells(view, {{{0, 0}, "wide"}, {{1, 0}, "narrow"}, {{2, 0}, "=A1"}, {{2, 1}, "middle"}},
               {{{0, 0}, CellValue::text("wide")},
                {{1, 0}, CellValue::text("narrow")},
                {{2, 0}, CellValue::text("wide")},
                {{2, 1}, CellValue::text("middle")}});
    fit_column_widths(view, text, 13);
    EXPECT_FALSE(view.layout_dirty);
    EXPECT_DOUBLE_EQ(column_width(view, 0), 324);
    EXPECT_FALSE(view.fitted_widths.contains(1));
    EXPECT_DOUBLE_EQ(column_width(view, 2), 324); // the formula's result, not its text
    EXPECT_DOUBLE_EQ(view.column_edges[3], 324 + 108 + 324);

    // An edit that narrows C1: only the changed cell is measured again and
    // the column falls back to its next widest text.
    const std::vector<CellAddress> changed{{2, 0}};
    set_sheet_data(view, view.raw_inputs, view.formats,
                   std::make_shared<const SheetValues>(SheetValues::from_entries(
                       {{{0, 0}, CellValue::text("wide")},
                        {{1, 0}, CellValue::text("narrow")},
                        {{2, 0}, CellValue::number(1)},
                        {{2, 1}, CellValue::text("middle")}})),
                   &changed);
    shaper->calls = 0;
    fit_column_widths(view, text, 13);
    EXPECT_LE(shaper->calls, 1);
    EXPECT_DOUBLE_EQ(column_width(view, 0), 324);
    EXPECT_DOUBLE_EQ(column_width(view, 2), 162);

    // A user width wins; the formula view measures raw inputs.
    view.column_widths[0] = 60;
    view.formula_view = true;
    shaper->widths["=A1"] = 200;
    shaper->widths["=A0"] = 200; // a shaper whose digits are interchangeable measures it alike
    fit_column_widths(view, text, 13);
    EXPECT_DOUBLE_EQ(column_width(view, 0), 60);
    EXPECT_DOUBLE_EQ(column_width(view, 2), 212);
}

// A text that widens its column at one scale but not at another is
// measured again when the scale changes, whichever comes first.
TEST(GridView, FittedWidthsFollowTheScale)
{
    auto shaper = std::make_shared<TableShaper>();
    shaper->widths = {{"hundred", 100}};
    const varo_ui::text_render::TextRenderer text(shaper);
    GridView view = view_of();
    give_cells(view, {{{0, 0}, "hundred"}}, {{{0, 0}, CellValue::text("hundred")}});
    view.scale = 2;
    fit_column_widths(view, text, 13);
    EXPECT_FALSE(view.fitted_widths.contains(0)); // 100 + 24 is within 216
    view.scale = 1;
    fit_column_widths(view, text, 13);
    EXPECT_DOUBLE_EQ(column_width(view, 0), 112);
    view.scale = 2;
    fit_column_widths(view, text, 13);
    EXPECT_FALSE(view.fitted_widths.contains(0));
}

// Numbers that differ only in their digits measure as one text when the
// renderer's digits are interchangeable.
TEST(GridView, FittingAColumnOfNumbersMeasuresEachShapeOnce)
{
    auto shaper = std::make_shared<TableShaper>();
    const varo_ui::text_render::TextRenderer text(shaper);
    GridView view = view_of();
    std::vector<SheetCells::Entry> raw;
    std::vector<SheetValues::Entry> values;
    for (std::uint32_t row = 0; row < 5000; ++row) {
        raw.push_back({{0, row}, std::to_string(1000 + row)});
        values.push_back({{0, row}, CellValue::number(1000 + row)});
    }
    give_cells(view, std::move(raw), std::move(values));
    fit_column_widths(view, text, 13);
    EXPECT_LT(shaper->calls, 1000); // not one per number
}

// Edits in several refreshes before a fit (their changed cells in
// row-major runs one after the other) fit the columns as a fresh fit of the
// cells now does.
TEST(GridView, FittedWidthsAfterSeveralEditsAreThoseOfAFreshFit)
{
    auto shaper = std::make_shared<TableShaper>();
    for (int width = 0; width < 8; ++width) {
        shaper->widths["w" + std::to_string(width)] = 60 + 40 * width;
    }
    const varo_ui::text_render::TextRenderer text(shaper);
    std::mt19937 random(5);
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::string> cells; // (row, col): shown text
    const auto entries = [&] {
        std::vector<SheetCells::Entry> raw;
        std::vector<SheetValues::Entry> values;
        for (const auto& [at, shown] : cells) {
            raw.push_back({{at.second, at.first}, shown});
            values.push_back({{at.second, at.first}, CellValue::text(shown)});
        }
        return std::pair(raw, values);
    };
    const auto randomize = [&](std::uint32_t col, std::uint32_t row) {
        if (random() % 4 == 0) {
            cells.erase({row, col});
        } else {
            cells[{row, col}] = "w" + std::to_string(random() % 8);
        }
    };
    for (std::uint32_t row = 0; row < 40; ++row) {
        for (std::uint32_t col = 0; col < 6; ++col) {
            randomize(col, row);
        }
    }
    GridView view = view_of();
    auto [raw, values] = entries();
    give_cells(view, raw, values);
    fit_column_widths(view, text, 13);
    for (int round = 0; round < 30; ++round) {
        for (int refresh = 1 + static_cast<int>(random() % 3); refresh > 0; --refresh) {
            std::vector<CellAddress> changed;
            for (std::uint32_t row = 0; row < 40; ++row) {
                for (std::uint32_t col = 0; col < 6; ++col) {
                    if (random() % 16 == 0) {
                        randomize(col, row);
                        changed.push_back({col, row});
                    }
                }
            }
            auto [raw_now, values_now] = entries();
            auto raw_map = std::make_shared<const SheetCells>(SheetCells::from_entries(std::move(raw_now)));
            // Values over the texts' own keys, as an evaluation gives them, or
            // over keys of their own.
            SheetValues::Values in_key_order;
            for (SheetValues::Entry& entry : values_now) {
                in_key_order.push_back(std::move(entry.value));
            }
            auto values_map = round % 2 == 0
                ? std::make_shared<const SheetValues>(SheetValues::with_keys_of(*raw_map, std::move(in_key_order)))
                : std::make_shared<const SheetValues>(SheetValues::from_sorted(
                      std::vector<CellAddress>(raw_map->keys().begin(), raw_map->keys().end()),
                      std::move(in_key_order)));
            set_sheet_data(view, raw_map, view.formats, values_map, &changed);
        }
        ASSERT_FALSE(view.fit.measure_all); // the edits are measured one by one
        fit_column_widths(view, text, 13);
        GridView fresh = view_of();
        auto [raw_fresh, values_fresh] = entries();
        give_cells(fresh, raw_fresh, values_fresh);
        fit_column_widths(fresh, text, 13);
        ASSERT_EQ(view.fitted_widths, fresh.fitted_widths) << "round " << round;
    }
}

} // namespace
} // namespace zellix
