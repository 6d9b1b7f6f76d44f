#pragma once

#include <string>
#include <vector>

#include "varo_ui/launch_config.hpp"

namespace varo_ui::launch {

// Runs the application and ends the process; never returns. Without
// screenshot options it opens the window and runs the event loop until the
// window is closed (exit status 0). With them (see launch_args.hpp) it
// calls the configuration's screenshot renderer once per shot and exits 0
// when every shot was written. Without a display, or when the window
// cannot open, it says so in one line on standard error and exits 1; a bad
// command line exits 2.
[[noreturn]] void run_or_exit(LaunchConfig config);

// The process's command-line arguments after the program's name.
std::vector<std::string> process_args();

// The window's title for an application id: its last dot-separated part.
std::string window_title(const std::string& app_id);

// Runs a shot plan through the renderer: the exit status (0 when every
// shot was written or had no output, 1 when one failed, each failure
// reported on standard error).
int run_shots(const shot::Renderer& renderer, const std::vector<shot::ShotRequest>& requests);

} // namespace varo_ui::launch
