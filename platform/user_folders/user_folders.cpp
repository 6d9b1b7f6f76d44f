/*
 * Finds the user's home folder: HOME when it holds an absolute path, else the home recorded in the
 * password database for the process's real user ID.
 */
#include "user_folders/user_folders.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace user_folders {
namespace {

std::optional<std::filesystem::path> account_home()
{
    // sysconf returns -1 when it has no limit to report, so a 16384-byte buffer is used then.
    const long hint = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(hint > 0 ? static_cast<std::size_t>(hint) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A lookup error, a missing entry, or a home that is not absolute all count as unknown.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr
        || found->pw_dir == nullptr || found->pw_dir[0] != '/') {
        return std::nullopt;
    }
    return std::filesystem::path(found->pw_dir);
}

} // namespace

std::optional<std::filesystem::path> folder_from_env(const char* name)
{
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') {
        return std::nullopt;
    }
    return std::filesystem::path(value);
}

std::optional<std::filesystem::path> home_folder()
{
    std::optional<std::filesystem::path> home = folder_from_env("HOME");
    // Relative folders are not valid by the desktop's rules.
    if (!home || !home->is_absolute()) {
        home = account_home();
    }
    return home;
}

} // namespace user_folders
