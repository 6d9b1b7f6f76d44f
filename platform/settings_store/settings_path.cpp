#include "settings_store/settings_store.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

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

std::optional<std::filesystem::path> account_home()
{
    long hint = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(hint > 0 ? static_cast<std::size_t>(hint) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr
        || found->pw_dir == nullptr || found->pw_dir[0] != '/') {
        return std::nullopt;
    }
    return std::filesystem::path(found->pw_dir);
}

} // namespace

std::optional<std::filesystem::path> settings_path()
{
    std::optional<std::filesystem::path> config = absolute_from_env("XDG_CONFIG_HOME");
    if (!config) {
        std::optional<std::filesystem::path> home = absolute_from_env("HOME");
        if (!home) {
            home = account_home();
        }
        if (!home) {
            return std::nullopt;
        }
        config = *home / ".config";
    }
    return *config / "varo" / "settings.json";
}

} // namespace settings_store
