// The 20 screenshot scenes: what each does to the application, their
// pictures against golden PNGs (fonts pinned: the same on every machine,
// within a per-channel tolerance and a small budget of changed pixels),
// and their drawings against golden scene dumps (fixed-width text, so the
// dumps do not depend on the font machinery).
//
// ZELLIX_UPDATE_GOLDENS=1 writes every golden from the current output
// (scripts/update-shot-goldens does it from a fresh build).

#include "app/access_tree.hpp"
#include "app/status_line.hpp"
#include "base/a1.hpp"
#include "cell_text/value_display.hpp"
#include "grid/cell_editor.hpp"
#include "grid/grid_selection.hpp"
#include "shot_test_support.hpp"
#include "test_support/golden.hpp"
#include "test_support/processes.hpp"
#include "tests/platform/varo_ui_render/image_compare.hpp"

#include <cairo.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace zellix {
namespace {

using namespace shot_test;
using varo_ui::shot::ShotRequest;
using test_support::read_text;
namespace fs = std::filesystem;

// The fixture reuses ShotTest, whose frame, render and goldens members the tests below rely on.
class SceneShots : public ShotTest {};

// Returns the cell's text as displayed: empty when the cell has no value, otherwise the value
// formatted with the cell's own number format, or with general when it has none or it is the
// "none" format. The reference passed in must parse, because the result is used unchecked.
std::string shown_at(const ZellixApp& app, const char* a1)
{
    const auto at = parse_a1(a1);
    const CellValue* value = app.grid.values->find(CellAddress{at->col, at->row});
    if (value == nullptr) {
        return {};
    }
    const NumberFormat* format = app.grid.formats->find(CellAddress{at->col, at->row});
    return format_value(*value, format != nullptr && !format->is_none() ? *format : NumberFormat::general());
}

// Gives the cell's raw entry, such as a formula's source, where shown_at gives the formatted
// result. In pasteformula the raw "=SUM(C2:E2)" shows as "$6,000.00".
std::string raw_at(const ZellixApp& app, const char* a1)
{
    const auto at = parse_a1(a1);
    return cell_raw_at(app.grid, at->col, at->row);
}

// An absent status line becomes "", so comparisons check text rather than an empty optional.
std::string status_text(const ZellixApp& app) { return status_line_text(app.view, app.grid, app.persistence.status_message, app.view.active_format).value_or(""); }

// "<closed>" keeps a closed editor apart from an open editor with empty text.
std::string editor_text(const ZellixApp& app) { return app.grid.editor ? app.grid.editor->text : "<closed>"; }

// Converts the zero-based active address to its A1 name; for example column 4, row 1 gives E2.
std::string active_name(const ZellixApp& app)
{
    const CellAddress active = active_cell(app.grid);
    return format_a1(active.col, active.row);
}

TEST_F(SceneShots, EachSceneLeavesItsState)
{
    using testing::HasSubstr;
    using testing::StartsWith;
    // One check per scene name. Every name in shot_scene_names needs an entry except "comments",
    // which uses the "charts" check.
    const std::map<std::string, std::function<void(const ZellixApp&)>> checks{
        {"file", [](const ZellixApp& app) {
             EXPECT_EQ(app.chrome.open_menu(), ToolbarMenu::file);
             EXPECT_EQ(app.chrome.menu_items.size(), 7u);
         }},
        {"format", [](const ZellixApp& app) {
             EXPECT_EQ(app.chrome.open_menu(), ToolbarMenu::format);
             EXPECT_EQ(app.chrome.menu_items.size(), 9u);
         }},
        {"more", [](const ZellixApp& app) {
             EXPECT_EQ(app.chrome.open_menu(), ToolbarMenu::more);
             EXPECT_EQ(app.chrome.menu_items.size(), 3u);
         }},
        {"docsettings", [](const ZellixApp& app) {
             EXPECT_TRUE(app.chrome.settings_open());
             EXPECT_EQ(app.chrome.open_menu(), std::nullopt);
             EXPECT_EQ(app.chrome.doc_settings_items.size(), 10u + 5 + 3);
         }},
        {"editing", [](const ZellixApp& app) {
             EXPECT_EQ(editor_text(app), "=SUM(B2:D2)");
             EXPECT_EQ(active_name(app), "E2");
         }},
        {"pointmode", [](const ZellixApp& app) {
             EXPECT_EQ(editor_text(app), "=B2+C2");
             EXPECT_EQ(active_name(app), "C10");
             // Offset 4 in "=B2+C2" is where "C2" begins, after the four characters "=B2+".
             EXPECT_EQ(app.grid.point_ref_start, std::optional<std::uint64_t>(4));
         }},
        {"summary", [](const ZellixApp& app) {
             EXPECT_EQ(selection_label(app.grid), "B2:B6");
             EXPECT_EQ(active_name(app), "B6");
             EXPECT_TRUE(app.status.pill_shown);
             // Five cells summing to 2040 average 2040 / 5 = 408.
             EXPECT_EQ(status_text(app), "Sum $2,040.00    Avg $408.00    Count 5");
         }},
        {"multiselect", [](const ZellixApp& app) {
             EXPECT_EQ(selection_label(app.grid), "11 cells");
             EXPECT_EQ(active_name(app), "E7");
             EXPECT_TRUE(app.status.pill_shown);
             EXPECT_THAT(status_text(app), testing::AllOf(StartsWith("Sum "), HasSubstr("Count 11")));
         }},
        {"tabmenu", [](const ZellixApp& app) {
             ASSERT_NE(app.chrome.tab_menu(), nullptr);
             EXPECT_EQ(app.chrome.tab_menu()->index, 0u);
             EXPECT_EQ(app.chrome.tab_menu_items.size(), 6u);
             EXPECT_EQ(app.chrome.tab_menu_swatches.size(), 7u);
         }},
        {"fbarselect", [](const ZellixApp& app) {
             EXPECT_EQ(editor_text(app), "=SUM(B2:D2)");
             // "=SUM(" takes offsets 0–4, so "B2:D2" spans 5–10 and the caret sits at its end.
             EXPECT_EQ(editor_selection(app.grid), (CharRange{5, 10}));
             EXPECT_EQ(editor_caret(app.grid), std::optional<std::uint64_t>(10));
         }},
        {"commandpalette", [](const ZellixApp& app) { EXPECT_TRUE(app.chrome.palette.is_open()); }},
        {"fillseries", [](const ZellixApp& app) {
             EXPECT_EQ(app.persistence.status_message, "Filled D16:D21");
             EXPECT_EQ(selection_label(app.grid), "B16:B21");
             const std::vector<std::string> counts{"1", "2", "3", "4", "5", "6"};
             const std::vector<std::string> days{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
             // Three filled series, one row each from 16 to 21: counts 1–6, day names Mon–Sat, and
             // "Task n" with n = row - 15, so row 16 gives Task 1.
             for (int row = 16; row <= 21; ++row) {
                 const std::string r = std::to_string(row);
                 EXPECT_EQ(shown_at(app, ("B" + r).c_str()), counts[row - 16]) << row;
                 EXPECT_EQ(shown_at(app, ("C" + r).c_str()), days[row - 16]) << row;
                 EXPECT_EQ(shown_at(app, ("D" + r).c_str()), "Task " + std::to_string(row - 15)) << row;
             }
             EXPECT_EQ(shown_at(app, "A15"), "Fill demo");
         }},
        {"scrollbars", [](const ZellixApp& app) {
             EXPECT_EQ(app.grid.scroll_x, 540);
             EXPECT_EQ(app.grid.scroll_y, 260);
         }},
        {"pasteformula", [](const ZellixApp& app) {
             EXPECT_EQ(raw_at(app, "F2"), "=SUM(C2:E2)");
             EXPECT_EQ(shown_at(app, "F2"), "$6,000.00");
             EXPECT_EQ(active_name(app), "F2");
         }},
        {"loading", [](const ZellixApp& app) {
             EXPECT_TRUE(app.status.loading_shown);
             // The access tree's third child carries the busy flag while loading is shown.
             EXPECT_TRUE(app.build_access_tree().children.at(2).flags.busy);
         }},
        {"error", [](const ZellixApp& app) {
             EXPECT_TRUE(app.status.pill_shown);
             EXPECT_EQ(status_text(app), "Excel import failed: the workbook is password protected");
         }},
        {"conflict", [](const ZellixApp& app) {
             EXPECT_TRUE(app.status.pill_shown);
             EXPECT_EQ(status_text(app), "Budget was updated by a collaborator; showing the latest value");
         }},
        {"reducedmotion", [](const ZellixApp& app) {
             EXPECT_TRUE(app.reduced_motion);
             EXPECT_FALSE(app.needs_animation_frame());
             EXPECT_EQ(status_text(app), "Changes saved");
         }},
        {"charts", [](const ZellixApp& app) {
             ASSERT_EQ(app.view.charts.size(), 2u);
             ASSERT_EQ(app.view.comments.size(), 1u);
             EXPECT_TRUE(app.view.comments[0].resolved);
             EXPECT_EQ(app.view.comments[0].replies.size(), 1u);
             // Both chart cards and the comment card are drawn with their buttons.
             EXPECT_GE(app.chrome.card_hits.size(), 2u * 3 + 5);
             EXPECT_EQ(status_text(app), "2 charts and 1 resolved comment thread added");
         }},
    };
    for (const std::string& name : shot_scene_names()) {
        SCOPED_TRACE(name);
        const ShotFrame shot = frame(name);
        // "comments" composes the same scene as "charts", so it reuses that check. The count
        // assertion stops at a scene that has no check.
        const std::string checked = name == "comments" ? "charts" : name;
        ASSERT_EQ(checks.count(checked), 1u);
        checks.at(checked)(*shot.app);
        // Every scene but "editing", "pointmode" and "fbarselect" leaves the editor closed.
        if (name != "editing" && name != "pointmode" && name != "fbarselect") {
            EXPECT_FALSE(shot.app->grid.editor.has_value());
        }
        // No scene adds, removes or renames a sheet of the sample.
        EXPECT_EQ(shot.app->view.sheet_names, (std::vector<std::string>{"Budget", "Sales"}));
    }
}

// The picture of each scene against its golden; the name is the golden's
// file name without ".png".
void expect_matches_golden(const fs::path& drawn, const std::string& name)
{
    // update_golden runs before the comparison, so when updating is requested the golden already
    // holds the new picture when it is compared.
    const fs::path golden = goldens / "scenes" / (name + ".png");
    test_support::update_golden(golden, read_text(drawn));
    cairo_surface_t* picture = cairo_image_surface_create_from_png(drawn.c_str());
    cairo_surface_t* expected = cairo_image_surface_create_from_png(golden.c_str());
    // The comparison runs only when both PNGs loaded; a missing or unreadable golden is reported
    // with its path.
    const bool loaded = cairo_surface_status(picture) == CAIRO_STATUS_SUCCESS
                        && cairo_surface_status(expected) == CAIRO_STATUS_SUCCESS;
    EXPECT_TRUE(loaded) << golden;
    if (loaded) {
        // 24 is the per-channel tolerance, and the pixel budget is 1280 × 800 / 1000 = 1024
        // changed pixels.
        const ui_render_test::ImageDiff diff = ui_render_test::compare_surfaces(picture, expected, 24);
        EXPECT_TRUE(diff.same_size) << name;
        // Anti-aliased edges may move a little with another Cairo or FreeType
        // build: 0.1 % of the pixels may differ.
        const bool close = diff.changed_pixels <= std::uint64_t{1280} * 800 / 1000;
        EXPECT_TRUE(close) << name << ": " << diff.changed_pixels << " pixels differ, by up to "
                           << diff.largest_difference;
        if (!close || !diff.same_size) {
            // On a mismatch the drawn PNG is copied into the temp directory under the scene's
            // name, overwriting a copy from an earlier run, so it can be inspected.
            const fs::path kept = fs::temp_directory_path() / ("zellix-shot-" + name + ".png");
            fs::copy_file(drawn, kept, fs::copy_options::overwrite_existing);
            ADD_FAILURE() << "the picture drawn now is kept as " << kept;
        }
    }
    cairo_surface_destroy(picture);
    cairo_surface_destroy(expected);
}

TEST_F(SceneShots, EveryScenesPictureMatchesItsGoldenInTheDarkTheme)
{
    for (const std::string& name : shot_scene_names()) {
        SCOPED_TRACE(name);
        // The picture is rendered to a file named after the scene, and that scene name also picks
        // the golden.
        expect_matches_golden(render(name, name + ".png"), name);
    }
}

TEST_F(SceneShots, ThreeScenesMatchTheirGoldensInTheLightAndHighContrastThemes)
{
    for (const char* theme : {"light", "high-contrast"}) {
        // ScopedEnv holds the theme for the inner loop. The golden's name gets the theme as a
        // suffix, such as "file-light".
        const ScopedEnv env("VARO_SHOTS_THEME", theme);
        for (const char* name : {"file", "pointmode", "charts"}) {
            SCOPED_TRACE(std::string(name) + " " + theme);
            const std::string file = std::string(name) + "-" + theme;
            expect_matches_golden(render(name, file + ".png"), file);
        }
    }
}

// The drawing of a scene as text, with fixed-width text.
std::string scene_dump(const std::optional<std::string>& scene)
{
    // Fixed-width text makes glyph measurement independent of installed fonts, so dumps can be
    // compared exactly.
    const varo_ui::text_render::TextRenderer text = varo_ui::text_render::TextRenderer::fixed_width();
    ShotRequest request;
    request.scene = scene;
    // compose_shot builds the frame without writing a picture, and only its scene is dumped.
    return varo_ui::scene::dump(compose_shot(request, &text).scene);
}

TEST_F(SceneShots, EveryScenesDrawingMatchesItsGoldenDump)
{
    for (const std::string& name : shot_scene_names()) {
        SCOPED_TRACE(name);
        const std::string dump = scene_dump(name);
        const fs::path golden = goldens / "dumps" / (name + ".txt");
        test_support::update_golden(golden, dump);
        // A missing golden stops the test, since there is nothing to compare against.
        ASSERT_TRUE(fs::exists(golden)) << golden;
        // The dumps are compared as one bool, so a mismatch reports the scene and golden names
        // rather than printing both dumps in full.
        EXPECT_TRUE(dump == read_text(golden)) << "the drawing of " << name << " differs from " << golden;
    }
}

TEST_F(SceneShots, NoSceneOrAnUnknownOneDrawsTheSampleWorkbookAsItOpens)
{
    const std::string sample = scene_dump(std::nullopt);
    // Scene names match exactly: an empty name, a different case, an unknown name and a trailing
    // space all fall back to the plain sample.
    for (const char* other : {"", "Charts", "nonsense", "file "}) {
        SCOPED_TRACE(other);
        EXPECT_TRUE(scene_dump(std::string(other)) == sample);
    }
    // A known scene does differ from the sample, so the equalities above are not trivially true.
    EXPECT_FALSE(scene_dump("file") == sample);
    const ShotFrame plain = frame(std::nullopt);
    EXPECT_EQ(active_name(*plain.app), "E2");
    EXPECT_EQ(plain.app->chrome.open_menu(), std::nullopt);
    EXPECT_TRUE(plain.app->view.charts.empty());
    EXPECT_EQ(shown_at(*plain.app, "B10"), "OK");
}

TEST_F(SceneShots, ChartsAndCommentsAreTheSamePicture)
{
    // Both names compose the same scene, so their dumps are equal.
    EXPECT_TRUE(scene_dump("charts") == scene_dump("comments"));
}

} // namespace
} // namespace zellix
