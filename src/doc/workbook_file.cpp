#include "doc/workbook_file.hpp"

#include "base/unicode_text.hpp"
#include "user_folders/user_folders.hpp"

#include <charconv>
#include <string_view>
#include <system_error>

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

// The number that the whole of `text` spells in decimal digits.
template <typename Number>
std::optional<Number> decimal(std::string_view text) noexcept
{
    Number value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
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

std::optional<WorkbookTemporary> parse_workbook_temporary_name(std::string_view name)
{
    constexpr std::string_view suffix = ".tmp";
    if (!name.ends_with(suffix)) {
        return std::nullopt;
    }
    const std::string_view stem = name.substr(0, name.size() - suffix.size());
    const std::size_t generation_dash = stem.rfind('-');
    if (generation_dash == std::string_view::npos || generation_dash == 0) {
        return std::nullopt;
    }
    const std::size_t process_dash = stem.rfind('-', generation_dash - 1);
    if (process_dash == std::string_view::npos) {
        return std::nullopt;
    }
    const auto process_id =
        decimal<std::uint32_t>(stem.substr(process_dash + 1, generation_dash - process_dash - 1));
    const auto generation = decimal<std::uint64_t>(stem.substr(generation_dash + 1));
    if (!process_id || !generation) {
        return std::nullopt;
    }
    // Only the very name a save would write: the workbook's own name in front,
    // no sign, no leading zero.
    if (workbook_temporary_name(*process_id, *generation) != name) {
        return std::nullopt;
    }
    return WorkbookTemporary{*process_id, *generation};
}

} // namespace zellix
