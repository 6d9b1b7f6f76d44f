/*
 * Decides how a launched application runs and ends the process with a status. It registers the
 * configured fonts first, then takes the arguments from the configuration or from the process and
 * parses them into one mode. A usage error, a shot plan and a window run each end in finish with
 * their own status. Shots need no display, so they are handled before the display check. The
 * window path hands the whole configuration to run_window.
 */
#include "varo_ui_launch/run_or_exit.hpp"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "varo_ui/launch_args.hpp"
#include "varo_ui/overloaded.hpp"
#include "varo_ui_launch/window_loop.hpp"
#include "varo_ui_render/pango_text.hpp"

namespace varo_ui::launch {
namespace {

bool has_display()
{
    // A variable that is set but empty counts as unset, so DISPLAY= with no value still means no
    // display.
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

[[noreturn]] void finish(int status)
{
    std::fflush(stdout);
    std::exit(status);
}

} // namespace

std::vector<std::string> process_args()
{
    // /proc/self/cmdline ends each argument with a NUL byte, e.g. "app\0--shots\0out\0" gives app,
    // --shots, out. After the final NUL, start equals the size, so no empty argument is added.
    // Without a readable file the result is empty.
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> args;
    std::size_t start = 0;
    while (start < all.size()) {
        const std::size_t end = all.find('\0', start);
        args.push_back(all.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    if (!args.empty()) {
        // The first entry is the program's name.
        args.erase(args.begin());
    }
    return args;
}

std::string window_title(const std::string& app_id)
{
    // For example "a.b.Notes" gives "Notes". An id without a dot is used whole, and one ending in
    // a dot gives an empty title.
    const std::size_t dot = app_id.rfind('.');
    return dot == std::string::npos ? app_id : app_id.substr(dot + 1);
}

int run_shots(const shot::Renderer& renderer, const std::vector<shot::ShotRequest>& requests)
{
    // An empty renderer fails the whole plan before any shot is tried.
    if (!renderer) {
        std::fputs("varo_ui: this application has no screenshot renderer\n", stderr);
        return 1;
    }
    int status = 0;
    // Every shot is tried even after one fails, and once status is 1 it stays 1.
    for (const shot::ShotRequest& request : requests) {
        const shot::ShotResult result = renderer(request);
        if (const auto* failed = std::get_if<shot::ShotFailed>(&result)) {
            std::fprintf(stderr, "varo_ui: could not render shot %s: %s\n",
                         request.output ? request.output->string().c_str() : "", failed->message.c_str());
            status = 1;
        }
    }
    return status;
}

void run_or_exit(LaunchConfig config)
{
    for (const std::filesystem::path& font : config.font_files) {
        text_render::add_font_file(font);
    }
    // Arguments given in the configuration win; an empty list means the process's own arguments
    // are read.
    const std::vector<std::string> args = config.args.empty() ? process_args() : config.args;
    const LaunchMode mode = parse_launch_args(args, config.shot_scenes);
    if (const auto* usage = std::get_if<UsageError>(&mode)) {
        std::fprintf(stderr, "varo_ui: %s\n", usage->message.c_str());
        finish(2);
    }
    if (const auto* plan = std::get_if<ShotPlan>(&mode)) {
        finish(run_shots(config.render_shot, plan->requests));
    }
    if (!has_display()) {
        std::fputs("varo_ui: no display to open a window on (DISPLAY and WAYLAND_DISPLAY are unset); "
                   "render the screens with --shots FOLDER instead\n",
                   stderr);
        finish(1);
    }
    // Returns once the window is closed, with a non-empty error when it could not be opened.
    const WindowResult result = run_window(std::move(config));
    if (!result.error.empty()) {
        std::fprintf(stderr, "varo_ui: cannot open a window: %s\n", result.error.c_str());
        finish(1);
    }
    finish(0);
}

} // namespace varo_ui::launch
