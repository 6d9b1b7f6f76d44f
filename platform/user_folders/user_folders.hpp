#pragma once

#include <filesystem>
#include <optional>

// The user's own folders, as the desktop finds them.
namespace user_folders {

// The home folder: $HOME when it is an absolute path, else the home folder
// of the user's account; absent when neither is known.
std::optional<std::filesystem::path> home_folder();

} // namespace user_folders
