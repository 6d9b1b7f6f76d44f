// Where the window's parts land: the toolbar's two button sets, sheet tabs
// at two scales, toolbar menus kept inside the window, and the
// document-settings panel's normal and wide layouts.

#include "app/menu_commands.hpp"
#include "app/menus/toolbar_menu.hpp"
#include "chrome_test_support.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace zellix {
namespace {

using chrome_test::OpenWindow;
using varo_ui::Rect;

// Labels in toolbar order, so a whole button set can be compared in one expectation.
std::vector<std::string> button_labels(const ZellixApp& app)
{
    std::vector<std::string> labels;
    for (const ToolbarButton& button : app.chrome.toolbar_buttons) {
        labels.push_back(button.label);
    }
    return labels;
}

// Rects hold corners (x0, y0, x1, y1). At scale 2, the 600-pixel-high window gives the toolbar 88
// pixels and the formula bar and tab strip 80 each, so the grid gets 168 to 520.
TEST(ApplyLayout, TheWindowSplitsIntoToolbarFormulaBarGridAndTabs)
{
    OpenWindow o;
    o.frame(1000, 600, 2);
    const ZellixApp& app = o.app;
    EXPECT_EQ(app.chrome.window_rect, (Rect{0, 0, 1000, 600}));
    EXPECT_EQ(app.chrome.toolbar_rect, (Rect{0, 0, 1000, 88}));
    EXPECT_EQ(app.chrome.formula_bar_rect, (Rect{0, 88, 1000, 168}));
    EXPECT_EQ(app.chrome.grid_area_rect, (Rect{0, 168, 1000, 520}));
    EXPECT_EQ(app.grid.grid_rect, app.chrome.grid_area_rect);
    EXPECT_EQ(app.chrome.tab_strip_rect, (Rect{0, 520, 1000, 600}));
    // The three formula-bar boxes sit 8 pixels inside the bar vertically (96 to 160 in 88 to 168)
    // and meet edge to edge at 184 and 260.
    EXPECT_EQ(app.chrome.name_box_rect, (Rect{12, 96, 184, 160}));
    EXPECT_EQ(app.chrome.fx_box_rect, (Rect{184, 96, 260, 160}));
    EXPECT_EQ(app.chrome.formula_text_rect, (Rect{260, 96, 984, 160}));
}

// At scale 1, 359 pixels is one short of the width where Sum and Doc settings get their own
// buttons; below it they fold into More.
TEST(ApplyLayout, ANarrowToolbarFoldsSumAndSettingsIntoMore)
{
    OpenWindow o;
    o.frame(359, 600);
    EXPECT_EQ(button_labels(o.app), (std::vector<std::string>{"File", "Format", "More"}));
    EXPECT_EQ(o.app.chrome.toolbar_buttons[2].menu, ToolbarMenu::more);
    EXPECT_EQ(o.app.chrome.toolbar_buttons[2].rect, (Rect{154, 6, 218, 38}));

    // Buttons are 6 pixels apart: 66 to 72, 148 to 154, 220 to 226.
    o.frame(360, 600);
    EXPECT_EQ(button_labels(o.app), (std::vector<std::string>{"File", "Format", "Σ Sum", "Doc settings"}));
    const std::vector<ToolbarButton>& buttons = o.app.chrome.toolbar_buttons;
    EXPECT_EQ(buttons[0].rect, (Rect{10, 6, 66, 38}));
    EXPECT_EQ(buttons[0].menu, ToolbarMenu::file);
    EXPECT_EQ(buttons[1].rect, (Rect{72, 6, 148, 38}));
    EXPECT_EQ(buttons[1].menu, ToolbarMenu::format);
    EXPECT_EQ(buttons[2].rect, (Rect{154, 6, 220, 38}));
    EXPECT_EQ(buttons[2].command, MenuCommand(menu_command::AutoSum{}));
    EXPECT_FALSE(buttons[2].menu);
    EXPECT_EQ(buttons[3].rect, (Rect{226, 6, 334, 38}));
    EXPECT_EQ(buttons[3].command, MenuCommand(menu_command::DocumentSettings{}));

    // The same thresholds scaled.
    o.frame(719, 600, 2);
    // 719 and 720 pixels at scale 2 are 359.5 and 360 units, so the threshold is in units.
    EXPECT_EQ(o.app.chrome.toolbar_buttons.size(), 3u);
    o.frame(720, 600, 2);
    EXPECT_EQ(o.app.chrome.toolbar_buttons.size(), 4u);
}

// Each case lists the expected tab widths at its scale; the 30-character name stays at 180 at both
// scales.
TEST(ApplyLayout, TabsAreAsWideAsTheirNamesWithinBounds)
{
    const std::string thirty(30, 'x');
    const struct {
        float scale;
        std::vector<double> widths;
    } cases[] = {{1, {64, 180, 71}}, {2, {116, 180, 116}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        OpenWindow o;
        o.app.view.sheet_names = {"ab", thirty, "Résumé"}; // six characters, eight bytes
        o.frame(1280, 800, c.scale);
        const double s = c.scale;
        const Rect& strip = o.app.chrome.tab_strip_rect;
        ASSERT_EQ(o.app.chrome.tab_rects.size(), 3u);
        // Tabs start 8·s from the left with 4·s gaps. At scale 1 the tabs are 8 to 72, 76 to 256
        // and 260 to 331, and the new-sheet button is 335 to 365.
        double x = 8 * s;
        for (std::size_t i = 0; i < 3; ++i) {
            const Rect& tab = o.app.chrome.tab_rects[i].rect;
            EXPECT_EQ(o.app.chrome.tab_rects[i].index, i);
            EXPECT_EQ(tab, (Rect{x, strip.y0 + 4 * s, x + c.widths[i], strip.y0 + 38 * s})) << i;
            x = tab.x1 + 4 * s;
        }
        EXPECT_EQ(o.app.chrome.new_sheet_button_rect, (Rect{x, strip.y0 + 4 * s, x + 30 * s, strip.y0 + 38 * s}));
    }
}

// Panel height is 12 plus 34 per item, both times the scale. File has 7 items (42 + 12 + 238 = 292
// at the bottom). A panel that would pass the right edge is moved to end 4 pixels inside it (More,
// 190 wide, ends at 296 in a 300 window). One wider than the window is cut to 4 to 176.
TEST(LayoutMenus, MenusOpenUnderTheirButtonAndStayInsideTheWindow)
{
    const struct {
        const char* name;
        double width;
        float scale;
        ToolbarMenu menu;
        Rect panel;
    } cases[] = {
        {"File at the left", 1280, 1, ToolbarMenu::file, {10, 42, 206, 42 + 12 + 34 * 7}},
        {"Format", 1280, 1, ToolbarMenu::format, {72, 42, 232, 42 + 12 + 34 * 9}},
        {"More pushed left", 300, 1, ToolbarMenu::more, {106, 42, 296, 42 + 12 + 34 * 3}},
        {"File wider than the window", 180, 1, ToolbarMenu::file, {4, 42, 176, 42 + 12 + 34 * 7}},
        {"More pushed left at scale 2", 600, 2, ToolbarMenu::more, {212, 80, 592, 80 + 24 + 68 * 3}},
        {"no More button: anchored at the corner", 1280, 1, ToolbarMenu::more, {4, 4, 194, 4 + 12 + 34 * 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenWindow o;
        o.app.chrome.open_panel = c.menu;
        o.frame(c.width, 600, c.scale);
        EXPECT_EQ(o.app.chrome.menu_panel_rect, c.panel);
        const double s = c.scale;
        ASSERT_FALSE(o.app.chrome.menu_items.empty());
        for (std::size_t i = 0; i < o.app.chrome.menu_items.size(); ++i) {
            // Items are inset 6·s from the panel's sides and top, one every 34·s, each 2 pixels
            // short of its pitch; the first File item is 16 to 200 across and 48 to 80 down.
            const double top = c.panel.y0 + 6 * s + 34 * s * static_cast<double>(i);
            EXPECT_EQ(o.app.chrome.menu_items[i].rect, (Rect{c.panel.x0 + 6 * s, top, c.panel.x1 - 6 * s, top + 34 * s - 2}));
        }
    }
}

TEST(LayoutMenus, EachMenuListsItsCommands)
{
    OpenWindow o;
    // The document's own GBP and EU settings are written and the app refreshed, so the Format menu
    // can be checked against them.
    auto tx = *o.doc.transaction();
    ASSERT_TRUE(doc_write_settings(tx, make_doc_settings(Currency::GBP, DateFormat::EU, std::nullopt)));
    tx.commit();
    refresh_after_change(o.app, o.doc);
    const auto rows = [&](std::optional<ToolbarMenu> menu) {
        // Closing first keeps the previous menu's items from carrying over; with no menu given,
        // none is open and the list must be empty.
        o.app.chrome.close_panels();
        if (menu) {
            o.app.chrome.open_panel = *menu;
        }
        layout_menus(o.app.chrome, effective_locale(o.app.view));
        std::vector<MenuCommand> commands;
        for (const MenuHit& hit : o.app.chrome.menu_items) {
            commands.push_back(hit.row.command);
        }
        return commands;
    };
    using namespace menu_command;
    EXPECT_EQ(rows(ToolbarMenu::file), (std::vector<MenuCommand>{NewSheet{}, ImportCsv{}, ExportCsv{}, ImportXlsx{}, ExportXlsx{},
                                                 ImportOds{}, ExportOds{}}));
    // Currency, date and time take the workbook's settings over the user's.
    EXPECT_EQ(rows(ToolbarMenu::format), (std::vector<MenuCommand>{
                           ApplyFormat{NumberFormat::general()}, ApplyFormat{NumberFormat::number()},
                           ApplyFormat{NumberFormat::currency(Currency::GBP)}, ApplyFormat{NumberFormat::percent()},
                           ApplyFormat{NumberFormat::date(DateFormat::EU)}, ApplyFormat{NumberFormat::time(TimeFormat::H24)},
                           ApplyFormat{NumberFormat::boolean()}, ApplyFormat{NumberFormat::text()}, ClearFormat{}}));
    EXPECT_EQ(rows(ToolbarMenu::more), (std::vector<MenuCommand>{AutoSum{}, DocumentSettings{}, ToggleFormulas{}}));
    // The last More row is ToggleFormulas, whose label follows whether formulas are shown.
    const MenuRow& toggle_formulas = o.app.chrome.menu_items.back().row;
    EXPECT_EQ(menu_row_label(toggle_formulas, false), "Show formulas");
    EXPECT_EQ(menu_row_label(toggle_formulas, true), "Hide formulas");
    EXPECT_TRUE(rows(std::nullopt).empty());
}

TEST(LayoutMenus, TheSettingsPanelWidensAboveScaleOnePointTwoFive)
{
    // Normal layout: 440 wide, 290 high; chips from x0 + 116 to x1 - 20.
    {
        OpenWindow o;
        o.app.chrome.open_panel = SettingsPanel{};
        o.frame(1280, 800, 1.25f);
        const Rect& d = o.app.chrome.doc_settings_panel_rect;
        // Centred in 1280 by 800: (1280 − 440) / 2 = 420 and (800 − 290) / 2 = 255.
        EXPECT_EQ(d, (Rect{420, 255, 860, 545}));
        const auto& chips = o.app.chrome.doc_settings_items;
        ASSERT_EQ(chips.size(), 18u);
        // Default, USD, EUR, GBP, JPY on the first line; CHF wraps.
        EXPECT_EQ(chips[0].rect, (Rect{d.x0 + 116, d.y0 + 64, d.x0 + 190, d.y0 + 96}));
        EXPECT_EQ(chips[1].rect, (Rect{d.x0 + 196, d.y0 + 64, d.x0 + 244, d.y0 + 96}));
        EXPECT_EQ(chips[4].rect.x1, d.x0 + 406);
        // Chips are 32 high with 6 between rows, so the wrapped currency line starts at 64 + 32 +
        // 6 = 102.
        EXPECT_EQ(chips[5].rect, (Rect{d.x0 + 116, d.y0 + 102, d.x0 + 164, d.y0 + 134}));
        EXPECT_EQ((std::pair{chips[5].setting, chips[5].value}),
                  (std::pair<DocSetting, std::uint8_t>{DocSetting::currency, 4}));
        // Dates 18 below the currencies' last line: Default, ISO, US, EU at 48, Long at 56.
        EXPECT_EQ(o.app.chrome.doc_settings_row_y, (std::array<double, 3>{d.y0 + 64, d.y0 + 152, d.y0 + 202}));
        EXPECT_EQ(chips[10].rect, (Rect{d.x0 + 116, d.y0 + 152, d.x0 + 190, d.y0 + 184}));
        EXPECT_EQ((std::pair{chips[10].setting, chips[10].value}),
                  (std::pair<DocSetting, std::uint8_t>{DocSetting::date_format, 255}));
        EXPECT_EQ(chips[14].rect, (Rect{d.x0 + 358, d.y0 + 152, d.x0 + 414, d.y0 + 184}));
        EXPECT_EQ(chips[15].rect, (Rect{d.x0 + 116, d.y0 + 202, d.x0 + 190, d.y0 + 234}));
        EXPECT_EQ((std::pair{chips[15].setting, chips[15].value}),
                  (std::pair<DocSetting, std::uint8_t>{DocSetting::time_format, 2}));
        EXPECT_EQ(chips[16].rect, (Rect{d.x0 + 196, d.y0 + 202, d.x0 + 276, d.y0 + 234}));
        EXPECT_EQ(chips[17].rect, (Rect{d.x0 + 282, d.y0 + 202, d.x0 + 362, d.y0 + 234}));
    }
    // Wide layout: 528 wide, 388 high, 38-high chips.
    {
        OpenWindow o;
        o.app.chrome.open_panel = SettingsPanel{};
        o.frame(1280, 800, 1.3f);
        const Rect& d = o.app.chrome.doc_settings_panel_rect;
        // Centred the same way: (1280 − 528) / 2 = 376 and (800 − 388) / 2 = 206.
        EXPECT_EQ(d, (Rect{376, 206, 904, 594}));
        const auto& chips = o.app.chrome.doc_settings_items;
        ASSERT_EQ(chips.size(), 18u);
        EXPECT_EQ(chips[0].rect, (Rect{d.x0 + 116, d.y0 + 76, d.x0 + 218, d.y0 + 114}));
        EXPECT_EQ(chips[4].rect, (Rect{d.x0 + 416, d.y0 + 76, d.x0 + 474, d.y0 + 114}));
        EXPECT_EQ(chips[5].rect, (Rect{d.x0 + 116, d.y0 + 120, d.x0 + 174, d.y0 + 158}));
        // The 38-high chips move the wrapped currency line to 76 + 38 + 6 = 120, and the date row
        // to 176.
        EXPECT_EQ(o.app.chrome.doc_settings_row_y, (std::array<double, 3>{d.y0 + 76, d.y0 + 176, d.y0 + 232}));
        EXPECT_EQ(chips[13].rect.width(), 62);
        EXPECT_EQ(chips[14].rect.width(), 80);
        EXPECT_EQ(chips[16].rect.width(), 102);
    }
    // A narrow window still gets a panel 300 wide.
    OpenWindow o;
    o.app.chrome.open_panel = SettingsPanel{};
    o.frame(320, 800);
    // The 300-wide panel leaves 10 pixels on each side of the 320-pixel window, and keeps the
    // 290-pixel height and vertical centring of scale 1.
    EXPECT_EQ(o.app.chrome.doc_settings_panel_rect, (Rect{10, 255, 310, 545}));
}

} // namespace
} // namespace zellix
