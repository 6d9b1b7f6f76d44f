#pragma once

#include <filesystem>
#include <optional>

// The user's own folders, as the desktop finds them.
namespace user_folders {

// The folder an environment variable names: its value when it is set and
// not empty. Whether a relative folder will do is the caller's rule.
std::optional<std::filesystem::path> folder_from_env(const char* name);

// The home folder: $HOME when it is an absolute path, else the home folder
// of the user's account; absent when neither is known.
std::optional<std::filesystem::path> home_folder();

} // namespace user_folders
