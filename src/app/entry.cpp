/*
 * Builds the launch configuration the platform's launcher starts from. It fills every field of
 * LaunchConfig, leaving args, fonts, icons and startup operations empty, and points the hooks at
 * the functions here, at render_shot and at the platform's persistence opener.
 */
#include "app/entry.hpp"

#include "app/zellix_app.hpp"
#include "doc/document_action.hpp"
#include "varo_ui/persist.hpp"

namespace zellix {

// The application is created behind the platform's Application interface.
std::unique_ptr<varo_ui::app::Application> new_app() { return std::make_unique<ZellixApp>(); }

void register_app_actions(varo_ui::app::App& app) { register_action_decoder(app.action_registry_mut()); }

varo_ui::Size default_window_size() { return {1280, 800}; }

std::vector<std::string> shot_scene_names()
{
    // The 20 names are in a fixed order; the launcher receives them as shot_scenes.
    return {"file",        "format",     "more",          "docsettings", "editing",        "pointmode", "summary",
            "multiselect", "tabmenu",    "fbarselect",    "commandpalette", "fillseries",  "scrollbars",
            "pasteformula", "loading",   "error",         "conflict",    "reducedmotion",  "charts",    "comments"};
}

varo_ui::launch::LaunchConfig launch_config()
{
    varo_ui::launch::LaunchConfig config;
    config.app_id = application_id;
    config.args = {};
    config.font_files = {};
    config.icon_files = {};
    config.startup_operations = {};
    // The list is rebuilt on each call, so each config gets its own vector.
    config.shot_scenes = shot_scene_names();
    config.new_app = new_app;
    config.render_shot = render_shot;
    config.register_actions = register_app_actions;
    config.default_window_size = default_window_size;
    config.persist_open = varo_ui::persist::open;
    config.start_maximized = false;
    config.high_dpi = true;
    config.resizable = true;
    return config;
}

} // namespace zellix
