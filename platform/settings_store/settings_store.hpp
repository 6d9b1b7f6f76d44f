#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

// The platform's per-user settings: one JSON object in the file
// "varo/settings.json" under the user's configuration folder.
namespace settings_store {

// The settings file's path: $XDG_CONFIG_HOME when it is set to an absolute
// path, else $HOME/.config, else the home folder of the user's account;
// absent when none of them is known.
std::optional<std::filesystem::path> settings_path();

// The JSON object held in the file. A missing, unreadable, oversized or
// malformed file, or one that holds anything but an object, gives the empty
// object: settings never fail.
nlohmann::json read_settings(const std::filesystem::path& path);

// read_settings of settings_path(), or the empty object without a path.
nlohmann::json load_settings();

// One member of a settings object; absent when the value is no object or
// has no such member.
std::optional<nlohmann::json> setting(const nlohmann::json& settings, std::string_view name);

} // namespace settings_store
