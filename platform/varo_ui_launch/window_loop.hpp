#pragma once

#include <string>

#include "varo_ui/launch_config.hpp"

namespace varo_ui::launch {

struct WindowResult {
    // Why the window could not open; empty when it ran and was closed.
    std::string error;
};

// Opens the SDL window and runs the event loop until the window is closed.
// Each pass hands the input to the application, runs its update, and
// draws a frame only when the application asks for one; between passes it
// sleeps until input arrives or the idle timer fires (100 ms, 16 ms while
// the application animates), so worker replies arrive without input.
WindowResult run_window(LaunchConfig config);

// The scale factors read from the environment: VARO_UI_SCALE, the
// interface zoom (0.5 to 4, default 1), and the device scale from
// VARO_DEVICE_SCALE or GDK_SCALE (0.5 to 4, default 1).
float ui_scale_from_environment();
double device_scale_from_environment();

} // namespace varo_ui::launch
