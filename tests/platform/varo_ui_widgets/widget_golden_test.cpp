// Each widget drawn into a scene, compared with its golden text dump
// (measured by the fixed-width renderer, so the dumps do not depend on
// fonts). Set ZELLIX_UPDATE_GOLDENS=1 to rewrite the goldens, and
// ZELLIX_WIDGET_SHOTS to a folder to also render each scene with the
// platform's fonts to a PNG there, to look at.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "test_support/golden.hpp"
#include "ui_probe/pinned_fonts.hpp"
#include "varo_ui_render/offscreen.hpp"
#include "varo_ui_render/pango_text.hpp"
#include "varo_ui_widgets/command_palette.hpp"
#include "varo_ui_widgets/editable_label.hpp"
#include "varo_ui_widgets/status_bubble.hpp"
#include "varo_ui_widgets/text_input.hpp"
#include "widget_events.hpp"

#include <gtest/gtest.h>

namespace varo_ui::widget {
namespace {

using namespace widget_test;
namespace palette = command_palette;

// ZELLIX_SOURCE_DIR must be a string literal from the build, as it is joined to the path by
// literal concatenation; this makes the goldens' location independent of the working directory.
const std::string golden_dir = ZELLIX_SOURCE_DIR "/tests/platform/varo_ui_widgets/golden";

// name names both the golden file and the PNG; size is the logical canvas, doubled into pixels for
// the PNG; draw paints with whichever renderer it is given, so the same function serves the
// fixed-width dump and the Pango render.
struct Shot {
    const char* name;
    Size size;
    std::function<void(scene::Scene&, const text_render::TextRenderer&, const theme::Theme&)> draw;
};

void background(scene::Scene& scene, const theme::Theme& theme, Size size)
{
    scene.fill({}, theme.colors.canvas, Rect::from_origin_size({}, size));
}

void draw_text_inputs(scene::Scene& scene, const text_render::TextRenderer& text, const theme::Theme& theme)
{
    background(scene, theme, {360, 150});
    // Control+Left from the end reaches the start of "budget" and Shift+End selects it, so the
    // dump shows a selection.
    TextInput filled = TextInput::local().with_frame().with_initial_value("Quarterly budget");
    filled.move_panel_rect(Rect{16, 16, 344, 50});
    filled.handle_event(key(NamedKey::arrow_left), control);
    filled.handle_event(key(NamedKey::end), shift);
    filled.draw(scene, {}, text, theme);

    TextInput empty = TextInput::local().with_frame().with_placeholder("Search sheets");
    empty.move_panel_rect(Rect{16, 62, 344, 96});
    empty.draw(scene, {}, text, theme, DrawState{false, nullptr});

    // A bare input in a box its host draws, as the name box does.
    const Rect box{16, 108, 110, 136};
    scene.fill({}, theme.colors.header, scene::RoundedRect{box, theme.radius.corner});
    scene.stroke(scene::Stroke::of_width(2), {}, theme.colors.accent, scene::RoundedRect{box, theme.radius.corner});
    TextInput name_box = TextInput::local().with_initial_value("C7");
    name_box.set_text_size(theme.text.small);
    // The input sits inside the host-drawn box, inset by 8 on the left, 4 on the right and 2 above
    // and below.
    name_box.move_panel_rect(box.inset(8, 2, 4, 2));
    name_box.handle_event(key(NamedKey::end), none);
    name_box.draw(scene, {}, text, theme);
}

void draw_editable_labels(scene::Scene& scene, const text_render::TextRenderer& text, const theme::Theme& theme)
{
    background(scene, theme, {360, 60});
    scene.fill({}, theme.colors.header, Rect{0, 0, 360, 60});
    EditableLabel resting("Summary");
    resting.set_text_size(theme.text.small);
    resting.move_panel_rect_and_origin(Rect{12, 14, 100, 46});
    resting.draw(scene, {}, text, theme);

    EditableLabel editing = EditableLabel("Sheet1").with_id("sheet_tab_rename");
    editing.set_text_size(theme.text.small);
    editing.move_panel_rect_and_origin(Rect{110, 14, 260, 46});
    editing.begin_edit();
    // Editing starts with "Sheet1" selected, so the typed text replaces it; Control+Shift+Left
    // then selects back to the start of "2026".
    type_text(editing, "Budget 2026");
    editing.handle_event(key(NamedKey::arrow_left), control_shift);
    editing.draw(scene, {}, text, theme);
}

void draw_status_pills(scene::Scene& scene, const text_render::TextRenderer& text, const theme::Theme& theme)
{
    background(scene, theme, {420, 110});
    const std::string summary = "Sum 3.00    Avg 1.50    Count 2";
    const Size size = status_bubble::pill_size(summary, 12, 0, text);
    // The pill is right-aligned 12 units from the canvas edge: x is 420 - 12 - width.
    const Rect pill = Rect::from_origin_size({420 - 12 - size.width, 16}, size);
    // The negative inset grows the layer bounds by 12 horizontally and 14 vertically around the
    // pill; each push is popped, which the test checks.
    scene.push_layer(1, {}, pill.inset(-12, -14, -12, -14));
    status_bubble::draw_pill(scene, {}, text, theme, pill, summary, 12);
    scene.pop_layer();

    // Half-way through its fade, and a capped one.
    const std::string message = "Could not save workbook: disk full; changes will be retried";
    const Size capped = status_bubble::pill_size(message, 12, 300, text);
    const Rect second = Rect::from_origin_size({420 - 12 - capped.width, 64}, capped);
    // Layer opacity 0.5 stands for the bubble half-way through its fade.
    scene.push_layer(0.5f, {}, second.inset(-12, -14, -12, -14));
    status_bubble::draw_pill(scene, {}, text, theme, second, message, 12);
    scene.pop_layer();
}

palette::CommandPalette sample_palette()
{
    palette::CommandPalette commands = palette::CommandPalette::commands();
    // Each entry uses its label as its verb too; entries with an argument get a cell-reference
    // input prefilled with "C7".
    const auto push = [&](std::string resource_id, std::string resource, std::string label, bool destructive = false,
                          bool argument = false) {
        palette::CommandEntry entry;
        entry.resource_id = std::move(resource_id);
        entry.resource_label = std::move(resource);
        entry.verb = label;
        entry.label = std::move(label);
        entry.destructive = destructive;
        if (argument) {
            entry.argument = palette::ArgumentInput{"value", "Cell reference", "e.g. B12", "C7", true};
        }
        commands.push(std::move(entry));
    };
    // This first entry is the one the prompt shot opens by index.
    push("wb", "Workbook", "Go to cell\xE2\x80\xA6", false, true);
    push("range", "B2:B6", "Create column chart from selection");
    push("range", "B2:B6", "Sum selection");
    push("range", "B2:B6", "Insert row above");
    push("range", "B2:B6", "Delete row", true);
    push("range", "B2:B6", "Format as currency");
    push("sheet:1", "Budget", "Rename sheet\xE2\x80\xA6");
    push("sheet:1", "Budget", "Delete sheet", true);
    push("sheet:2", "A sheet with a very long name that does not fit", "Open sheet");
    push("wb", "Workbook", "Export Excel workbook");
    return commands;
}

presence::PresenceCtx sample_presence()
{
    // Both peers are at "sheet:1", the resource id of the two Budget entries.
    return presence::PresenceCtx::with_peers({
        {"p1", "Ana", Color::from_hex(0xE263B0), presence::ResourceLocation{"sheet:1"}},
        {"p2", "Bo", Color::from_hex(0x3FBB53), presence::ResourceLocation{"sheet:1"}},
    });
}

void draw_palette_list(scene::Scene& scene, const text_render::TextRenderer& text, const theme::Theme& theme)
{
    background(scene, theme, {640, 460});
    scene.fill({}, Color::black().with_alpha(110.0f / 255), Rect{0, 0, 640, 460});
    palette::CommandPalette commands = sample_palette();
    commands.open();
    // Typing "e" filters the list and Arrow Down moves the highlight; the pointer move then puts
    // hover on the list as well, so the dump captures both.
    type_text(commands, "e");
    commands.handle_event(key(NamedKey::arrow_down), none);
    const Size size = commands.desired_size();
    // The panel is centered on x 320, half the 640 canvas, 40 from the top.
    commands.move_panel_rect(Rect::from_origin_size({320 - size.width / 2, 40}, size));
    commands.handle_event(PointerMove{{100, 40 + 58 + 36 * 3 + 10}}, none);
    const presence::PresenceCtx presence = sample_presence();
    commands.draw(scene, {}, text, theme, &presence);
}

void draw_palette_prompt(scene::Scene& scene, const text_render::TextRenderer& text, const theme::Theme& theme)
{
    background(scene, theme, {640, 220});
    scene.fill({}, Color::black().with_alpha(110.0f / 255), Rect{0, 0, 640, 220});
    palette::CommandPalette commands = sample_palette();
    // The prompt opens directly for the first entry with "C7" as its starting value.
    commands.open_action_argument(commands.entries()[0], "C7");
    const Size size = commands.desired_size();
    commands.move_panel_rect(Rect::from_origin_size({320 - size.width / 2, 40}, size));
    commands.draw(scene, {}, text, theme, nullptr);
}

// Each size must match the background its draw function paints, since it sets the PNG's pixel
// size.
const Shot shots[] = {
    {"text_input", {360, 150}, draw_text_inputs},
    {"editable_label", {360, 60}, draw_editable_labels},
    {"status_pill", {420, 110}, draw_status_pills},
    {"command_palette", {640, 460}, draw_palette_list},
    {"command_palette_prompt", {640, 220}, draw_palette_prompt},
};

TEST(WidgetGolden, SceneDumpsMatchTheirGoldens)
{
    const theme::Theme theme = theme::Theme::dark();
    const text_render::TextRenderer fixed = text_render::TextRenderer::fixed_width();
    for (const Shot& shot : shots) {
        SCOPED_TRACE(shot.name);
        scene::Scene scene;
        shot.draw(scene, fixed, theme);
        // Every layer a shot pushes must be popped before its scene is dumped.
        EXPECT_EQ(scene.open_layers(), 0u);
        const std::filesystem::path golden = golden_dir + "/" + shot.name + ".txt";
        const std::string dump = scene::dump(scene);
        test_support::expect_golden(golden, dump);
    }

    // Without this variable the test ends after the golden checks.
    const char* shots_dir = std::getenv("ZELLIX_WIDGET_SHOTS");
    if (shots_dir == nullptr) {
        return;
    }
    // Fonts are pinned from the source tree before the Pango renderer is made.
    ui_probe::pin_fonts(ZELLIX_SOURCE_DIR);
    const text_render::TextRenderer pango = text_render::make_text_renderer();
    for (const Shot& shot : shots) {
        scene::Scene scene;
        shot.draw(scene, pango, theme);
        const double scale = 2;
        // Scale 2 doubles the pixel size, e.g. 640 by 460 renders at 1280 by 920.
        offscreen::OffscreenRenderer renderer(static_cast<std::uint32_t>(shot.size.width * scale),
                                              static_cast<std::uint32_t>(shot.size.height * scale), scale);
        const raster::RasterReport report = renderer.render_resilient(scene);
        // No command may be skipped by the resilient render.
        EXPECT_EQ(report.skipped, 0u) << shot.name;
        const std::vector<std::uint8_t> png = renderer.encode_png();
        std::ofstream(std::filesystem::path(shots_dir) / (std::string(shot.name) + ".png"), std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }
}

} // namespace
} // namespace varo_ui::widget
