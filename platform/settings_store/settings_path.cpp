#include "settings_store/settings_store.hpp"

#include "user_folders/user_folders.hpp"

namespace settings_store {

std::optional<std::filesystem::path> settings_path()
{
    std::optional<std::filesystem::path> config = user_folders::folder_from_env("XDG_CONFIG_HOME");
    // Relative base folders are not valid by the desktop's rules.
    if (!config || !config->is_absolute()) {
        const std::optional<std::filesystem::path> home = user_folders::home_folder();
        if (!home) {
            return std::nullopt;
        }
        config = *home / ".config";
    }
    return *config / "varo" / "settings.json";
}

} // namespace settings_store
