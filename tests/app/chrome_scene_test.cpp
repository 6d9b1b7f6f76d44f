// The window's chrome drawn into scenes: golden text dumps of each open
// menu, the settings panel, the tab menu, the rename editor, the summary
// pill and the chrome around the grid (measured by the fixed-width
// renderer, so the dumps do not depend on fonts; ZELLIX_UPDATE_GOLDENS=1
// rewrites them, and ZELLIX_CHROME_SHOTS names a folder where each whole
// window is also rendered with the platform's fonts to a PNG, to look at),
// and the drawing rules checked on the commands themselves.

#include "app/menu_commands.hpp"
#include "app/overlay_drawing.hpp"
#include "app/sheet_tabs.hpp"
#include "app/window_drawing.hpp"
#include "chrome_test_support.hpp"
#include "grid/cell_editor.hpp"
#include "grid/grid_paint.hpp"
#include "grid/grid_selection.hpp"
#include "grid/label_fit.hpp"
#include "test_support/golden.hpp"
#include "varo_ui_render/offscreen.hpp"
#include "varo_ui_render/pango_text.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

namespace zellix {
namespace {

using chrome_test::OpenWindow;
using chrome_test::theme;
using varo_ui::Color;
using varo_ui::Rect;
using varo_ui::scene::Command;
using varo_ui::scene::Fill;
using varo_ui::scene::Scene;
using varo_ui::scene::StrokeShape;
using varo_ui::scene::TextRun;

// Built from the ZELLIX_SOURCE_DIR macro, so the path is fixed when the test is compiled rather
// than taken from the working directory; each scenario's golden is name.txt in this folder.
const std::string golden_dir = ZELLIX_SOURCE_DIR "/tests/app/golden/chrome";

// A window with nothing floating: no pill (the bubble never poked), a
// general active cell.
void calm(OpenWindow& o)
{
    // The bubble and pill_shown are reset together, so no pill left from an earlier status change
    // reaches a dump.
    o.app.status.bubble = varo_ui::status_bubble::StatusBubble{};
    o.app.status.pill_shown = false;
    // A non-empty status line; a scenario that forces the pill, like summary_pill, draws it over
    // this state.
    o.app.persistence.status_message = "Ready";
    // General format, so menus and panels that mark the active format show none of their specific
    // entries as current unless a scenario sets one.
    o.app.view.active_format = NumberFormat::general();
}

// One golden case. The same width and height are used for the frame before set_up and for the
// frame that is dumped.
struct Scenario {
    const char* name;
    double width;
    double height;
    // Runs after calm and after one frame at width by height, so rects such as tab_rects are
    // already laid out; set-ups that need an open panel's own rects call frame() again first.
    std::function<void(OpenWindow&)> set_up;
    // Dump the whole window (a small one, the grid without room) rather
    // than the overlays alone.
    bool whole_window = false;
};

// Each name is both the golden's file stem and the PNG's, and every entry gets a fresh OpenWindow,
// so the order of entries does not matter.
const Scenario scenarios[] = {
    {"file_menu", 1280, 800,
     [](OpenWindow& o) {
         o.app.chrome.open_panel = ToolbarMenu::file;
         // The frame lays out the open menu, so menu_items holds its rows before the pointer is
         // put on the centre of the third.
         o.frame();
         o.app.pointer = rect_center(o.app.chrome.menu_items[2].rect);
     }},
    {"format_menu", 1280, 800,
     [](OpenWindow& o) {
         o.app.chrome.open_panel = ToolbarMenu::format;
         o.app.view.active_format = NumberFormat::currency(Currency::EUR);
         o.frame();
         // A point 20 px in from the fifth item's left edge and 3 px below its top, inside the
         // item near its top.
         o.app.pointer = varo_ui::Point{o.app.chrome.menu_items[4].rect.x0 + 20, o.app.chrome.menu_items[4].rect.y0 + 3};
     }},
    {"more_menu", 359, 600,
     [](OpenWindow& o) {
         // A 359 px wide window; formula_view is on so the menu draws that state, and with no
         // frame here the pointer goes to the window's origin.
         o.app.chrome.open_panel = ToolbarMenu::more;
         o.app.grid.formula_view = true;
         o.app.pointer = {0, 0};
     }},
    {"settings_panel", 1280, 800,
     [](OpenWindow& o) {
         // Document settings with euro as currency, no value in the second place and 12-hour time,
         // beside a percent active format.
         o.app.view.doc_settings = make_doc_settings(Currency::EUR, std::nullopt, TimeFormat::H12);
         o.app.chrome.open_panel = SettingsPanel{};
         o.app.view.active_format = NumberFormat::percent();
     }},
    {"settings_panel_wide", 1280, 800,
     [](OpenWindow& o) {
         o.app.chrome.open_panel = SettingsPanel{};
         o.frame(1280, 800, 1.5f);
     }},
    {"tab_menu", 1280, 800,
     [](OpenWindow& o) {
         // The first sheet gets tab colour index 2 and the second none; the menu opens for sheet
         // 0, and layout_tab_menu must run after the frame so tab_menu_items has rects to hover.
         o.app.view.sheet_colors = {2, std::nullopt};
         o.app.chrome.open_panel = TabMenuPanel{0};
         o.frame();
         layout_tab_menu(o.app.chrome);
         o.app.pointer = rect_center(o.app.chrome.tab_menu_items[1].rect);
     }},
    {"tab_menu_hovered_swatch", 1280, 800,
     [](OpenWindow& o) {
         // The menu for the second sheet, with the pointer centred on the fifth colour swatch
         // after the menu is laid out.
         o.app.chrome.open_panel = TabMenuPanel{1};
         o.frame();
         layout_tab_menu(o.app.chrome);
         o.app.pointer = rect_center(o.app.chrome.tab_menu_swatches[4].rect);
     }},
    {"rename_editor", 1280, 800,
     [](OpenWindow& o) {
         // The tab rect comes from the frames already drawn at 1280 by 800; the rename box starts
         // at the second tab's left edge, spans its height and is 150 px wide.
         const Rect& tab = o.app.chrome.tab_rects[1].rect;
         o.app.chrome.tab_rename = TabRename{varo_ui::widget::EditableLabel("Sales").with_id("sheet_tab_rename"), 1,
                                      {tab.x0, tab.y0, tab.x0 + 150, tab.y1}};
         // Puts the label into editing, so the dump shows the open editor rather than a plain
         // label.
         o.app.chrome.tab_rename->label.begin_edit();
     }},
    {"summary_pill", 1280, 800,
     [](OpenWindow& o) {
         // Arguments run c0, r0, c1, r1: columns 1 to 3 and rows 1 to 2, B2:D3; show_status_pill
         // then forces the pill that summarises them under a dollar format.
         select_range(o.app.grid, 1, 1, 3, 2);
         o.app.view.active_format = NumberFormat::currency(Currency::USD);
         show_status_pill(o.app.status);
     }},
    {"chrome_editing_formula", 700, 150,
     [](OpenWindow& o) {
         // Only the second sheet has a colour (index 1), so the tab strip shows a coloured tab
         // beside the active one.
         o.app.view.sheet_colors = {std::nullopt, 1};
         // Column 4, row 7 is E8, the cell whose edit the formula bar and grid show.
         select_cell(o.app.grid, 4, 7);
         begin_cell_edit(o.app.grid, "=SUM(A1:B2)+C3");
         // Offsets 5 and 10 in "=SUM(A1:B2)+C3" bracket characters 5 to 9, the reference A1:B2.
         set_editor_caret(o.app.grid, 5, false);
         set_editor_caret(o.app.grid, 10, true);
     },
     true},
    {"chrome_far_corner", 700, 260,
     [](OpenWindow& o) { select_range(o.app.grid, 0, 1048569, 16383, 1048575); },
     true},
    {"chrome_name_box", 700, 150,
     [](OpenWindow& o) {
         o.app.view.active_sheet = 1;
         // The name box is replaced by a local input holding C7 with all of it selected, on the
         // second sheet, and any open toolbar menu is closed so only the name box differs.
         o.app.chrome.name_box = varo_ui::widget::TextInput::local().with_initial_value("C7").with_id("sheet_name_box");
         o.app.chrome.name_box->select_all();
         o.app.chrome.close_panel<ToolbarMenu>();
     },
     true},
};

// Draws only the overlays, with the fixed-width text and the dark theme, into a fresh scene.
// Drawing also places things: the palette test calls it just so palette.rect() is recomputed for a
// new window size.
Scene overlays_of(ZellixApp& app)
{
    Scene scene;
    varo_ui::app::DrawContext context{scene, {}, chrome_test::fixed_text(), theme()};
    draw_overlays(app, context);
    return scene;
}

TEST(ChromeScenes, DumpsMatchTheirGoldens)
{
    // Read once; when unset, no PNGs are written and the test depends only on the text dumps.
    const char* shots = std::getenv("ZELLIX_CHROME_SHOTS");
    for (const Scenario& scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        OpenWindow o;
        calm(o);
        // The first frame at the scenario's size lays the chrome out for that window before set_up
        // reads any rect.
        o.frame(scenario.width, scenario.height);
        scenario.set_up(o);
        // Drawn at the chrome's ui_scale, so a scale that set_up gave, as in settings_panel_wide,
        // carries into the dumped frame; for overlay scenarios this frame only lays things out
        // before overlays_of draws.
        const Scene whole = o.frame(scenario.width, scenario.height, static_cast<float>(o.app.chrome.ui_scale));
        const Scene scene = scenario.whole_window ? whole : overlays_of(o.app);
        // Every pushed layer must be popped by the end of the scene, whichever scene is dumped.
        EXPECT_EQ(scene.open_layers(), 0u);
        const std::filesystem::path golden = golden_dir + "/" + scenario.name + ".txt";
        const std::string dump = varo_ui::scene::dump(scene);
        test_support::expect_golden(golden, dump);
        // The PNG path composes the window again with the renderer from make_text_renderer instead
        // of the fixed one, into its own scene, so it never changes the dump compared above.
        if (shots != nullptr) {
            Scene real;
            const varo_ui::text_render::TextRenderer pango = varo_ui::text_render::make_text_renderer();
            varo_ui::frame::compose(o.app,
                                    varo_ui::frame::FrameInputs{{scenario.width, scenario.height},
                                                                static_cast<float>(o.app.chrome.ui_scale), theme(), pango,
                                                                varo_ui::presence::PresenceCtx::empty(), {}},
                                    real);
            // The scenario's sizes are whole numbers, so the casts give the exact pixel size of
            // the image.
            varo_ui::offscreen::OffscreenRenderer renderer(static_cast<std::uint32_t>(scenario.width),
                                                           static_cast<std::uint32_t>(scenario.height));
            // The theme's canvas colour is the background behind everything the scene draws.
            renderer.render_resilient(real, theme().colors.canvas);
            const std::vector<std::uint8_t> png = renderer.encode_png();
            std::ofstream(std::string(shots) + "/" + scenario.name + ".png", std::ios::binary)
                .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        }
    }
}

// Copies every text run in drawing order, so the tests can look labels up by text.
std::vector<TextRun> runs_of(const Scene& scene)
{
    std::vector<TextRun> out;
    for (const Command& command : scene.commands()) {
        if (const auto* run = std::get_if<TextRun>(&command)) {
            out.push_back(*run);
        }
    }
    return out;
}

// The first run with exactly this text, or null; the pointer points into runs, so callers keep
// that vector alive while they use it.
const TextRun* run_with(const std::vector<TextRun>& runs, std::string_view text)
{
    for (const TextRun& run : runs) {
        if (run.text == text) {
            return &run;
        }
    }
    return nullptr;
}

// The colour of the first fill of exactly this rectangle (plain or rounded).
std::optional<Color> fill_of(const Scene& scene, const Rect& rect)
{
    for (const Command& command : scene.commands()) {
        const auto* fill = std::get_if<Fill>(&command);
        if (fill == nullptr) {
            continue;
        }
        const Rect* shape = std::get_if<Rect>(&fill->shape);
        const auto* rounded = std::get_if<varo_ui::scene::RoundedRect>(&fill->shape);
        // Only an exact match counts: a larger fill that merely covers rect is skipped, and the
        // first fill in drawing order wins over later ones.
        if ((shape != nullptr && *shape == rect) || (rounded != nullptr && rounded->rect == rect)) {
            return fill->color;
        }
    }
    return std::nullopt;
}

// With the File menu open, its button is filled with the accent and labelled in white, while the
// Format button keeps the header fill and the text colour.
TEST(WindowDrawing, AnOpenMenusButtonIsAccentFilledWithAWhiteLabel)
{
    OpenWindow o;
    o.app.chrome.open_panel = ToolbarMenu::file;
    const Scene scene = o.frame();
    const auto runs = runs_of(scene);
    ASSERT_NE(run_with(runs, "File ▾"), nullptr);
    EXPECT_EQ(run_with(runs, "File ▾")->color, Color::white());
    EXPECT_EQ(fill_of(scene, o.app.chrome.toolbar_buttons[0].rect), theme().colors.accent);
    ASSERT_NE(run_with(runs, "Format ▾"), nullptr);
    EXPECT_EQ(run_with(runs, "Format ▾")->color, theme().colors.text);
    EXPECT_EQ(fill_of(scene, o.app.chrome.toolbar_buttons[1].rect), theme().colors.header);
    // The third button's fill is the accent at 0.18 of its alpha.
    EXPECT_EQ(fill_of(scene, o.app.chrome.toolbar_buttons[2].rect), theme().colors.accent.with_alpha_factor(0.18f));
    ASSERT_NE(run_with(runs, "Σ Sum"), nullptr);
}

TEST(WindowDrawing, FormulaBarTextTakesItsColoursAndCaretStops)
{
    OpenWindow o;
    // A9 is empty, so the bar has one caret stop, 8 px inside the formula text rect's left edge.
    select_cell(o.app.grid, 9, 0); // empty
    o.frame();
    const double start = o.app.chrome.formula_text_rect.x0 + 8;
    EXPECT_EQ(o.app.chrome.formula_caret_stops, std::vector<double>{start});

    begin_cell_edit(o.app.grid, "=SUM(A1:B2)");
    auto runs = runs_of(o.frame());
    ASSERT_NE(run_with(runs, "A1:B2"), nullptr);
    EXPECT_EQ(run_with(runs, "A1:B2")->color, reference_highlight_color(0));
    // "=SUM(A1:B2)" has 11 characters, so there are 12 stops: one before each character and one
    // after the last.
    ASSERT_EQ(o.app.chrome.formula_caret_stops.size(), 12u);
    // The fixed-width renderer advances 0.6 of the font size per character; at body size stop i
    // sits at start plus i times that.
    const double advance = 0.6 * theme().text.body;
    for (std::size_t i = 0; i < 12; ++i) {
        EXPECT_DOUBLE_EQ(o.app.chrome.formula_caret_stops[i], start + advance * static_cast<double>(i));
    }

    cancel_cell_edit(o.app.grid);
    select_cell(o.app.grid, 0, 1); // "Rent"
    runs = runs_of(o.frame());
    const TextRun* plain = nullptr;
    for (const TextRun& run : runs) {
        // "Rent" is also drawn in the grid, so only the run that starts at the bar's text origin
        // is the bar's.
        if (run.text == "Rent" && run.origin.x == start) {
            plain = &run;
        }
    }
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->color, theme().colors.text);
    // Four characters give five stops.
    EXPECT_EQ(o.app.chrome.formula_caret_stops.size(), 5u);
}

TEST(WindowDrawing, OnlyTheVisiblePartOfALongTextIsMeasured)
{
    OpenWindow o;
    select_cell(o.app.grid, 9, 0);
    begin_cell_edit(o.app.grid, std::string(20000, 'x'));
    o.frame(400, 300);
    const std::vector<double>& stops = o.app.chrome.formula_caret_stops;
    // 20000 characters give 20001 stops, one per offset, even though most lie beyond the bar.
    ASSERT_EQ(stops.size(), 20001u);
    const double right = o.app.chrome.formula_text_rect.x1;
    const auto first_beyond = std::find_if(stops.begin(), stops.end(), [&](double x) { return x > right; });
    ASSERT_NE(first_beyond, stops.end());
    // Every stop past the bar's right edge equals the first one past it, so characters out of view
    // are not measured one by one.
    EXPECT_TRUE(std::all_of(first_beyond, stops.end(), [&](double x) { return x == *first_beyond; }));
}

TEST(WindowDrawing, TabStripesShowTheTabColourOrTheActiveAccent)
{
    OpenWindow o;
    o.app.view.sheet_names = {"One", "Two", "Three"};
    o.app.view.sheet_colors = {std::nullopt, 1, std::nullopt};
    const auto stripe = [&](const Scene& scene, std::size_t tab) {
        const Rect& r = o.app.chrome.tab_rects[tab].rect;
        // The stripe is a 3 px band along a tab's bottom edge, inset 4 px at each side.
        return fill_of(scene, {r.x0 + 4, r.y1 - 3, r.x1 - 4, r.y1});
    };
    o.app.view.active_sheet = 0;
    Scene scene = o.frame();
    // The active sheet has no colour of its own, so its stripe takes the accent; sheet 1's colour
    // index 1 is 0xE08A2A, and an inactive sheet without a colour draws no stripe.
    EXPECT_EQ(stripe(scene, 0), theme().colors.accent);
    EXPECT_EQ(stripe(scene, 1), Color::from_hex(0xE08A2A));
    EXPECT_EQ(stripe(scene, 2), std::nullopt);
    // The active tab is filled with the canvas colour, the others with the header colour.
    EXPECT_EQ(fill_of(scene, o.app.chrome.tab_rects[0].rect), theme().colors.canvas);
    EXPECT_EQ(fill_of(scene, o.app.chrome.tab_rects[1].rect), theme().colors.header);

    o.app.view.active_sheet = 1;
    scene = o.frame();
    EXPECT_EQ(stripe(scene, 0), std::nullopt);
    // Once sheet 1 is active its own colour stays on its stripe instead of the accent, and sheet 0
    // loses its accent stripe.
    EXPECT_EQ(stripe(scene, 1), Color::from_hex(0xE08A2A));
    const auto runs = runs_of(scene);
    // The active tab's label is semibold in the text colour, while inactive labels use muted text.
    EXPECT_EQ(run_with(runs, "Two")->style.weight, varo_ui::scene::FontWeight::semibold);
    EXPECT_EQ(run_with(runs, "Two")->color, theme().colors.text);
    EXPECT_EQ(run_with(runs, "One")->color, theme().colors.muted_text);
}

TEST(WindowDrawing, TabColoursNameBoxFilterAndCentres)
{
    const std::uint32_t hex[] = {0xE25B5B, 0xE08A2A, 0x3FBB53, 0x549BF5, 0xB16CF0, 0xE263B0};
    for (std::uint32_t i = 0; i < 13; ++i) {
        // Six colours repeat by index modulo 6: index 7 gives hex[1] again; 13 indices cover two
        // full rounds and one more.
        EXPECT_EQ(sheet_tab_color(i), Color::from_hex(hex[i % 6])) << i;
    }
    // Refused are space, tab, newline, no-break space, ideographic space, delete, two characters
    // from the C1 control range and a C0 control.
    for (const char32_t refused : {U' ', U'\t', U'\n', U'\u00A0', U'\u3000', U'\x7F', U'\x85', U'\x9F', U'\x01'}) {
        EXPECT_FALSE(sheet_name_char_filter(refused)) << static_cast<std::uint32_t>(refused);
    }
    // Accepted are letters, a digit, punctuation including $ : and !, a Latin accented letter and
    // U+00A1, the first character after the no-break space.
    for (const char32_t taken : {U'a', U'Z', U'7', U'$', U':', U'!', U'\u00E9', U'\u00A1'}) {
        EXPECT_TRUE(sheet_name_char_filter(taken)) << static_cast<std::uint32_t>(taken);
    }
    EXPECT_EQ(rect_center({10, 20, 30, 60}), (varo_ui::Point{20, 40}));
}

// A label wider than its box (the far corner's row number, the name box's
// cell or range) is drawn smaller to fit; what still does not fit is cut at
// the box's edge. A font wider than the fixed renderer's stands for the
// fonts that overflowed.
TEST(WindowDrawing, LongLabelsStayInsideTheirBoxes)
{
    // Each character advances 0.75 of the size, wider than the 0.6 of the renderer the other tests
    // use.
    const varo_ui::text_render::TextRenderer wide = varo_ui::text_render::TextRenderer::fixed_width(0.75);
    OpenWindow o;
    calm(o);
    // Composes with the wide renderer at 1280 by 800 and scale 1; OpenWindow::frame always uses
    // the fixed renderer, so it cannot be used here.
    const auto draw = [&] {
        Scene scene;
        varo_ui::frame::compose(o.app,
                                varo_ui::frame::FrameInputs{{1280, 800}, 1, theme(), wide,
                                                            varo_ui::presence::PresenceCtx::empty(), {}},
                                scene);
        return scene;
    };
    // The clip around a run: the innermost layer open where it is drawn.
    const auto clip_around = [](const Scene& scene, std::string_view text) -> std::optional<Rect> {
        std::vector<const varo_ui::scene::PushLayer*> open;
        for (const Command& command : scene.commands()) {
            if (const auto* push = std::get_if<varo_ui::scene::PushLayer>(&command)) {
                open.push_back(push);
            } else if (std::holds_alternative<varo_ui::scene::PopLayer>(command) && !open.empty()) {
                open.pop_back();
            } else if (const auto* run = std::get_if<TextRun>(&command); run && run->text == text && !open.empty()) {
                if (const auto* rect = std::get_if<Rect>(&open.back()->clip)) {
                    return *rect;
                }
            }
        }
        return std::nullopt;
    };

    // Column 16383 and row 1048575 give the sheet's last cell, XFD1048576, whose label is the
    // longest a single cell has.
    select_cell(o.app.grid, 16383, 1048575);
    Scene scene = draw();
    const Rect room = name_box_input_rect(o.app.chrome);
    std::vector<TextRun> runs = runs_of(scene);
    const TextRun* name = run_with(runs, "XFD1048576");
    ASSERT_NE(name, nullptr);
    // Drawn below the small text size, shrunk to fit the box.
    EXPECT_LT(name->size, theme().text.small);
    EXPECT_GE(name->origin.x, room.x0);
    // The 1e-9 slack lets floating-point rounding in origin plus width pass an exact fit.
    EXPECT_LE(name->origin.x + name->width, room.x1 + 1e-9);
    // The name box must end before the fx box starts, so shrinking the label does not let the box
    // overlap it.
    EXPECT_LE(room.x1, o.app.chrome.fx_box_rect.x0);
    const TextRun* row = run_with(runs, "1048576");
    ASSERT_NE(row, nullptr);
    EXPECT_GE(row->origin.x, o.app.chrome.grid_area_rect.x0);
    // The row number must stay within 56 px of the grid area's left edge, the row header width
    // this test assumes.
    EXPECT_LE(row->origin.x + row->width, o.app.chrome.grid_area_rect.x0 + 56 + 1e-9);

    // A range's label is too long even at the least size: cut at the box.
    select_range(o.app.grid, 0, 1048569, 16383, 1048575);
    scene = draw();
    runs = runs_of(scene);
    name = run_with(runs, "A1048570:XFD1048576");
    ASSERT_NE(name, nullptr);
    // Nineteen characters stay too wide even at the least scale, so the size stops at small times
    // least_label_scale and the clip does the rest.
    EXPECT_DOUBLE_EQ(name->size, theme().text.small * least_label_scale);
    EXPECT_EQ(clip_around(scene, "A1048570:XFD1048576"), room);
}

TEST(WindowDrawing, PresenceMarksTheTabsOfTheSheetsPeersAreOn)
{
    OpenWindow o;
    calm(o);
    const auto peer = [](std::string name, std::string sheet) {
        return varo_ui::presence::Peer{name, name, Color::from_hex(0x22AA88), varo_ui::presence::NamedLocation{sheet}};
    };
    // Frames without peers and then with three, two of them on Sales, the second tab, and one on a
    // sheet with no tab.
    const Scene alone = o.frame();
    const Scene with_peers = o.frame(1280, 800, 1,
                                     varo_ui::presence::PresenceCtx::with_peers(
                                         {peer("ann", "Sales"), peer("bo", "Sales"), peer("cy", "Elsewhere")}));
    Scene two_marks;
    const auto context = varo_ui::presence::PresenceCtx::with_peers({peer("ann", "Sales"), peer("bo", "Sales")});
    for (const auto& p : context.peers()) {
        // Draws what the two Sales peers alone should add, using the second tab's rect, to compare
        // with the frame's end.
        varo_ui::presence::PresenceCtx::draw_peer_mist(context, two_marks, theme(), p, o.app.chrome.tab_rects[1].rect);
    }
    ASSERT_FALSE(two_marks.empty());
    // The size matches exactly, so the peer on Elsewhere added nothing and the marks are the only
    // difference.
    ASSERT_EQ(with_peers.size(), alone.size() + two_marks.size());
    const std::vector<Command> tail(with_peers.commands().end() - static_cast<std::ptrdiff_t>(two_marks.size()),
                                    with_peers.commands().end());
    // The marks come last in the scene, after everything else is drawn.
    EXPECT_EQ(tail, two_marks.commands());
}

TEST(WindowDrawing, DamageOnlyWhenSomethingChanged)
{
    OpenWindow o;
    o.app.redraw = false;
    o.app.grid.needs_redraw = false;
    std::vector<Rect> damage;
    o.app.collect_damage_rects(damage);
    // With both flags clear no rect is added.
    EXPECT_TRUE(damage.empty());
    o.app.grid.needs_redraw = true;
    o.app.collect_damage_rects(damage);
    // The vector is not cleared between calls, so the first call added nothing; grid.needs_redraw
    // alone damages the whole window.
    EXPECT_EQ(damage, std::vector<Rect>{o.app.chrome.window_rect});
}

TEST(Overlays, LoadingOverlayPillAndPalettePlacement)
{
    const auto has_text = [](const Scene& scene, std::string_view text) {
        return run_with(runs_of(scene), text) != nullptr;
    };
    OpenWindow o;
    calm(o);
    o.frame();
    // OpenWindow runs in screenshot mode with the workbook open, so the loading overlay stays
    // hidden until loading_shown asks for it.
    EXPECT_FALSE(has_text(overlays_of(o.app), "Opening workbook…"));
    o.app.status.loading_shown = true;
    EXPECT_TRUE(has_text(overlays_of(o.app), "Opening workbook…"));
    o.app.status.loading_shown = false;
    // Outside screenshot mode the overlay shows while the load runs.
    o.app.persistence.screenshot_mode = false;
    o.app.persistence.workbook_open = false;
    // In normal mode the overlay also shows while workbook_open is false; the two flags are then
    // put back to OpenWindow's state.
    EXPECT_TRUE(has_text(overlays_of(o.app), "Opening workbook…"));
    o.app.persistence.workbook_open = true;
    o.app.persistence.screenshot_mode = true;

    // An empty status line shows no pill, even forced.
    show_status_pill(o.app.status);
    EXPECT_TRUE(overlays_of(o.app).empty());
    o.app.persistence.status_message = "Saved";
    EXPECT_FALSE(overlays_of(o.app).empty());
    // Under reduced motion the pill shows fully or not at all.
    o.app.status.pill_shown = false;
    o.app.reduced_motion = true;
    o.app.status.bubble = varo_ui::status_bubble::StatusBubble{};
    // A default bubble with pill_shown false under reduced motion draws nothing, rather than a
    // pill part way through appearing.
    EXPECT_TRUE(overlays_of(o.app).empty());

    o.app.reduced_motion = false;
    o.app.chrome.palette.open();
    const Scene scene = overlays_of(o.app);
    // The open palette dims the whole window with black at alpha 110.
    EXPECT_EQ(fill_of(scene, o.app.chrome.window_rect), Color::from_rgba8(0, 0, 0, 110));
    const varo_ui::Size size = o.app.chrome.palette.desired_size();
    // Centred on x 640, half of the 1280 px window, with its top 96 px down.
    EXPECT_EQ(o.app.chrome.palette.rect(), (Rect{640 - size.width / 2, 96, 640 + size.width / 2, 96 + size.height}));
    // In a window 150 px high the same drawing places the palette's top at 24 instead of 96.
    o.frame(400, 150);
    overlays_of(o.app);
    EXPECT_EQ(o.app.chrome.palette.rect().y0, 24);
}

} // namespace
} // namespace zellix
