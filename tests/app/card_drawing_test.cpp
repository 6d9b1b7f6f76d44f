// The chart and comment cards drawn from the caches: golden text dumps (the
// fixed-width renderer, so the dumps do not depend on fonts; set
// ZELLIX_UPDATE_GOLDENS=1 to rewrite them, and ZELLIX_CARD_SHOTS to a
// folder to also render each with the platform's fonts to a PNG there, to
// look at), the plotted values, the card geometry and the buttons' hits.

#include "app/card_drawing.hpp"
#include "app/card_plot.hpp"
#include "app/zellix_app.hpp"
#include "test_support/golden.hpp"
#include "varo_ui_render/offscreen.hpp"
#include "varo_ui_render/pango_text.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

namespace zellix {
namespace {

using varo_ui::Rect;
using varo_ui::scene::Fill;
using varo_ui::scene::Line;
using varo_ui::scene::Scene;
using varo_ui::scene::StrokeShape;
using varo_ui::scene::TextRun;
namespace act = annotation_action;

// The goldens are read from the source tree, so ZELLIX_UPDATE_GOLDENS=1 rewrites the files there,
// not copies in the build folder.
const std::string golden_dir = ZELLIX_SOURCE_DIR "/tests/app/golden";

// One dark theme for the whole run. The helpers below compare scene colours against
// theme().colors, and that match holds only because draw() hands this same theme to the card
// drawing.
const varo_ui::theme::Theme& theme()
{
    static const varo_ui::theme::Theme dark = varo_ui::theme::Theme::dark();
    return dark;
}

// The application's caches as the cards read them, over a grid area.
struct Cards {
    ZellixApp app;

    // Rect is x0, y0, x1, y1. The default area, y 90 to 760, holds three chart cards: the third's
    // top is 104 + 2 * 186 = 476, and it ends 180 lower at 656.
    explicit Cards(Rect grid_area = {0, 90, 900, 760}) { app.chrome.grid_area_rect = grid_area; }

