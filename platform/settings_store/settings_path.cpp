#include "settings_store/settings_store.hpp"

#include "user_folders/user_folders.hpp"

#include <cstdlib>
#include <string>

namespace settings_store {
namespace {

std::optional<std::filesystem::path> absolute_from_env(const char* name)
{
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') {
        return std::nullopt;
    }
    std::filesystem::path path(value);
    // Relative base folders are not valid by the desktop's rules.
    if (!path.is_absolute()) {
        return std::nullopt;
    }
    return path;
}

} // namespace

std::optional<std::filesystem::path> settings_path()
{
    std::optional<std::filesystem::path> config = absolute_from_env("XDG_CONFIG_HOME");
    if (!config) {
        const std::optional<std::filesystem::path> home = user_folders::home_folder();
        if (!home) {
            return std::nullopt;
        }
        config = *home / ".config";
    }
    return *config / "varo" / "settings.json";
}

} // namespace settings_store
