#pragma once
// The program's entry: the launch configuration handed to the platform's
// launcher, and the hooks it names.

#include "varo_ui/app.hpp"
#include "varo_ui/app_runtime.hpp"
#include "varo_ui/geometry.hpp"
#include "varo_ui/launch_config.hpp"
#include "varo_ui/shot.hpp"

#include <memory>
#include <string>
#include <vector>

namespace zellix {

inline constexpr const char* application_id = "app.zellix.Zellix";

// The application object, on the heap behind the platform's interface. It
// starts no thread and reads no document.
std::unique_ptr<varo_ui::app::Application> new_app();

// Registers the decoder of "zellix.action" in the running application's
// action registry.
void register_app_actions(varo_ui::app::App& app);

// 1280 by 800.
varo_ui::Size default_window_size();

// The 20 scenes of the screenshot mode, in order.
std::vector<std::string> shot_scene_names();

// One shot of a scene into a PNG file (screenshot_mode.cpp).
varo_ui::shot::ShotResult render_shot(const varo_ui::shot::ShotRequest& request);

varo_ui::launch::LaunchConfig launch_config();

} // namespace zellix
