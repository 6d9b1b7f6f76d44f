#pragma once

#include <span>
#include <string>
#include <variant>
#include <vector>

#include "varo_ui/shot.hpp"

// The launcher's command line:
//   (nothing)                         open the window
//   --shot PATH [--scene NAME]        render one scene (none: the plain
//                                     application) to a PNG file
//   --shots FOLDER                    render every scene of the
//                                     configuration to FOLDER/NAME.png
//   with either: --size WIDTHxHEIGHT (1 to 8192 pixels each) and
//                --text-scale FACTOR (a positive number).
namespace varo_ui::launch {

struct WindowMode {
    bool operator==(const WindowMode&) const = default;
};
struct ShotPlan {
    std::vector<shot::ShotRequest> requests;
    bool operator==(const ShotPlan&) const = default;
};
struct UsageError {
    std::string message;
    bool operator==(const UsageError&) const = default;
};
using LaunchMode = std::variant<WindowMode, ShotPlan, UsageError>;

// Reads the arguments after the program's name; `scene_names` are the
// configuration's scenes, rendered in their order by --shots.
LaunchMode parse_launch_args(std::span<const std::string> args, std::span<const std::string> scene_names);

// The largest width or height a shot may ask for.
inline constexpr std::uint32_t max_shot_side = 8192;

} // namespace varo_ui::launch
