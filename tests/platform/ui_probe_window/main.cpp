// The probe application behind the real launcher: a window under a display,
// or screenshots of its one scene with --shot / --shots. Events go to the
// file named by VARO_PROBE_LOG; shots are rendered in the dark theme with
// the probe's presence, and "wrote PATH" is printed for each.
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "atomic_file/atomic_file.hpp"
#include "ui_probe/probe_app.hpp"
#include "varo_ui/app_runtime.hpp"
#include "varo_ui/frame.hpp"
#include "varo_ui/theme.hpp"
#include "varo_ui_launch/run_or_exit.hpp"
#include "varo_ui_render/offscreen.hpp"
#include "varo_ui_render/pango_text.hpp"

namespace {

using namespace varo_ui;

shot::ShotResult render_probe_shot(const shot::ShotRequest& request)
{
    if (!request.output) {
        return shot::NoOutput{};
    }
    const shot::PixelSize size = request.size.value_or(shot::PixelSize{640, 400});
    const theme::Theme theme = theme::Theme::dark().with_text_scale(request.text_scale.value_or(1.0f));
    ui_probe::ProbeApp app;
    scene::Scene scene;
    const text_render::TextRenderer text = text_render::make_text_renderer();
    const presence::PresenceCtx presence = ui_probe::probe_presence();
    frame::compose(app, frame::FrameInputs{Size{static_cast<double>(size.width), static_cast<double>(size.height)}, 1, theme, text, presence, Transform{}}, scene);
    offscreen::OffscreenRenderer renderer(size.width, size.height);
    renderer.render_resilient(scene);
    const std::vector<std::uint8_t> png = renderer.encode_png();
    const atomic_file::Status written = atomic_file::write_creating_parent(*request.output, png);
    if (!written.ok()) {
        return shot::ShotFailed{written.error().message};
    }
    std::printf("wrote %s\n", request.output->c_str());
    return shot::Written{};
}

} // namespace

int main()
{
    launch::LaunchConfig config;
    config.app_id = "org.zellix.probe";
    config.shot_scenes = {"first", "second"};
    config.new_app = [] {
        const char* log = std::getenv("VARO_PROBE_LOG");
        return std::make_unique<ui_probe::ProbeApp>(log != nullptr ? log : "");
    };
    config.render_shot = render_probe_shot;
    config.register_actions = [](app::App& app) { app.set_presence(ui_probe::probe_presence()); };
    config.default_window_size = [] { return Size{640, 400}; };
    config.persist_open = persist::open;
    launch::run_or_exit(std::move(config));
}
