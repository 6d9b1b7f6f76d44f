#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "varo_actions/encoded_action.hpp"
#include "varo_ui/app.hpp"
#include "varo_ui/geometry.hpp"
#include "varo_ui/persist.hpp"
#include "varo_ui/shot.hpp"

namespace varo_ui::app {
class App;
}

namespace varo_ui::launch {

// Everything the launcher needs from the program.
struct LaunchConfig {
    // Reverse-domain identity of the application ("org.example.app").
    std::string app_id;
    // Command-line arguments after the program's name; when empty the
    // launcher reads the process's own.
    std::vector<std::string> args;
    // Font files made available besides the system's fonts.
    std::vector<std::filesystem::path> font_files;
    // PNG images offered as the window's icon; the first that loads is used.
    std::vector<std::filesystem::path> icon_files;
    // Operations of class View applied once, after the first update.
    std::vector<varo_actions::action::EncodedAction> startup_operations;
    // Names of the scenes the screenshot mode can render, in order.
    std::vector<std::string> shot_scenes;
    // Builds the application object.
    std::function<std::unique_ptr<app::Application>()> new_app;
    // Renders one screenshot (screenshot mode).
    shot::Renderer render_shot;
    // Registers the application's action decoders; called before the
    // application is built.
    std::function<void(app::App&)> register_actions;
    // The window's size in logical units when it opens.
    std::function<Size()> default_window_size;
    // Opens the live document.
    persist::Opener persist_open;
    bool start_maximized = false;
    // Honour the display's device scale (HiDPI).
    bool high_dpi = true;
    bool resizable = true;
};

} // namespace varo_ui::launch
