#include "settings_store/settings_store.hpp"

#include <cstddef>
#include <fstream>
#include <string>

namespace settings_store {
namespace {

// A settings file is a few hundred bytes; anything far larger is not one.
constexpr std::size_t max_file_size = std::size_t{1} << 20;

// Values nested deeper than this are refused before parsing, so that a
// hostile file cannot make copying or destroying the value recurse deeply.
constexpr int max_depth = 64;

bool nesting_within_limit(const std::string& text)
{
    int depth = 0;
    bool in_string = false;
    bool escaped = false;
    for (const char c : text) {
        if (in_string) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                in_string = false;
            }
            continue;
        }
        if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > max_depth) {
                return false;
            }
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

} // namespace

nlohmann::json read_settings(const std::filesystem::path& path)
{
    const nlohmann::json empty = nlohmann::json::object();
    std::error_code code;
    if (!std::filesystem::is_regular_file(path, code)) {
        return empty;
    }
    const std::uintmax_t size = std::filesystem::file_size(path, code);
    if (code || size > max_file_size) {
        return empty;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return empty;
    }
    // Read one byte past the size, so that a file that is being rewritten
    // meanwhile is refused rather than read in part or without bound.
    std::string text(static_cast<std::size_t>(size) + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (in.bad()) {
        return empty;
    }
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (text.size() > size || !nesting_within_limit(text)) {
        return empty;
    }
    nlohmann::json parsed = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!parsed.is_object()) {
        return empty;
    }
    return parsed;
}

nlohmann::json load_settings()
{
    const std::optional<std::filesystem::path> path = settings_path();
    return path ? read_settings(*path) : nlohmann::json::object();
}

std::optional<nlohmann::json> setting(const nlohmann::json& settings, std::string_view name)
{
    if (!settings.is_object()) {
        return std::nullopt;
    }
    const auto found = settings.find(name);
    if (found == settings.end()) {
        return std::nullopt;
    }
    return *found;
}

} // namespace settings_store
