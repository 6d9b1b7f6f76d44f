#include "doc/workbook_file.hpp"

#include "formula/unicode_text.hpp"
#include "user_folders/user_folders.hpp"

#include <string_view>

namespace zellix {
namespace {

// The desktop's per-user data folder: .local/share in the home folder.
std::optional<std::filesystem::path> user_data_folder()
{
    const std::optional<std::filesystem::path> home = user_folders::home_folder();
    if (!home) {
        return std::nullopt;
    }
    return *home / ".local" / "share";
}

// The last component of a path written with '/' separators: trailing
// separators and "." components are passed over; empty for a root, an
// empty path or a path made of "." alone.
std::string_view last_component(std::string_view rest)
{
    while (!rest.empty()) {
        while (!rest.empty() && rest.back() == '/') {
            rest.remove_suffix(1);
        }
        const std::size_t slash = rest.rfind('/');
        const std::string_view component = slash == std::string_view::npos ? rest : rest.substr(slash + 1);
        if (component != ".") {
            return component;
        }
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(0, slash);
    }
    return {};
}

} // namespace

std::optional<std::filesystem::path> workbook_store_path()
{
    std::optional<std::filesystem::path> base = user_folders::folder_from_env("XDG_DATA_HOME");
    if (!base) {
        base = user_data_folder();
    }
    if (!base) {
        return std::nullopt;
    }
    return *base / "varo" / "zellix" / workbook_file_name;
}

std::string path_display_name(const std::filesystem::path& path)
{
    const std::string& whole = path.native();
    const std::string_view name = last_component(whole);
    if (!name.empty() && name != ".." && text::is_valid_utf8(name)) {
        return std::string(name);
    }
    return text::to_valid_utf8(whole);
}

std::string workbook_temporary_name(std::uint32_t process_id, std::uint64_t generation)
{
    std::string name = ".";
    name += workbook_file_name;
    name += '-';
    name += std::to_string(process_id);
    name += '-';
    name += std::to_string(generation);
    name += ".tmp";
    return name;
}

} // namespace zellix
