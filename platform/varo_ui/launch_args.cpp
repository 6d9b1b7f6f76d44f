/*
 * Turns the launcher's arguments into a window mode, a shot plan or a usage error. Every known
 * option takes the next argument as its value, and a repeated option overwrites the earlier one.
 * Conflicts are checked only after the whole scan, so the order of the options does not matter.
 * --shot gives a plan of one request, --shots gives one request per configured scene, and neither
 * gives the window, but only when no shot-only option was passed.
 */
#include "varo_ui/launch_args.hpp"

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

namespace varo_ui::launch {
namespace {

std::optional<std::uint32_t> parse_side(std::string_view text)
{
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be digits: "12px" stops early and is refused, as are "", 0, numbers
    // above max_shot_side and numbers too large for uint32.
    if (error != std::errc{} || end != text.data() + text.size() || value == 0 || value > max_shot_side) {
        return std::nullopt;
    }
    return value;
}

std::optional<shot::PixelSize> parse_size(std::string_view text)
{
    // Splits at the first 'x', so "800x600" gives 800 and 600, while "x600" leaves an empty side
    // and "800x600x2" a trailing part, and parse_side refuses both.
    const std::size_t cross = text.find('x');
    if (cross == std::string_view::npos) {
        return std::nullopt;
    }
    const auto width = parse_side(text.substr(0, cross));
    const auto height = parse_side(text.substr(cross + 1));
    if (!width || !height) {
        return std::nullopt;
    }
    return shot::PixelSize{*width, *height};
}

std::optional<float> parse_scale(std::string_view text)
{
    float value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // "0", "-1", "inf" and "nan" all parse as floats but fail the finiteness or positivity test;
    // "1.5" passes.
    if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value) || value <= 0) {
        return std::nullopt;
    }
    return value;
}

} // namespace

LaunchMode parse_launch_args(std::span<const std::string> args, std::span<const std::string> scene_names)
{
    std::optional<std::string> shot_path;
    std::optional<std::string> shots_folder;
    std::optional<std::string> scene;
    std::optional<shot::PixelSize> size;
    std::optional<float> text_scale;

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& option = args[i];
        // There are no bare flags, so anything else, including a stray value, counts as an unknown
        // argument.
        const bool takes_value =
            option == "--shot" || option == "--shots" || option == "--scene" || option == "--size"
            || option == "--text-scale";
        if (!takes_value) {
            return UsageError{"unknown argument: " + option};
        }
        if (i + 1 >= args.size()) {
            return UsageError{option + " needs a value"};
        }
        // Advancing i consumes the value, so the loop resumes at the next option; a value that
        // starts with "--" is still taken as the value.
        const std::string& value = args[++i];
        if (option == "--shot") {
            shot_path = value;
        } else if (option == "--shots") {
            shots_folder = value;
        } else if (option == "--scene") {
            scene = value;
        } else if (option == "--size") {
            size = parse_size(value);
            if (!size) {
                return UsageError{"--size wants WIDTHxHEIGHT, each from 1 to 8192: " + value};
            }
        } else {
            text_scale = parse_scale(value);
            if (!text_scale) {
                return UsageError{"--text-scale wants a positive number: " + value};
            }
        }
    }

    if (shot_path && shots_folder) {
        return UsageError{"--shot and --shots cannot be combined"};
    }
    if (shot_path) {
        if (shot_path->empty()) {
            return UsageError{"--shot needs a file path"};
        }
        // Size and text scale go into the request as given; an absent one stays absent here.
        return ShotPlan{{shot::ShotRequest{std::filesystem::path(*shot_path), scene, text_scale, size}}};
    }
    if (shots_folder) {
        if (scene) {
            return UsageError{"--scene goes with --shot, not --shots"};
        }
        ShotPlan plan;
        const std::filesystem::path folder(*shots_folder);
        for (const std::string& name : scene_names) {
            // Folder "out" and scene "main" give out/main.png. With no scene names the plan has no
            // requests.
            plan.requests.push_back(shot::ShotRequest{folder / (name + ".png"), name, text_scale, size});
        }
        return plan;
    }
    // Without a shot mode these options have nothing to apply to, so they are rejected rather than
    // ignored.
    if (scene || size || text_scale) {
        return UsageError{"--scene, --size and --text-scale need --shot or --shots"};
    }
    return WindowMode{};
}

} // namespace varo_ui::launch
