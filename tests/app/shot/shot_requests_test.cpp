// The screenshot mode's requests and environment: the theme and
// reduced-motion variables, the default size, the output line and the
// atomic write, requests that write nothing, and a shot's independence
// from the user's settings and clipboard.

#include "shot_test_support.hpp"
#include "varo_clipboard/clipboard.hpp"

#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace zellix {
namespace {

using namespace shot_test;
using varo_ui::shot::ShotRequest;
namespace fs = std::filesystem;

class ShotRequests : public ShotTest {};

// Only the exact lowercase spellings "light" and "high-contrast" choose a theme; other casings, an
// underscore, an empty value and an unset variable all fall back to dark.
TEST_F(ShotRequests, TheThemeVariableIsComparedExactly)
{
    struct Case {
        std::optional<std::string> value;
        varo_ui::theme::Theme theme;
    };
    const std::vector<Case> cases{
        {std::nullopt, varo_ui::theme::Theme::dark()},
        {"light", varo_ui::theme::Theme::light()},
        {"Light", varo_ui::theme::Theme::dark()},
        {"high-contrast", varo_ui::theme::Theme::high_contrast()},
        {"high_contrast", varo_ui::theme::Theme::dark()},
        {"dark", varo_ui::theme::Theme::dark()},
        {"", varo_ui::theme::Theme::dark()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.value_or("<unset>"));
        const ScopedEnv env("VARO_SHOTS_THEME", c.value);
        EXPECT_EQ(shot_theme_from_environment().name, c.theme.name);
        // A frame without a scene must carry the same theme, so the variable reaches the composed
        // frame and not just the parser.
        EXPECT_TRUE(frame(std::nullopt).theme == c.theme);
    }
}

TEST_F(ShotRequests, TheReducedMotionVariableIsAppliedToTheApplication)
{
    // Only lowercase "1", "true" and "yes" turn reduced motion on; "on", "YES", "0", an empty
    // value and an unset variable leave it off.
    const std::vector<std::pair<std::optional<std::string>, bool>> cases{
        {std::nullopt, false}, {"1", true},     {"true", true}, {"yes", true},
        {"on", false},         {"YES", false},  {"0", false},   {"", false},
    };
    for (const auto& [value, on] : cases) {
        SCOPED_TRACE(value.value_or("<unset>"));
        const ScopedEnv env("VARO_SHOTS_REDUCE_MOTION", value);
        EXPECT_EQ(shot_reduced_motion_from_environment(), on);
        const ShotFrame shot = frame("error");
        // The flag is read from the application the shot composes, so the variable must reach the
        // app and not just the parser.
        EXPECT_EQ(shot.app->reduced_motion, on);
    }
    // The variable and the "reducedmotion" scene mean the same.
    const ScopedEnv env("VARO_SHOTS_REDUCE_MOTION", "yes");
    EXPECT_TRUE(frame("conflict").app->reduced_motion);
}

TEST_F(ShotRequests, ADefaultShotIsAsLargeAsTheDefaultWindow)
{
    ShotRequest request;
    // The nested folders do not exist in the fresh scratch folder, so render_shot has to create
    // them.
    request.output = folder_ / "nested" / "folder" / "default.png";
    // Standard output is captured so that the single confirmation line written on success can be
    // compared exactly.
    testing::internal::CaptureStdout();
    const varo_ui::shot::ShotResult result = render_shot(request);
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(std::holds_alternative<varo_ui::shot::Written>(result));
    EXPECT_EQ(out, "zellix: wrote shot to " + request.output->string() + "\n");
    cairo_surface_t* picture = cairo_image_surface_create_from_png(request.output->c_str());
    ASSERT_EQ(cairo_surface_status(picture), CAIRO_STATUS_SUCCESS);
    // The request gives no size, so the picture's width and height must match default_window_size.
    EXPECT_EQ(cairo_image_surface_get_width(picture), default_window_size().width);
    EXPECT_EQ(cairo_image_surface_get_height(picture), default_window_size().height);
    cairo_surface_destroy(picture);
    // Written in one step: nothing but the picture is left in the folder.
    std::vector<fs::path> files;
    // Listing the parent folder catches any temporary file the write left behind, which would make
    // the list longer than the one picture.
    for (const auto& entry : fs::directory_iterator(request.output->parent_path())) {
        files.push_back(entry.path());
    }
    EXPECT_EQ(files, std::vector<fs::path>{*request.output});
}

TEST_F(ShotRequests, RequestsWithoutAPathOrWithAnUnwritableOneWriteNothing)
{
    testing::internal::CaptureStdout();
    ShotRequest request;
    request.scene = "file";
    // The request has a scene but no output path, so nothing is rendered to disk and the result is
    // NoOutput.
    EXPECT_TRUE(std::holds_alternative<varo_ui::shot::NoOutput>(render_shot(request)));
    request.output = folder_; // a folder cannot be replaced by the picture
    EXPECT_TRUE(std::holds_alternative<varo_ui::shot::ShotFailed>(render_shot(request)));
    // The capture spans both requests, so neither the NoOutput case nor the failure may print
    // anything.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(ShotRequests, AShotReadsNeitherTheUsersSettingsNorTheirClipboard)
{
    const fs::path config = folder_ / "config";
    fs::create_directories(config / "varo");
    // The settings file asks for a non-default locale under XDG_CONFIG_HOME; if the shot read it,
    // the view's locale would differ from a default Locale.
    std::ofstream(config / "varo" / "settings.json")
        << R"({"locale": {"currency": "EUR", "date_format": "US", "time_format": "H12", "measurement": "Imperial"}})";
    const ScopedEnv env("XDG_CONFIG_HOME", config.string());
    const ShotFrame shot = frame("pasteformula");
    EXPECT_TRUE(shot.app->view.locale == Locale{});
    // The scene's copy stayed inside the process, and the next shot starts
    // from an empty clipboard.
    EXPECT_EQ(varo_ui::text_selection::clipboard_backend(), varo_ui::text_selection::ClipboardBackend::in_process);
    // A further frame with no scene is composed first, and only then is the clipboard read, so the
    // paste shows what that next shot starts from.
    frame(std::nullopt);
    EXPECT_EQ(varo_ui::text_selection::clipboard_paste(), std::nullopt);
}

} // namespace
} // namespace zellix
