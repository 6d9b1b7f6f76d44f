// The screenshot mode: one named scene of the application drawn into a PNG
// file, without a window, from a fresh application over a fresh document
// that opens the sample workbook.

#include "app/entry.hpp"
#include "app/zellix_app.hpp"
#include "atomic_file/atomic_file.hpp"
#include "varo_clipboard/clipboard.hpp"
#include "varo_ui/frame.hpp"
#include "varo_ui/permissions.hpp"
#include "varo_ui/presence.hpp"
#include "varo_ui/state.hpp"
#include "varo_ui/theme.hpp"
#include "varo_ui_render/offscreen.hpp"
#include "varo_ui_render/pango_text.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string_view>
#include <system_error>
#include <utility>

namespace zellix {

namespace {

using Scene = std::function<void(ZellixApp&, automerge::Document&)>;

// What each scene does to the application: each begins as the sample
// workbook as it opens, and is filled in as the window's parts are built.
Scene scene_named(const std::optional<std::string>& name)
{
    if (!name) {
        return {};
    }
    for (const std::string& scene : shot_scene_names()) {
        if (scene == *name) {
            return [](ZellixApp&, automerge::Document&) {};
        }
    }
    return {};
}

bool env_is(const char* name, std::initializer_list<std::string_view> values)
{
    const char* value = std::getenv(name);
    if (value == nullptr) {
        return false;
    }
    for (const std::string_view candidate : values) {
        if (candidate == value) {
            return true;
        }
    }
    return false;
}

varo_ui::theme::Theme shot_theme()
{
    if (env_is("VARO_SHOTS_THEME", {"light"})) {
        return varo_ui::theme::Theme::light();
    }
    if (env_is("VARO_SHOTS_THEME", {"high-contrast"})) {
        return varo_ui::theme::Theme::high_contrast();
    }
    return varo_ui::theme::Theme::dark();
}

} // namespace

varo_ui::shot::ShotResult render_shot(const varo_ui::shot::ShotRequest& request)
{
    if (!request.output) {
        return varo_ui::shot::NoOutput{};
    }
    const varo_ui::shot::PixelSize size = request.size.value_or(varo_ui::shot::PixelSize{1280, 800});
    // Scenes copy and paste: never through the user's clipboard.
    varo_ui::text_selection::force_in_process_clipboard(true);
    ZellixApp app;
    app.screenshot_mode = true;
    const Scene scene = scene_named(request.scene);
    varo_ui::theme::Theme theme = shot_theme();
    if (request.text_scale) {
        theme = theme.with_text_scale(static_cast<double>(*request.text_scale));
    }
    const bool reduced_motion = env_is("VARO_SHOTS_REDUCE_MOTION", {"1", "true", "yes"});
    (void)reduced_motion; // applied with the scenes' motion
    const varo_ui::presence::PresenceCtx presence = varo_ui::presence::PresenceCtx::empty();
    const varo_ui::permissions::PermissionContext permissions = varo_ui::permissions::PermissionContext::permissive();
    (void)permissions;
    const varo_ui::text_render::TextRenderer text = varo_ui::text_render::make_text_renderer();
    varo_ui::state::State state;

    app.poll(state.document);
    if (scene) {
        scene(app, state.document);
    }
    varo_ui::scene::Scene drawn;
    const varo_ui::Size logical{static_cast<double>(size.width), static_cast<double>(size.height)};
    varo_ui::frame::compose(app, varo_ui::frame::FrameInputs{logical, 1.0f, theme, text, presence, {}}, drawn);

    std::error_code ignored;
    std::filesystem::create_directories(request.output->parent_path(), ignored);
    varo_ui::offscreen::OffscreenRenderer renderer(size.width, size.height);
    renderer.render_resilient(drawn, theme.colors.canvas);
    const std::vector<std::uint8_t> png = renderer.encode_png();
    if (png.empty()) {
        return varo_ui::shot::ShotFailed{"the picture could not be encoded as PNG"};
    }
    if (const atomic_file::Status written = atomic_file::write_creating_parent(*request.output, png); !written) {
        return varo_ui::shot::ShotFailed{written.error().message};
    }
    std::printf("zellix: wrote shot to %s\n", request.output->string().c_str());
    std::fflush(stdout);
    return varo_ui::shot::Written{};
}

} // namespace zellix