    void values(std::vector<SheetValues::Entry> entries)
    {
        // Replaces the whole evaluation with empty formats and values built from `entries`.
        // Without a call, no evaluation is set, and ChartCardsNeedTheEvaluation shows that nothing
        // is drawn then.
        app.view.evaluation = SheetEvaluation{{}, std::make_shared<const SheetFormats>(),
                                         std::make_shared<const SheetValues>(SheetValues::from_entries(std::move(entries)))};
    }
    void chart(std::string title, ChartKind kind, std::uint32_t c0, std::uint32_t r0, std::uint32_t c1, std::uint32_t r1)
    {
        // Ids follow push order: "chart-0", "chart-1" and so on. The button tests match these ids.
        // The corners are given as column, row, then column, row.
        app.view.charts.push_back(Chart{"chart-" + std::to_string(app.view.charts.size()), std::move(title), kind, c0, r0, c1, r1});
    }
    // One frame of cards: the hits start empty, as the window's draw leaves them.
    Scene draw(const varo_ui::text_render::TextRenderer& text)
    {
        // Both draw calls append to card_hits, so hits from an earlier draw would stay in the list
        // without this clear.
        app.chrome.card_hits.clear();
        Scene scene;
        varo_ui::app::DrawContext context{scene, {}, text, theme()};
        // Chart cards are drawn before the comment card, so chart buttons come first in card_hits.
        draw_chart_cards(app.view, app.chrome, context);
        draw_comment_card(app.view, app.chrome, context);
        return scene;
    }
    Scene draw()
    {
        // Static, so one fixed-width renderer serves every draw() in the run; its widths are fixed
        // per character, whatever fonts are installed.
        static const varo_ui::text_render::TextRenderer fixed = varo_ui::text_render::TextRenderer::fixed_width();
        return draw(fixed);
    }
};

SheetValues::Entry number(std::uint32_t col, std::uint32_t row, double x) { return {{col, row}, CellValue::number(x)}; }

// B2:D3 of a small budget.
std::vector<SheetValues::Entry> budget()
{
    // Columns 1 to 3 of rows 1 and 2. A chart with corners (1, 1) and (3, 2) covers all six
    // numbers.
    return {number(1, 1, 1200), number(2, 1, 420), number(3, 1, 180),
            number(1, 2, 1150), number(2, 2, 460), number(3, 2, 95)};
}

CommentThread thread(bool resolved, std::vector<CommentReply> replies)
{
    // The thread's range is column 1 to 4 of row 1, which the card's header names B2:E2.
    return CommentThread{"thread-1", "Ilvo", "Check the rent increase before sending this budget.", 1, 1, 4, 1,
                         resolved, std::move(replies)};
}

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

bool has_text(const Scene& scene, const std::string& text)
{
    for (const TextRun& run : runs_of(scene)) {
        // The match is exact, so a label cut or joined differently from the expected string fails
        // the check.
        if (run.text == text) {
            return true;
        }
    }
    return false;
}

// The plotted bars: plain rectangles filled with the accent colour.
std::vector<Rect> bars_of(const Scene& scene)
{
    std::vector<Rect> out;
    for (const auto& command : scene.commands()) {
        // Only accent fills shaped as a Rect count as bars; accent fills of other shapes are
        // passed over.
        if (const auto* fill = std::get_if<Fill>(&command); fill && fill->color == theme().colors.accent) {
            if (const auto* rect = std::get_if<Rect>(&fill->shape)) {
                out.push_back(*rect);
            }
        }
    }
    return out;
}

// The strokes drawn in `color`: a line chart's segments in the accent
// colour, the zero line in the border colour.
std::vector<Line> segments_of(const Scene& scene, varo_ui::Color color = theme().colors.accent)
{
    std::vector<Line> out;
    for (const auto& command : scene.commands()) {
        if (const auto* stroke = std::get_if<StrokeShape>(&command); stroke && stroke->color == color) {
            if (const auto* line = std::get_if<Line>(&stroke->shape)) {
                out.push_back(*line);
            }
        }
    }
    return out;
}

struct Scenario {
    // Used both as the golden file's stem and as the PNG's name.
    const char* name;
    std::function<void(Cards&)> set_up;
};

const Scenario scenarios[] = {
    {"card_column_chart",
     [](Cards& c) {
         c.values(budget());
         c.chart("Quarterly spend", ChartKind::Column, 1, 1, 3, 2);
     }},
    {"card_line_chart",
     [](Cards& c) {
         c.values(budget());
         c.chart("Monthly trend", ChartKind::Line, 1, 1, 3, 2);
     }},
    {"card_column_chart_negative",
     [](Cards& c) {
         c.values({number(0, 0, 1200), number(0, 1, -450), number(0, 2, 300), number(0, 3, -900), number(0, 4, 650)});
         c.chart("Net cash", ChartKind::Column, 0, 0, 0, 4);
     }},
    {"card_line_chart_negative",
     [](Cards& c) {
         c.values({number(0, 0, 1200), number(0, 1, -450), number(0, 2, 300), number(0, 3, -900), number(0, 4, 650)});
         c.chart("Net cash", ChartKind::Line, 0, 0, 0, 4);
     }},
    {"card_comment_open",
     [](Cards& c) {
         c.app.view.comments.push_back(
             thread(false, {{"r1", "Pem", "I will verify the change."}, {"r2", "You", "Thanks \xe2\x80\x94 noted."}}));
     }},
    {"card_comment_resolved",
     [](Cards& c) { c.app.view.comments.push_back(thread(true, {{"r1", "Pem", "I will verify the change."}})); }},
};

TEST(CardDrawing, SceneDumpsMatchTheirGoldens)
{
    for (const Scenario& scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        Cards cards;
        scenario.set_up(cards);
        const Scene scene = cards.draw();
        // Every layer the cards open is closed again before the draw ends.
        EXPECT_EQ(scene.open_layers(), 0u);
        const std::filesystem::path golden = golden_dir + "/" + scenario.name + ".txt";
        const std::string dump = varo_ui::scene::dump(scene);
        test_support::expect_golden(golden, dump);
        // The PNG comes from a fresh set-up drawn with the platform's text renderer, over a
        // canvas-coloured 900 by 760 background. The golden above was already checked with the
        // fixed-width dump.
        if (const char* shots = std::getenv("ZELLIX_CARD_SHOTS")) {
            Cards shown;
            scenario.set_up(shown);
            Scene real;
            real.fill({}, theme().colors.canvas, Rect{0, 0, 900, 760});
            real.append(shown.draw(varo_ui::text_render::make_text_renderer()));
            varo_ui::offscreen::OffscreenRenderer renderer(900, 760);
            renderer.render_resilient(real);
            const std::vector<std::uint8_t> png = renderer.encode_png();
            // ofstream does not create the ZELLIX_CARD_SHOTS folder. If the folder is missing, the
            // write fails without stopping the test.
            std::ofstream(std::string(shots) + "/" + scenario.name + ".png", std::ios::binary)
                .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        }
    }
}

// Card i lies 186 below card i - 1; a card that would reach below the grid
// area is left out with all after it.
TEST(CardDrawing, AtMostThreeChartCardsThatFitTheGridArea)
{
    struct Case {
        double grid_height;
        std::size_t charts;
        std::size_t cards;
    };
    // The first card's top is 90 + 14 = 104, and a card reaches 180 below it, to 194 below the
    // area's top. So a height of 193 fits no card and 194 fits one. With 300, a second card would
    // span 290 to 470, past the bottom at 390. With 670, three cards fit.
    for (const Case& c : {Case{670, 4, 3}, Case{670, 2, 2}, Case{300, 4, 1}, Case{193, 2, 0}, Case{194, 2, 1}}) {
        SCOPED_TRACE(c.grid_height);
        Cards cards(Rect{0, 90, 900, 90 + c.grid_height});
        cards.values(budget());
        for (std::size_t i = 0; i < c.charts; ++i) {
            cards.chart("Chart " + std::to_string(i), ChartKind::Column, 1, 1, 3, 2);
        }
        const Scene scene = cards.draw();
        // Each drawn chart card records three hits (Open, EditChart, DeleteChart), so the count is
        // three per card.
        ASSERT_EQ(cards.app.chrome.card_hits.size(), 3 * c.cards);
        for (std::size_t i = 0; i < c.cards; ++i) {
            EXPECT_TRUE(has_text(scene, "Chart " + std::to_string(i)));
            // The card's button row starts 26 below its top.
            EXPECT_DOUBLE_EQ(cards.app.chrome.card_hits[3 * i].rect.y0, 90 + 14 + 186.0 * static_cast<double>(i) + 26);
        }
        // The title of the first chart left out must not appear.
        EXPECT_FALSE(has_text(scene, "Chart " + std::to_string(c.cards)));
    }
}

TEST(CardDrawing, ChartButtonsCutTheCardIntoThreeSlots)
{
    Cards cards;
    cards.values(budget());
    cards.chart("Spend", ChartKind::Line, 1, 1, 3, 2);
    const Scene scene = cards.draw();
    // The card spans 586 to 886; its inner width 598 to 874.
    const double slot = (874.0 - 598.0) / 3;
    const std::vector<CardHit> expected{
        {{598, 130, 598 + slot, 174}, act::Open{1, 1}},
        {{598 + slot, 130, 598 + 2 * slot, 174}, act::EditChart{"chart-0"}},
        {{598 + 2 * slot, 130, 874, 174}, act::DeleteChart{"chart-0"}},
    };
    ASSERT_EQ(cards.app.chrome.card_hits.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_DOUBLE_EQ(cards.app.chrome.card_hits[i].rect.x0, expected[i].rect.x0);
        EXPECT_DOUBLE_EQ(cards.app.chrome.card_hits[i].rect.x1, expected[i].rect.x1);
        EXPECT_EQ(cards.app.chrome.card_hits[i].rect.y0, expected[i].rect.y0);
        EXPECT_EQ(cards.app.chrome.card_hits[i].rect.y1, expected[i].rect.y1);
        // Open goes to the chart range's first corner, column 1, row 1. EditChart and DeleteChart
        // carry the id "chart-0".
        EXPECT_EQ(cards.app.chrome.card_hits[i].action, expected[i].action);
    }
    // Labels centred in their slots (fixed width: 0.6 of 11 per character).
    for (const TextRun& run : runs_of(scene)) {
        if (run.text == "Edit") {
            // The middle slot's centre is 598 + 1.5 * 92 = 736.
            EXPECT_DOUBLE_EQ(run.origin.x + run.width / 2, 598 + 1.5 * slot);
        }
    }
}

// Only numbers are plotted; whatever else a range holds is passed over.
TEST(CardDrawing, OnlyNumbersArePlotted)
{
    Cards cards;
    // Only (0, 0) = 3 and (1, 1) = 5 are numbers. The text, boolean and error cells are skipped,
    // which leaves two bars.
    cards.values({number(0, 0, 3), {{1, 0}, CellValue::text("x")}, {{0, 1}, CellValue::boolean(true)}, number(1, 1, 5),
                  {{2, 0}, CellValue::error(ErrorKind::DivZero)}});
    cards.chart("Mixed", ChartKind::Column, 0, 0, 2, 1);
    const std::vector<Rect> bars = bars_of(cards.draw());
    ASSERT_EQ(bars.size(), 2u);
    // Plot area (600, 190) to (872, 268): the smaller value shows 2 high,
    // the larger fills the plot.
    EXPECT_DOUBLE_EQ(bars[0].y0, 266);
    EXPECT_DOUBLE_EQ(bars[1].y0, 190);
    EXPECT_DOUBLE_EQ(bars[0].x0, 602);
    EXPECT_DOUBLE_EQ(bars[1].x1, 870);
}

TEST(CardDrawing, AChartWithoutNumbersAsksForThem)
{
    Cards cards;
    cards.values({{{0, 0}, CellValue::text("x")}, {{0, 1}, CellValue::error(ErrorKind::NameError)},
                  {{0, 2}, CellValue::boolean(false)}});
    cards.chart("Texts", ChartKind::Column, 0, 0, 0, 2);
    // A range with nothing stored gets the same hint as a range holding only non-numbers.
    cards.chart("Nothing stored", ChartKind::Line, 5, 5, 9, 9);
    const Scene scene = cards.draw();
    std::size_t hints = 0;
    for (const TextRun& run : runs_of(scene)) {
        if (run.text == "Select numeric cells to plot") {
            ++hints;
            EXPECT_EQ(run.color, theme().colors.secondary_text);
            // The hint starts at the plot's left edge.
            EXPECT_DOUBLE_EQ(run.origin.x, 600);
        }
    }
    EXPECT_EQ(hints, 2u);
    EXPECT_TRUE(bars_of(scene).empty());
    EXPECT_TRUE(segments_of(scene).empty());
}

TEST(CardDrawing, ChartCardsNeedTheEvaluation)
{
    Cards cards;
    cards.chart("Spend", ChartKind::Column, 0, 0, 1, 1);
    // values() is never called, so no evaluation is set: no card and no hit.
    EXPECT_TRUE(cards.draw().empty());
    EXPECT_TRUE(cards.app.chrome.card_hits.empty());
}

TEST(CardDrawing, EqualValuesShowTwoUnitBarsAtTheBottom)
{
    Cards cards;
    cards.values({number(0, 0, 10), number(0, 1, 10), number(0, 2, 10)});
    cards.chart("Flat", ChartKind::Column, 0, 0, 0, 2);
    const std::vector<Rect> bars = bars_of(cards.draw());
    ASSERT_EQ(bars.size(), 3u);
    for (const Rect& bar : bars) {
        // With no spread, every bar shows the minimum height of 2 at the plot's bottom, 266 to
        // 268.
        EXPECT_DOUBLE_EQ(bar.y0, 266);
        EXPECT_DOUBLE_EQ(bar.y1, 268);
    }
}

// With a value below zero the scale takes in zero: a zero line crosses the
// plot, columns rise from it or hang below it, and a line's points keep
// their side of it. Plot area (600, 190) to (872, 268).
TEST(CardDrawing, NegativeValuesLieBelowAZeroLine)
{
    struct Bar {
        double y0;
        double y1;
    };
    struct Case {
        const char* name;
        std::vector<double> values;
        double zero_y;
        std::vector<Bar> bars;
        std::vector<double> point_ys;
    };
    // For "both signs", the values run from -1 to 3, a span of 4 over 78, so zero sits three
    // quarters down: 190 + 58.5 = 248.5. For "all below zero", the scale runs from -4 to 0, zero
    // sits at the top, 190, and -2 falls half-way, at 229.
    const Case cases[] = {
        {"both signs", {3, -1, 0}, 248.5, {{190, 248.5}, {248.5, 268}, {246.5, 248.5}}, {190, 268, 248.5}},
        {"all below zero", {-2, -4}, 190, {{190, 229}, {190, 268}}, {229, 268}},
        {"one small value", {-0.25}, 248.5, {{248.5, 268}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<SheetValues::Entry> entries;
        for (std::uint32_t row = 0; row < c.values.size(); ++row) {
            entries.push_back(number(0, row, c.values[row]));
        }
        // Every case has at least one value, so size() - 1 does not wrap.
        const auto last = static_cast<std::uint32_t>(c.values.size() - 1);
        Cards columns;
        columns.values(entries);
        columns.chart("Columns", ChartKind::Column, 0, 0, 0, last);
        const Scene column_scene = columns.draw();
        // The zero line is the only border-coloured stroke, and it spans the plot from 600 to 872.
        const std::vector<Line> zero = segments_of(column_scene, theme().colors.border);
        ASSERT_EQ(zero.size(), 1u);
        EXPECT_EQ(zero[0].p0, (varo_ui::Point{600, c.zero_y}));
        EXPECT_EQ(zero[0].p1, (varo_ui::Point{872, c.zero_y}));
        const std::vector<Rect> bars = bars_of(column_scene);
        ASSERT_EQ(bars.size(), c.bars.size());
        for (std::size_t k = 0; k < bars.size(); ++k) {
            EXPECT_DOUBLE_EQ(bars[k].y0, c.bars[k].y0) << k;
            EXPECT_DOUBLE_EQ(bars[k].y1, c.bars[k].y1) << k;
        }

        Cards lines;
        lines.values(entries);
        lines.chart("Line", ChartKind::Line, 0, 0, 0, last);
        const Scene line_scene = lines.draw();
        EXPECT_EQ(segments_of(line_scene, theme().colors.border).size(), 1u);
        const std::vector<Line> segments = segments_of(line_scene);
        // n points are joined by n - 1 segments. A single point draws none, while the zero line is
        // still drawn.
        ASSERT_EQ(segments.size(), c.point_ys.empty() ? 0 : c.point_ys.size() - 1);
        for (std::size_t k = 0; k < segments.size(); ++k) {
            EXPECT_DOUBLE_EQ(segments[k].p0.y, c.point_ys[k]) << k;
            EXPECT_DOUBLE_EQ(segments[k].p1.y, c.point_ys[k + 1]) << k;
        }
    }
}

TEST(CardDrawing, ALineNeedsTwoPoints)
{
    Cards cards;
    cards.values({number(0, 0, 4), number(0, 1, 1), number(0, 2, 9)});
    cards.chart("One", ChartKind::Line, 0, 0, 0, 0);
    cards.chart("Three", ChartKind::Line, 0, 0, 0, 2);
    const std::vector<Line> segments = segments_of(cards.draw());
    // The first card draws none; the second two, left to right across the plot.
    ASSERT_EQ(segments.size(), 2u);
    // "Three" is the second card, with its top at 290 and its plot's bottom at 290 + 180 - 16 =
    // 454. Its values 4, 1, 9 span 8, so 4 lies 3/8 of 78 up on the left, 1 sits at the bottom in
    // the middle (x 736), and 9 reaches the top on the right (x 872).
    const double y0 = 90 + 14 + 186;
    const double plot_bottom = y0 + 180 - 16;
    EXPECT_EQ(segments[0].p0, (varo_ui::Point{600, plot_bottom - 3.0 / 8 * 78}));
    EXPECT_EQ(segments[0].p1, (varo_ui::Point{736, plot_bottom}));
    EXPECT_EQ(segments[1].p1, (varo_ui::Point{872, plot_bottom - 78}));
}

// Numbers whose spread overflows, and bars in slots narrower than their
// insets, still give finite, upright geometry.
TEST(CardDrawing, ExtremeValuesKeepTheGeometrySound)
{
    Cards cards(Rect{0, 0, 100, 700});
    // The extremes differ by 3.4e308, which is past the largest double, so their plain difference
    // is infinite. Sixty values in an area 100 wide give slots narrower than the bar insets.
    std::vector<SheetValues::Entry> entries{number(0, 0, -1.7e308), number(0, 1, 1.7e308), number(0, 2, 0)};
    for (std::uint32_t row = 3; row < 60; ++row) {
        entries.push_back(number(0, row, row));
    }
    cards.values(std::move(entries));
    cards.chart("Wide", ChartKind::Column, 0, 0, 0, 59);
    cards.chart("Wide", ChartKind::Line, 0, 0, 0, 59);
    const Scene scene = cards.draw();
    const std::string dump = varo_ui::scene::dump(scene);
    EXPECT_EQ(dump.find("nan"), std::string::npos);
    EXPECT_EQ(dump.find("inf"), std::string::npos);
    const std::vector<Rect> bars = bars_of(scene);
    // Of the sixty numbers, only most_plotted_values are drawn as bars.
    ASSERT_EQ(bars.size(), most_plotted_values);
    // Zero lies half-way: the extremes reach from it to the plot's edges,
    // zero itself shows 2 high.
    EXPECT_NEAR(bars[0].y1 - bars[0].y0, 39, 1e-9);
    EXPECT_NEAR(bars[1].y1 - bars[1].y0, 39, 1e-9);
    EXPECT_DOUBLE_EQ(bars[2].y1 - bars[2].y0, 2);
    for (const Rect& bar : bars) {
        EXPECT_GT(bar.x1, bar.x0);
    }
}

TEST(ChartValues, FirstFortyEightRowByRow)
{
    std::vector<SheetValues::Entry> entries;
    for (std::uint32_t row = 0; row < 10; ++row) {
        for (std::uint32_t col = 0; col < 10; ++col) {
            // Cell (col, row) holds row * 10 + col, so reading row by row gives 0, 1, 2, and so
            // on, cut off after 47.
            entries.push_back(number(col, row, row * 10 + col));
        }
    }
    const SheetValues values = SheetValues::from_entries(std::move(entries));
    std::vector<double> expected;
    for (int i = 0; i < 48; ++i) {
        expected.push_back(i);
    }
    EXPECT_EQ(chart_values(values, Chart{"c", "t", ChartKind::Column, 0, 0, 9, 9}), expected);
    // Only the range's columns, in each row.
    EXPECT_EQ(chart_values(values, Chart{"c", "t", ChartKind::Column, 8, 7, 9, 9}),
              (std::vector<double>{78, 79, 88, 89, 98, 99}));
}

// A range over whole columns visits the stored cells only; cells left and
// right of it, and corners given in either order, change nothing.
TEST(ChartValues, AWholeColumnReadsItsStoredCells)
{
    // Column A stores 1 at row 2, NaN at row 7, 7 at row 499999 and 9 at the last row. Column B
    // stores 5 at row 0 and 6 at the last row. The other cells lie right of column B.
    const SheetValues values = SheetValues::from_entries(
        {number(0, 2, 1), number(1, 0, 5), number(0, 499'999, 7), {{2, 1}, CellValue::text("x")},
         number(3, 500'000, 8), number(1, 1'048'575, 6), number(0, 1'048'575, 9), number(4'000, 1'048'575, 2),
         {{0, 7}, CellValue::number(std::numeric_limits<double>::quiet_NaN())}});
    // The NaN is dropped, which leaves 1, 7 and 9 in row order.
    EXPECT_EQ(chart_values(values, Chart{"c", "t", ChartKind::Line, 0, 0, 0, 1'048'575}),
              (std::vector<double>{1, 7, 9}));
    // The swapped corners still name A:B. Within a row, column A comes first, so the last row
    // gives 9, then 6.
    EXPECT_EQ(chart_values(values, Chart{"c", "t", ChartKind::Line, 1, 1'048'575, 0, 0}),
              (std::vector<double>{5, 1, 7, 9, 6}));
    // Nothing is stored in column 16383.
    EXPECT_EQ(chart_values(values, Chart{"c", "t", ChartKind::Line, 16'383, 0, 16'383, 1'048'575}),
              std::vector<double>{});
}

TEST(CardDrawing, TheCommentCardShowsTheFirstThread)
{
    struct Case {
        CommentThread thread;
        std::string header;
        std::string body;
        std::string replies;
    };
    std::string long_body;
    for (int i = 0; i < 80; ++i) {
        long_body += i % 2 == 0 ? "\xc3\xa9" : "x"; // é and x: 56 characters are 84 bytes
    }
    // The header joins the author, the cell or range (a single cell at column 2, row 6 reads C7)
    // and "Resolved" only for a resolved thread. The 80-character body, 120 bytes, shows its first
    // 56 characters, which is 84 bytes.
    const std::vector<Case> cases{
        {thread(false, {{"r", "Pem", "ok"}}), "Ilvo \xc2\xb7 B2:E2", "Check the rent increase before sending this budget.",
         "1 reply \xc2\xb7 Resolve"},
        {CommentThread{"t", "Ana", long_body, 2, 6, 2, 6, true, {}}, "Ana \xc2\xb7 C7 \xc2\xb7 Resolved",
         long_body.substr(0, 84), "0 replies \xc2\xb7 Reopen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        Cards cards;
        // A second thread follows, and only the first thread's text is drawn.
        cards.app.view.comments = {c.thread, CommentThread{"z", "Later", "Not shown", 0, 0, 0, 0, false, {}}};
        const Scene scene = cards.draw();
        EXPECT_TRUE(has_text(scene, c.header));
        EXPECT_TRUE(has_text(scene, c.body));
        EXPECT_TRUE(has_text(scene, c.replies));
        EXPECT_FALSE(has_text(scene, "Not shown"));
        const std::string& id = c.thread.id;
        // The hit order is the four buttons, then the toggle, which sets resolved to the opposite
        // of its current value.
        const std::vector<AnnotationAction> actions{act::ReplyComment{id}, act::EditComment{id},
                                                    act::Open{c.thread.c0, c.thread.r0}, act::DeleteComment{id},
                                                    act::SetResolved{id, !c.thread.resolved}};
        ASSERT_EQ(cards.app.chrome.card_hits.size(), actions.size());
        for (std::size_t i = 0; i < actions.size(); ++i) {
            EXPECT_EQ(cards.app.chrome.card_hits[i].action, actions[i]) << i;
        }
        // Four button slots of (26, 216) to (312, 260), then the toggle.
        EXPECT_EQ(cards.app.chrome.card_hits[0].rect, (Rect{26, 216, 26 + 286.0 / 4, 260}));
        EXPECT_EQ(cards.app.chrome.card_hits[3].rect.x1, 312);
        EXPECT_EQ(cards.app.chrome.card_hits[4].rect, (Rect{26, 162, 312, 206}));
    }
}

} // namespace
} // namespace zellix
